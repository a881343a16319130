// SPDX-License-Identifier: MIT
// The journal beside the data file: every update leaves a record from which
// undo gives the file back byte for byte, and redo the changed one; states
// the journal does not know are refused; torn, damaged and foreign journals.
#include "data/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "data/entry_file.h"
#include "data/native_file_system.h"
#include "data/slot_layout.h"
#include "tests/support/named_cases.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_file_systems.h"
#include "tests/support/test_profiles.h"
#include "tests/support/update_cases.h"

namespace league {
namespace {

using test::data_file;
using test::numbered;
using test::slot;
using test::with_count;
using test::with_slot;
using take_result = entry_file::take_result;

// Drives entry_file updates on a small data file and checks that the undo journal beside it can
// reverse each one exactly. Most tests put a file on an in-memory disk, make changes through
// change(), which opens a new handle each time, and then call take() to undo or redo and compare
// the whole file's bytes. The handles share nothing but the disk and one journal_settings, so
// whatever undo knows comes from the journal and the file. Other tests cut writes short, damage
// the journal or edit the file in between. Two tests check the record encoding and the fingerprint
// directly, and the last group uses real files, where owners, permissions and file types decide
// whether a journal is used.
constexpr const char* journal_at = "NARROW.DAT.undo";

class kept_notices final : public journal_notices {
public:
    // The view is copied into a string of its own, so a line can still be read after the handle
    // that told it is gone.
    void tell(std::string_view what) override { lines.emplace_back(what); }
    std::vector<std::string> lines;
};

class journal_test : public ::testing::Test {
protected:
    // The layout behind the byte offsets in these tests is a two-byte count, lowest byte first,
    // and then slots of six bytes: slot n starts at 2 + 6 * (n - 1), so slot 2 is at 8, and a file
    // of three entries is 20 bytes long.
    const profile& prof = test::narrow_profile;

    // One update through a fresh handle, as one program run makes it.
    update_result change(const std::function<update_result(entry_file&)>& update,
                         file_system* through = nullptr) {
        file_system* files = through != nullptr ? through : &disk;
        entry_file fp(*files, prof, {0, nullptr}, &settings);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and so
        // do not compile in a function that returns one.
        EXPECT_TRUE(fp.open_for_update());
        const update_result r = update(fp);
        // Read while the handle still exists, as it is closed on return. It tells whether a record
        // of the change went into the journal, which is a separate matter from the update's own
        // result.
        last_journaled = fp.journaled();
        return r;
    }
    // Works on the disk itself and not on a wrapper given to change(), so an undo after a failed
    // write runs with writes that succeed again. The details go to out whatever the result is,
    // since refusals are checked by their record number too.
    take_result take(bool put_back, entry_file::taken_back* out = nullptr) {
        entry_file fp(disk, prof, {0, nullptr}, &settings);
        EXPECT_TRUE(fp.open_for_update());
        entry_file::taken_back t;
        update_result u = update_result::done;
        const take_result r = fp.take_back(put_back, t, u);
        EXPECT_EQ(u, update_result::done);
        if (out != nullptr) *out = t;
        return r;
    }
    std::string file() const { return disk.bytes(prof.data_file); }

    test::memory_file_system disk;
    kept_notices notices;
    // One object serves every handle of a test, so a test can make two changes through two handles
    // and still ask for a single notice. It points to notices, which must live as long as any
    // handle uses it.
    journal_settings settings{true, "test", &notices, false, {}};
    bool last_journaled = false;
};

std::string s6(const std::string& text) {
    return slot(text, 6);
}

struct change_case : test::named_case {
    std::string before;
    std::function<update_result(entry_file&)> update;
};

const std::vector<change_case>& change_cases() {
    // The cases cover writes inside the file, past its end and both at once. In add_of_many the
    // file has one live and one stale slot, 14 bytes: the three new entries cover bytes 8 to 25,
    // so undo must restore the six stale bytes and also cut the file back to 14.
    static const std::vector<change_case> cases = {
        // The stale slot that the Add overwrites must come back too.
        {{"add_over_stale_bytes"},
         numbered(test::narrow_profile, 2, 1),
         [](entry_file& f) { return f.append(s6("NEW").c_str()); }},
        {{"add_making_the_file_longer"},
         numbered(test::narrow_profile, 2),
         [](entry_file& f) { return f.append(s6("NEW").c_str()); }},
        {{"add_of_many"},
         numbered(test::narrow_profile, 1, 1),
         [](entry_file& f) { return f.append_all((s6("A") + s6("B") + s6("C")).c_str(), 3); }},
        {{"edit"},
         numbered(test::narrow_profile, 3),
         [](entry_file& f) { return f.replace(2, s6("2").c_str(), s6("NEW").c_str()); }},
        {{"delete_moving_the_last"},
         numbered(test::narrow_profile, 3),
         [](entry_file& f) { return f.remove(1, s6("1").c_str()); }},
        {{"delete_of_the_last"},
         numbered(test::narrow_profile, 3),
         [](entry_file& f) { return f.remove(3, s6("3").c_str()); }},
        // Taken back, the damaged count returns with the bytes it lacked.
        {{"repair_with_bytes_added"},
         data_file(5, s6("1") + s6("2") + "abc"),
         [](entry_file& f) {
             // The count says 5, but the 17 bytes hold two whole slots and three bytes of a third.
             // Undo must bring back both the wrong count and the odd length, and not a tidier
             // file.
             entry_file::mend m;
             return f.repair(m, false);
         }},
    };
    return cases;
}

// Takes the parameter interface alone, because TestWithParam would bring in a second
// ::testing::Test base beside the one from journal_test.
class every_change : public journal_test, public ::testing::WithParamInterface<change_case> {};

TEST_P(every_change, undo_gives_the_file_back_and_redo_the_changed_one) {
    const change_case& c = GetParam();
    disk.put(prof.data_file, c.before);
    ASSERT_EQ(change(c.update), update_result::done);
    EXPECT_TRUE(last_journaled);
    const std::string changed = file();
    // Without this check an update that did nothing would pass the comparisons below, as the file
    // before and the file after would be the same.
    ASSERT_NE(changed, c.before);
    ASSERT_EQ(take(false), take_result::done);
    EXPECT_EQ(file(), c.before);
    ASSERT_EQ(take(true), take_result::done);
    EXPECT_EQ(file(), changed);
    // And back again: a redo is taken back like any change.
    ASSERT_EQ(take(false), take_result::done);
    EXPECT_EQ(file(), c.before);
    // The one change is undone by now, so the journal has no older record to go on to. That is
    // reported as nothing, unlike a boundary, which says that something unknown happened.
    EXPECT_EQ(take(false), take_result::nothing);
    EXPECT_TRUE(notices.lines.empty());
}

INSTANTIATE_TEST_SUITE_P(journal, every_change, ::testing::ValuesIn(change_cases()),
                         test::case_name{});

TEST_F(journal_test, undo_takes_back_newest_first_and_a_new_change_ends_redo) {
    disk.put(prof.data_file, numbered(prof, 1));
    const std::string one = file();
    ASSERT_EQ(change([](entry_file& f) { return f.append(s6("A").c_str()); }), update_result::done);
    const std::string two = file();
    ASSERT_EQ(change([](entry_file& f) { return f.append(s6("B").c_str()); }), update_result::done);
    entry_file::taken_back t;
    ASSERT_EQ(take(false, &t), take_result::done);
    // The words hold the bare text, not the six bytes of the slot that was written.
    EXPECT_EQ(t.words.text1, "B");
    EXPECT_EQ(t.user, "tester");
    EXPECT_EQ(file(), two);
    ASSERT_EQ(take(false, &t), take_result::done);
    EXPECT_EQ(t.words.text1, "A");
    EXPECT_EQ(file(), one);
    ASSERT_EQ(take(true, &t), take_result::done);
    EXPECT_EQ(file(), two);
    // At this point A is redone and B is still undone. Adding C starts a new line of changes from
    // that state, and B's bytes no longer fit the file, so the redo that was open a moment ago
    // must be gone.
    ASSERT_EQ(change([](entry_file& f) { return f.append(s6("C").c_str()); }), update_result::done);
    EXPECT_EQ(take(true), take_result::nothing);
}

// What other programs do to the file behind the journal's back.
struct foreign_case : test::named_case {
    std::function<std::string(const std::string& before, const std::string& after)> edit;
};

class changed_by_another_program : public journal_test,
                                   public ::testing::WithParamInterface<foreign_case> {};

TEST_P(changed_by_another_program, is_never_taken_back) {
    const std::string before = numbered(prof, 3);
    disk.put(prof.data_file, before);
    ASSERT_EQ(change([](entry_file& f) { return f.append(s6("NEW").c_str()); }),
              update_result::done);
    const foreign_case& c = GetParam();
    const std::string other = c.edit(before, file());
    disk.put(prof.data_file, other);
    entry_file::taken_back t;
    EXPECT_EQ(take(false, &t), take_result::changed);
    // The refusal still names the record that could not be taken back, here the first and only one
    // in the journal.
    EXPECT_EQ(t.number, 1U);
    EXPECT_EQ(file(), other);
}

INSTANTIATE_TEST_SUITE_P(
    journal, changed_by_another_program,
    ::testing::ValuesIn(std::vector<foreign_case>{
        {{"entry_rewritten"},
         [](const std::string&, const std::string& after) {
             // Slot 2 lies outside the bytes the Add wrote, which are the count and slot 4.
             // Comparing just those ranges would miss this edit, so the rest of the file has to be
             // checked as well.
             return with_slot(after, test::narrow_profile, 2, s6("X"));
         }},
        // Every range the Add wrote holds what it may hold again: slot 4 the
        // new entry, the count its old value; only the whole file tells.
        {{"delete_moving_the_added_entry"},
         [](const std::string&, const std::string& after) {
             // The count is 3 again and slot 1 holds NEW, as after a delete of entry 1. Undoing
             // the Add here would leave NEW in slot 1 and lose the entry that was there.
             return with_count(with_slot(after, test::narrow_profile, 1, s6("NEW")), 3);
         }},
        {{"file_made_anew"},
         [](const std::string&, const std::string&) { return data_file(0, ""); }},
        {{"stale_bytes_cut_off"},
         [](const std::string&, const std::string& after) { return after.substr(0, 14); }},
    }),
    test::case_name{});

TEST_F(journal_test, a_change_made_without_the_journal_gets_a_boundary_that_undo_stops_at) {
    disk.put(prof.data_file, numbered(prof, 2));
    ASSERT_EQ(change([](entry_file& f) { return f.append(s6("A").c_str()); }), update_result::done);
    {
        entry_file untracked(disk, prof);
        // This handle gets no journal settings, so its change leaves no record. It is closed at
        // the end of the block, before the next writer opens the file.
        ASSERT_TRUE(untracked.open_for_update());
        ASSERT_EQ(untracked.append(s6("OLD").c_str()), update_result::done);
    }
    const std::string unjournaled = file();
    ASSERT_EQ(change([](entry_file& f) { return f.append(s6("B").c_str()); }), update_result::done);
    ASSERT_EQ(take(false), take_result::done);
    EXPECT_EQ(file(), unjournaled);
    entry_file::taken_back t;
    EXPECT_EQ(take(false, &t), take_result::boundary);
    // A is record 1. The next journaled writer found a file that A's record does not describe and
    // put in boundary 2 before its own record 3, so undo takes back B and then stops at 2.
    EXPECT_EQ(t.number, 2U);
    EXPECT_EQ(file(), unjournaled);
}

TEST_F(journal_test, create_marks_a_boundary_when_a_journal_is_there) {
    disk.put(prof.data_file, numbered(prof, 1));
    ASSERT_EQ(change([](entry_file& f) { return f.append(s6("A").c_str()); }), update_result::done);
    // Only the data file goes; its journal stays. Without a boundary, A's record would seem to
    // belong to the new, empty file.
    disk.remove(prof.data_file);
    entry_file made(disk, prof, {0, nullptr}, &settings);
    ASSERT_TRUE(made.create_empty());
    EXPECT_EQ(take(false), take_result::boundary);
    EXPECT_EQ(file(), data_file(0, ""));
}

// Fails every write after the first few, as a disk that fills up; the
// first that fails may still put in its first `cut` bytes.
class filling_disk final : public test::forwarding_file_system {
public:
    filling_disk(file_system& inner, int writes, std::size_t cut = 0)
        : forwarding_file_system(inner), left_(writes), cut_(cut) {}
    std::size_t write_at(int handle, const char* data, std::size_t size,
                         std::int64_t offset) override {
        // The counter is tested before it drops, so with left_ at 1 the first write passes and the
        // second fails. The flag is set anew on each write, so last_error() speaks of the latest
        // one.
        failed_ = left_-- <= 0;
        if (failed_) {
            // The counter is at -1 just once, on the first write that fails. That write puts in up
            // to cut_ bytes, and later ones put in none, so an attempt to write the old bytes back
            // fails too.
            const std::size_t part = left_ == -1 ? std::min(cut_, size) : 0;
            if (part > 0) forwarding_file_system::write_at(handle, data, part, offset);
            return part;
        }
        return forwarding_file_system::write_at(handle, data, size, offset);
    }
    int last_error() const override {
        return failed_ ? ENOSPC : forwarding_file_system::last_error();
    }

private:
    int left_;
    std::size_t cut_;
    bool failed_ = false;
};

struct cut_case : test::named_case {
    std::string before;
    std::function<update_result(entry_file&)> update;
    // Counted from the start of the failed write, which begins at byte 8 in these cases. A cut of
    // 8 thus leaves the first new slot whole and two bytes of the second, a file of 16 bytes.
    std::size_t cut;
};

const std::vector<cut_case> cut_cases = {
    // Slots past the end: the file is as long as the write reached.
    {{"add_of_three_one_byte_in"},
     data_file(1, s6("a")),
     [](entry_file& f) { return f.append_all((s6("b") + s6("c") + s6("d")).c_str(), 3); },
     1},
    {{"add_of_three_in_the_second_slot"},
     data_file(1, s6("a")),
     [](entry_file& f) { return f.append_all((s6("b") + s6("c") + s6("d")).c_str(), 3); },
     8},
    // Over a stale tail: the old bytes stay where the write did not reach.
    {{"add_over_a_stale_tail"},
     data_file(1, s6("a")) + s6("x") + s6("y") + s6("z"),
     [](entry_file& f) { return f.append_all((s6("b") + s6("c") + s6("d")).c_str(), 3); },
     9},
};

class write_cut_short : public journal_test, public ::testing::WithParamInterface<cut_case> {};

TEST_P(write_cut_short, is_taken_back_to_the_file_before) {
    const cut_case& c = GetParam();
    disk.put(prof.data_file, c.before);
    // The one write let through is the journal's, which must come before any byte of the data
    // file: if the order were turned round, the file would be changed with no record to undo it
    // from.
    filling_disk full(disk, 1, c.cut);
    ASSERT_NE(change(c.update, &full), update_result::done);
    ASSERT_TRUE(last_journaled);
    // Makes sure that the cut write left something behind; otherwise undo would have nothing to
    // put right here.
    ASSERT_NE(file(), c.before);
    ASSERT_EQ(take(false), take_result::done);
    EXPECT_EQ(file(), c.before);
}

TEST_F(journal_test, a_write_cut_short_then_changed_by_another_program_is_not_taken_back) {
    const std::string before = data_file(1, s6("a"));
    disk.put(prof.data_file, before);
    filling_disk full(disk, 1, 8);
    ASSERT_NE(
        change([](entry_file& f) { return f.append_all((s6("b") + s6("c")).c_str(), 2); }, &full),
        update_result::done);
    std::string other = file();
    // The cut write reached bytes 8 to 15, and byte 9 is the second byte of the new slot. With a q
    // there the range is neither the old bytes, nor the new ones, nor a beginning of the new ones,
    // so undo cannot tell what happened and must leave the file alone.
    other[9] = 'q';
    disk.put(prof.data_file, other);
    EXPECT_EQ(take(false), take_result::changed);
    EXPECT_EQ(file(), other);
}

INSTANTIATE_TEST_SUITE_P(journal, write_cut_short, ::testing::ValuesIn(cut_cases),
                         test::case_name{});

TEST_F(journal_test, a_delete_left_half_made_is_taken_back_whole) {
    const std::string before = numbered(prof, 3);
    disk.put(prof.data_file, before);
    // The record and the moved slot go in; the count and the way back fail.
    filling_disk full(disk, 2);
    // Entry 3 has been copied into slot 1 while the count still says 3, so it is now in the file
    // twice; that is what the result doubled reports. The record has the old bytes of both steps,
    // so undo can start from this state between them.
    ASSERT_EQ(change([](entry_file& f) { return f.remove(1, s6("1").c_str()); }, &full),
              update_result::doubled);
    ASSERT_TRUE(last_journaled);
    ASSERT_NE(file(), before);
    ASSERT_EQ(take(false), take_result::done);
    EXPECT_EQ(file(), before);
}

TEST_F(journal_test, a_change_that_never_happened_is_not_taken_back) {
    disk.put(prof.data_file, numbered(prof, 1));
    ASSERT_EQ(change([](entry_file& f) { return f.append(s6("A").c_str()); }), update_result::done);
    const std::string once = file();
    filling_disk full(disk, 1);  // the record alone
    // The record of B is in the journal, but the file is still as A left it. Undo has to see that
    // B's change did not reach the file, pass over its record and take back A.
    ASSERT_EQ(change([](entry_file& f) { return f.append(s6("B").c_str()); }, &full),
              update_result::failed);
    ASSERT_EQ(file(), once);
    entry_file::taken_back t;
    ASSERT_EQ(take(false, &t), take_result::done);
    EXPECT_EQ(t.words.text1, "A");
    EXPECT_EQ(file(), numbered(prof, 1));
}

TEST_F(journal_test, a_torn_last_record_is_ignored_and_overwritten) {
    disk.put(prof.data_file, numbered(prof, 1));
    ASSERT_EQ(change([](entry_file& f) { return f.append(s6("A").c_str()); }), update_result::done);
    const std::string sound = disk.bytes(journal_at);
    ASSERT_EQ(change([](entry_file& f) { return f.append(s6("B").c_str()); }), update_result::done);
    // Cut inside the second record, as a power cut may leave it; the file
    // shows the change whose record is gone.
    const std::string two = disk.bytes(journal_at);
    const std::string after_b = file();
    // Keeps the first record whole and half of the second. Sizes are taken from the journal
    // itself, so the cut falls inside the second record whatever its length.
    disk.put(journal_at, two.substr(0, sound.size() + (two.size() - sound.size()) / 2));
    // Its change is unknown now: the next writer marks a boundary there.
    ASSERT_EQ(change([](entry_file& f) { return f.append(s6("C").c_str()); }), update_result::done);
    EXPECT_TRUE(notices.lines.empty());
    ASSERT_EQ(take(false), take_result::done);
    EXPECT_EQ(file(), after_b);
    // The boundary stands between A and C, where the lost record of B was. Undo may go back to the
    // file with B in it but no further, since the bytes before B are unknown.
    EXPECT_EQ(take(false), take_result::boundary);
}

// A writer reads the newest record alone, and so trusts it; undo reads
// them all, and takes nothing back from a journal damaged before its end.
TEST_F(journal_test, a_damaged_record_before_a_sound_one_stops_undo) {
    disk.put(prof.data_file, numbered(prof, 1));
    for (const char* t : {"A", "B"}) {
        ASSERT_EQ(change([t](entry_file& f) { return f.append(s6(t).c_str()); }),
                  update_result::done);
    }
    std::string damaged = disk.bytes(journal_at);
    // Flips one bit in the first record, 30 bytes after the header. The second record stays sound,
    // so this cannot pass for a torn end, which would simply be ignored.
    damaged[journal_header_size + 30] ^= 0x40;
    disk.put(journal_at, damaged);
    const std::string two = file();
    EXPECT_EQ(take(false), take_result::journal);
    EXPECT_EQ(file(), two);
    EXPECT_EQ(disk.bytes(journal_at), damaged);
}

// With a torn tail the writer reads the whole journal, and so finds the
// damage: the change is made, said once not to be taken back.
TEST_F(journal_test, a_writer_that_finds_damage_leaves_the_journal_alone) {
    disk.put(prof.data_file, numbered(prof, 1));
    for (const char* t : {"A", "B"}) {
        ASSERT_EQ(change([t](entry_file& f) { return f.append(s6(t).c_str()); }),
                  update_result::done);
    }
    std::string damaged = disk.bytes(journal_at);
    damaged[journal_header_size + 30] ^= 0x40;
    // Five bytes less tear the last record, and this is what sends the writer back through the
    // whole journal to the damaged first one.
    damaged.resize(damaged.size() - 5);
    disk.put(journal_at, damaged);
    for (const char* t : {"C", "D"}) {
        ASSERT_EQ(change([t](entry_file& f) { return f.append(s6(t).c_str()); }),
                  update_result::done);
        // Both updates report done and yet are not journaled: a journal that cannot be used must
        // not keep the user from changing the data.
        EXPECT_FALSE(last_journaled);
    }
    EXPECT_EQ(disk.bytes(journal_at), damaged);
    ASSERT_EQ(notices.lines.size(), 1U);
    EXPECT_NE(notices.lines[0].find("NARROW.DAT.undo: damaged"), std::string::npos)
        << notices.lines[0];
    EXPECT_NE(notices.lines[0].find("LEAGUE_UNDO=off"), std::string::npos);
}

TEST_F(journal_test, a_journal_of_another_kind_is_never_overwritten) {
    disk.put(prof.data_file, numbered(prof, 1));
    // Version 2, as a later program might write it.
    const std::string foreign("LGUNDO\r\n\x02\0\x06\0\0\0\0\0other", 21);
    // The length of 21 is given because the literal has zero bytes in it; without it the string
    // would end before the first of them.
    disk.put(journal_at, foreign);
    ASSERT_EQ(change([](entry_file& f) { return f.append(s6("A").c_str()); }), update_result::done);
    EXPECT_EQ(disk.bytes(journal_at), foreign);
    EXPECT_EQ(notices.lines.size(), 1U);
}

TEST_F(journal_test, an_empty_journal_is_used) {
    disk.put(prof.data_file, numbered(prof, 1));
    disk.put(journal_at, "");
    ASSERT_EQ(change([](entry_file& f) { return f.append(s6("A").c_str()); }), update_result::done);
    EXPECT_TRUE(last_journaled);
    ASSERT_EQ(take(false), take_result::done);
    EXPECT_EQ(file(), numbered(prof, 1));
}

// Made, and cut inside its header by a crash before anything else went in.
TEST_F(journal_test, a_journal_cut_inside_its_header_is_an_empty_one) {
    disk.put(prof.data_file, numbered(prof, 1));
    disk.put(journal_at, std::string(journal_magic.substr(0, 5)));
    ASSERT_EQ(change([](entry_file& f) { return f.append(s6("A").c_str()); }), update_result::done);
    EXPECT_TRUE(last_journaled);
    EXPECT_TRUE(notices.lines.empty());
    // The five bytes left of the magic were replaced by a whole header. Appending after them would
    // have made a journal that no reader accepts.
    EXPECT_TRUE(is_journal_header(disk.bytes(journal_at), prof.slot_width));
    ASSERT_EQ(take(false), take_result::done);
    EXPECT_EQ(file(), numbered(prof, 1));
}

TEST_F(journal_test, turned_off_nothing_is_written) {
    settings.enabled = false;
    disk.put(prof.data_file, numbered(prof, 1));
    ASSERT_EQ(change([](entry_file& f) { return f.append(s6("A").c_str()); }), update_result::done);
    EXPECT_FALSE(last_journaled);
    // The in-memory disk gives this text for a name that has no file, so it shows that no journal
    // was made, not even an empty one.
    EXPECT_EQ(disk.bytes(journal_at), "<missing>");
    EXPECT_TRUE(notices.lines.empty());
}

TEST_F(journal_test, the_journal_stays_within_its_bound_and_keeps_the_newest) {
    disk.put(prof.data_file, numbered(prof, 1));
    std::int64_t largest = 0;
    int rewrites = 0;
    std::int64_t last_size = 0;
    for (int i = 0; i < 9000; ++i) {
        // The text that slot 1 holds before this round: the file starts with 1, round 0 turns it
        // into 0, round 1 turns 0 into 1, and round 8999 turns 8998 into 8999.
        const std::string old = s6(std::to_string(i == 0 ? 1 : (i - 1) % 10000));
        const std::string now = s6(std::to_string(i % 10000));
        ASSERT_EQ(change([&](entry_file& f) { return f.replace(1, old.c_str(), now.c_str()); }),
                  update_result::done);
        const auto size = static_cast<std::int64_t>(disk.bytes(journal_at).size());
        largest = std::max(largest, size);
        // The journal grows with each record, so a smaller size than in the round before means
        // that it was rewritten without its oldest records. At least one rewrite must occur, or
        // the bound would not have been tested.
        if (size < last_size) ++rewrites;
        last_size = size;
    }
    EXPECT_LE(largest, journal_bound);
    EXPECT_GE(rewrites, 1);
    // The newest changes are there still.
    for (int i = 8999; i > 8990; --i) {
        // Undo goes from the newest change back, so the new text in the words counts down from
        // 8999 to 8991.
        entry_file::taken_back t;
        ASSERT_EQ(take(false, &t), take_result::done);
        EXPECT_EQ(t.words.text2, std::to_string(i));
    }
}

TEST_F(journal_test, big_changes_stay_within_the_bound) {
    const profile& wide = test::wide_profile;
    disk.put(wide.data_file, data_file(0, ""));
    const int n = capacity(wide);
    std::string slots;
    for (int i = 0; i < n; ++i) slots += slot("team " + std::to_string(i), wide.slot_width);
    std::string full;
    for (int round = 0; round < 10; ++round) {
        entry_file fp(disk, wide, {0, nullptr}, &settings);
        ASSERT_TRUE(fp.open_for_update());
        // Fills the file to capacity in one update, so a single record carries the bytes of every
        // slot. The journal must stay within its bound even with records of this size.
        ASSERT_EQ(fp.append_all(slots.c_str(), n), update_result::done);
        EXPECT_TRUE(fp.journaled());
        full = disk.bytes(wide.data_file);
        entry_file::taken_back t;
        update_result u = update_result::done;
        // Taken back at once, so that the next round fits again.
        ASSERT_EQ(fp.take_back(false, t, u), take_result::done);
        EXPECT_LE(static_cast<std::int64_t>(disk.bytes("WIDE.DAT.undo").size()), journal_bound);
    }
    EXPECT_EQ(disk.bytes(wide.data_file).substr(0, 2), data_file(0, ""));
    entry_file fp(disk, wide, {0, nullptr}, &settings);
    ASSERT_TRUE(fp.open_for_update());
    entry_file::taken_back t;
    update_result u = update_result::done;
    // The last round's undo is itself redone through a new handle, which shows that its large
    // record was kept whole while the journal was held within the bound.
    ASSERT_EQ(fp.take_back(true, t, u), take_result::done);
    EXPECT_EQ(disk.bytes(wide.data_file), full);
}

TEST(journal_record, a_record_reads_back_and_any_changed_byte_fails_it) {
    journal_record r;
    r.kind = change_kind::remove;
    r.number = 7;
    r.time = 1800000000;
    r.user = "ana";
    r.program = "nametool";
    r.how = "delete";
    r.words = {change_kind::remove, 2, 3, "Bears", "Lions"};
    r.steps.push_back({2, "xy", "ab", 20, 20});
    r.after = {20, 2, 99};
    const std::string bytes = encode_record(r);
    std::optional<journal_record> back = decode_record(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->words.text2, "Lions");
    EXPECT_EQ(back->program, "nametool");
    EXPECT_EQ(back->steps.at(0).old_bytes, "xy");
    EXPECT_EQ(back->after, r.after);
    std::optional<record_trailer> t = decode_trailer(bytes);
    ASSERT_TRUE(t.has_value());
    // The trailer's length counts the whole record, trailer included, so a reader at the end of
    // the journal can step back to where the newest record starts.
    EXPECT_EQ(t->length, bytes.size());
    EXPECT_EQ(t->number, 7U);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string bad = bytes;
        // Flips the lowest bit of one byte at a time, lengths and checksum included, so no part of
        // a record is left outside what decoding checks.
        bad[i] ^= 1;
        EXPECT_FALSE(decode_record(bad).has_value()) << "byte " << i;
    }
    EXPECT_FALSE(decode_record(bytes.substr(0, bytes.size() - 1)).has_value());
}

TEST(journal_record, the_fingerprint_covers_length_count_and_live_slots_only) {
    const std::string f = data_file(2, s6("A") + s6("B") + s6("stale"));
    const fingerprint base = fingerprint_of(f, 6);
    EXPECT_EQ(base.length, 20);
    EXPECT_EQ(base.count, 2);
    EXPECT_NE(fingerprint_of(with_slot(f, test::narrow_profile, 2, s6("C")), 6), base);
    // Cuts off the stale slot: both live slots and the count stay the same, and only the length,
    // 14 instead of 20, makes the fingerprint differ.
    EXPECT_NE(fingerprint_of(f.substr(0, 14), 6), base);
    // Slot 3 lies past the count of 2, so other bytes there leave the checksum as it was.
    EXPECT_EQ(fingerprint_of(with_slot(f, test::narrow_profile, 3, s6("other")), 6).checksum,
              base.checksum);
}

// The journal beside a real file: who may have put it there, and what it is.
class journal_on_disk : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.file("NARROW.DAT");
        journal_ = path_ + ".undo";
        // The profile keeps a bare pointer into path_, so path_ must not be changed or destroyed
        // while prof_ is in use.
        prof_.data_file = path_.c_str();
        test::write_file(path_, numbered(prof_, 1));
    }
    // Expects the entry to be added in every case and returns only whether it was journaled, so
    // the tests that refuse a journal also check that the update goes through.
    bool add() {
        entry_file fp(real_, prof_, {0, nullptr}, &settings_);
        EXPECT_TRUE(fp.open_for_update());
        EXPECT_EQ(fp.append(s6("A").c_str()), update_result::done);
        return fp.journaled();
    }

    test::scratch_dir dir_;
    std::string path_;
    std::string journal_;
    profile prof_ = test::narrow_profile;
    native_file_system real_;
    kept_notices notices_;
    journal_settings settings_{true, "test", &notices_, false, {}};
};

TEST_F(journal_on_disk, is_made_with_the_data_files_permissions) {
    ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
    // With this mask a newly created file would end up as 0600 at most, so 0640 can come only from
    // setting the mode explicitly. The old mask is put back before any ASSERT can leave the test,
    // as it holds for the whole process.
    const mode_t old_mask = ::umask(077);
    const bool journaled = add();
    ::umask(old_mask);
    ASSERT_TRUE(journaled);
    struct stat st {};
    // lstat looks at the name itself, so a link there would not pass for the regular file it leads
    // to.
    ASSERT_EQ(::lstat(journal_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640U);
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(journal_on_disk, a_symbolic_link_at_its_name_is_not_followed) {
    const std::string target = dir_.file("elsewhere");
    test::write_file(target, "keep");
    ASSERT_EQ(::symlink(target.c_str(), journal_.c_str()), 0);
    EXPECT_FALSE(add());
    EXPECT_EQ(test::read_file(target), "keep");
    ASSERT_EQ(notices_.lines.size(), 1U);
    EXPECT_NE(notices_.lines[0].find("not a regular file"), std::string::npos);
    // The change itself was made.
    EXPECT_EQ(test::read_file(path_).substr(0, 2), std::string("\2\0", 2));
}

TEST_F(journal_on_disk, one_open_to_more_users_than_the_data_file_is_not_used) {
    ASSERT_EQ(::chmod(path_.c_str(), 0600), 0);
    test::write_file(journal_, "");
    // Set by chmod, as the mode given at creation is subject to the umask. The journal is empty,
    // which would otherwise be accepted, so its wider permissions are what gets it refused.
    ASSERT_EQ(::chmod(journal_.c_str(), 0666), 0);
    EXPECT_FALSE(add());
    EXPECT_EQ(test::read_file(journal_), "");
    ASSERT_EQ(notices_.lines.size(), 1U);
}

TEST_F(journal_on_disk, one_planted_by_another_user_is_not_used) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user here";
    test::write_file(journal_, "");
    ASSERT_EQ(::chown(journal_.c_str(), 4321, 4321), 0);
    EXPECT_FALSE(add());
    EXPECT_EQ(test::read_file(journal_), "");
    // Owned by the data file's owner, it is trusted.
    ASSERT_EQ(::chown(path_.c_str(), 4321, 4321), 0);
    // The same empty journal is now used although root runs the test and user 4321 owns it: what
    // counts here is that its owner is also the data file's.
    EXPECT_TRUE(add());
}

TEST_F(journal_on_disk, a_directory_at_its_name_is_a_journal_that_cannot_be_written) {
    ASSERT_EQ(::mkdir(journal_.c_str(), 0700), 0);
    EXPECT_FALSE(add());
    EXPECT_FALSE(add());
    // Two handles met the same obstacle, but the user is told once.
    EXPECT_EQ(notices_.lines.size(), 1U);
}

}  // namespace
}  // namespace league
