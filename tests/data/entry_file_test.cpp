// SPDX-License-Identifier: MIT
#include "data/entry_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "data/native_file_system.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_file_systems.h"
#include "tests/support/test_profiles.h"

namespace league {
namespace {

using test::data_file;
using test::read_file;
using test::slot;
using test::write_file;

// Runs entry_file on real files in a scratch directory and checks both the bytes left on disk and
// the writes that put them there. The layout is a two-byte count followed by slots of fixed width,
// and slots past the count may hold stale bytes. A test calls in_scratch first, since that sets
// path_, then builds its entry_file on files_, which logs operations while real_ does the work.
// The parameterized suites derive from this fixture to repeat one scenario over several positions
// or slot widths.
class entry_file_test : public ::testing::Test {
protected:
    // The program's profile, with its data file in the scratch directory.
    profile in_scratch(const profile& base) {
        profile p = base;
        path_ = dir_.file(base.data_file);
        // The profile only borrows the buffer of path_, so path_ must not be reassigned while p is
        // in use. A second in_scratch call in the same test would do that.
        p.data_file = path_.c_str();
        return p;
    }

    test::scratch_dir dir_;
    std::string path_;
    // Declared before files_, which is built from it: members are initialized in declaration
    // order.
    native_file_system real_;
    test::recording_file_system files_{real_};
};

TEST_F(entry_file_test, create_empty_makes_a_two_byte_file_durable_with_its_directory) {
    profile p = in_scratch(test::narrow_profile);
    entry_file fp(files_, p);
    ASSERT_TRUE(fp.create_empty());
    // The length is given because a plain literal would end at its first NUL and compare as empty.
    EXPECT_EQ(read_file(path_), std::string("\0\0", 2));
    using kind = test::recording_file_system::kind;
    std::vector<kind> order(files_.log.size());
    std::transform(files_.log.begin(), files_.log.end(), order.begin(),
                   [](const auto& c) { return c.what; });
    // One write holds the whole count. The data and then the directory are synced before the
    // unlock, so a program waiting for the lock finds a file that is already durable.
    EXPECT_EQ(order, (std::vector<kind>{kind::lock, kind::write, kind::sync, kind::sync_directory,
                                        kind::unlock}));
}

// Two programs may both have offered to create the file; the second must not
// wipe out what the first has added since.
TEST_F(entry_file_test, create_empty_keeps_a_file_made_meanwhile) {
    profile p = in_scratch(test::narrow_profile);
    // One entry makes this file differ from an empty one, so an overwrite would show.
    const std::string made = data_file(1, slot("NEW", 6));
    write_file(path_, made);
    entry_file fp(files_, p);
    ASSERT_TRUE(fp.create_empty());
    EXPECT_EQ(read_file(path_), made);
    // Success here means that a data file exists, not that this call wrote it.
    EXPECT_TRUE(files_.writes().empty());
}

TEST_F(entry_file_test, opens_only_a_regular_file) {
    profile p = in_scratch(test::narrow_profile);
    entry_file fp(files_, p);
    EXPECT_FALSE(fp.open_for_reading());  // missing
    EXPECT_FALSE(fp.open_for_update());
    // The name now exists but is a directory, so creation has to fail too rather than accept it as
    // a file made meanwhile.
    std::filesystem::create_directory(path_);
    EXPECT_FALSE(fp.open_for_reading());
    EXPECT_FALSE(fp.open_for_update());
    EXPECT_FALSE(fp.create_empty());
}

TEST_F(entry_file_test, append_writes_the_slot_then_the_count) {
    profile p = in_scratch(test::narrow_profile);
    write_file(path_, data_file(0, ""));
    entry_file fp(files_, p);
    ASSERT_TRUE(fp.open_for_update());
    for (const char* text : {"P", "Q", "R"}) {
        ASSERT_EQ(fp.append(slot(text, 6).c_str()), update_result::done);
    }
    EXPECT_EQ(read_file(path_), data_file(3, slot("P", 6) + slot("Q", 6) + slot("R", 6)));
    const auto writes = files_.writes();
    // Two writes for each append, slot first and count second. If the second never happens, the
    // old count still leaves the new slot out.
    ASSERT_EQ(writes.size(), 6U);
    EXPECT_EQ(writes[4].offset, 14);  // third slot
    EXPECT_EQ(writes[4].bytes, slot("R", 6));
    EXPECT_EQ(writes[5].offset, 0);
    EXPECT_EQ(writes[5].bytes, std::string("\3\0", 2));
}

TEST_F(entry_file_test, remove_moves_the_last_entry_and_keeps_the_stale_tail) {
    profile p = in_scratch(test::narrow_profile);
    write_file(path_, data_file(3, slot("P", 6) + slot("Q", 6) + slot("R", 6)));
    entry_file fp(files_, p);
    ASSERT_TRUE(fp.open_for_update());
    // The entry goes by position, and the expected bytes are passed along so that a slot changed
    // since can be told apart.
    ASSERT_EQ(fp.remove(1, slot("P", 6).c_str()), update_result::done);
    EXPECT_EQ(read_file(path_), data_file(2, slot("R", 6) + slot("Q", 6) + slot("R", 6)));
    const auto writes = files_.writes();
    ASSERT_EQ(writes.size(), 2U);
    // Slot 1 starts right after the count, at offset 2. It receives the last entry, R, before the
    // count at offset 0 drops to 2; slot 3 is not cleared.
    EXPECT_EQ(writes[0].offset, 2);
    EXPECT_EQ(writes[1].offset, 0);

    // The next Add overwrites the first stale slot.
    ASSERT_EQ(fp.append(slot("S", 6).c_str()), update_result::done);
    EXPECT_EQ(read_file(path_), data_file(3, slot("R", 6) + slot("Q", 6) + slot("S", 6)));
}

struct remove_case {
    int count;
    int k;
    const char* expected_slots;  // one letter a slot, after the removal
    int expected_count;
};

class remove_test : public entry_file_test, public ::testing::WithParamInterface<remove_case> {};

// The removed slot takes the last entry and the others stay put, so their numbers remain valid.
// The file keeps its length.
TEST_P(remove_test, leaves_every_other_entry_in_its_slot) {
    const remove_case& c = GetParam();
    profile p = in_scratch(test::wide_profile);
    std::string slots;
    for (int n = 0; n < c.count; ++n) slots += slot(std::string(1, static_cast<char>('A' + n)), 20);
    write_file(path_, data_file(c.count, slots));
    entry_file fp(files_, p);
    ASSERT_TRUE(fp.open_for_update());
    // Entries are numbered from 1 while letters start at 'A', so k = 2 confirms "B".
    const std::string confirmed = slot(std::string(1, static_cast<char>('A' + c.k - 1)), 20);
    ASSERT_EQ(fp.remove(c.k, confirmed.c_str()), update_result::done);
    std::string expected;
    for (const char* s = c.expected_slots; *s != '\0'; ++s)
        expected += slot(std::string(1, *s), 20);
    EXPECT_EQ(read_file(path_), data_file(c.expected_count, expected));
}

// Removing entry 1 of A B C D gives D B C D with count 3, the final D being stale. Removing the
// last or the sole entry changes only the count in the resulting file.
INSTANTIATE_TEST_SUITE_P(positions, remove_test,
                         ::testing::Values(remove_case{4, 1, "DBCD", 3},
                                           remove_case{4, 2, "ADCD", 3},
                                           remove_case{4, 4, "ABCD", 3}, remove_case{1, 1, "A", 0}),
                         [](const auto& param_info) {
                             return "entry_" + std::to_string(param_info.param.k) + "_of_" +
                                    std::to_string(param_info.param.count);
                         });

TEST_F(entry_file_test, updates_refuse_what_the_file_no_longer_holds) {
    profile p = in_scratch(test::narrow_profile);
    // The count is 1, so Q in slot 2 is a stale leftover and not an entry.
    const std::string before = data_file(1, slot("P", 6) + slot("Q", 6));
    write_file(path_, before);
    entry_file fp(files_, p);
    ASSERT_TRUE(fp.open_for_update());
    // The bytes in slot 2 do match Q, but the count is checked as well: a position outside 1 to
    // count is refused whatever the slot holds.
    EXPECT_EQ(fp.remove(2, slot("Q", 6).c_str()), update_result::refused);
    EXPECT_EQ(fp.remove(0, slot("P", 6).c_str()), update_result::refused);
    // Slot 1 no longer holds what the user confirmed, or chose to replace.
    EXPECT_EQ(fp.remove(1, slot("X", 6).c_str()), update_result::changed);
    EXPECT_EQ(fp.replace(1, slot("X", 6).c_str(), slot("Z", 6).c_str()), update_result::changed);
    EXPECT_EQ(fp.replace(2, slot("Q", 6).c_str(), slot("Z", 6).c_str()), update_result::refused);
    EXPECT_TRUE(files_.writes().empty());
    EXPECT_EQ(read_file(path_), before);
}

TEST_F(entry_file_test, replace_writes_only_the_slot) {
    profile p = in_scratch(test::narrow_profile);
    write_file(path_, data_file(2, slot("ABCDE", 6) + slot("Q", 6)));
    entry_file fp(files_, p);
    ASSERT_TRUE(fp.open_for_update());
    ASSERT_EQ(fp.replace(1, slot("ABCDE", 6).c_str(), slot("Z", 6).c_str()), update_result::done);
    // The NUL padding of the new slot also wipes the tail of the longer old text, BCDE.
    EXPECT_EQ(read_file(path_), data_file(2, slot("Z", 6) + slot("Q", 6)));
    ASSERT_EQ(files_.writes().size(), 1U);
}

TEST_F(entry_file_test, short_files_read_as_nul) {
    profile p = in_scratch(test::narrow_profile);
    entry_file fp(files_, p);
    write_file(path_, "");
    ASSERT_TRUE(fp.open_for_update());
    EXPECT_EQ(fp.read_count(), 0);
    write_file(path_, std::string("\5", 1));
    // The missing high byte reads as 0, which leaves 5.
    EXPECT_EQ(fp.read_count(), 5);
    write_file(path_, data_file(3, slot("P", 6) + "QQ"));
    char slots[18];
    // Filled with a visible character so that bytes read_slots fails to set would show up as '#'.
    std::fill(std::begin(slots), std::end(slots), '#');
    fp.read_slots(1, 3, slots);
    // The file ends after 2 + 6 + 2 = 10 bytes: slot 2 is cut after QQ and slot 3 is absent, and
    // both are made up with NULs.
    EXPECT_EQ(std::string(slots, 18), slot("P", 6) + slot("QQ", 6) + slot("", 6));
}

TEST_F(entry_file_test, count_is_little_endian_and_signed) {
    profile p = in_scratch(test::narrow_profile);
    entry_file fp(files_, p);
    // Both count bytes are 1, giving 1 + 256 = 257, and the file has that many slots to match.
    write_file(path_, "\1\1" + std::string(std::size_t{0x0101} * 6, '\0'));
    ASSERT_TRUE(fp.open_for_update());
    EXPECT_EQ(fp.read_count(), 0x0101);
    ASSERT_EQ(fp.append(slot("P", 6).c_str()), update_result::done);
    // 258 is 0x0102, stored low byte first as 2, 1.
    EXPECT_EQ(read_file(path_).substr(0, 2), "\2\1");
    write_file(path_, "\xff\xff");
    // 0xffff is read as a signed 16-bit value, so a count can come back negative.
    EXPECT_EQ(fp.read_count(), -1);
}

struct full_case {
    // A reference, so the profile must outlive the registered case.
    const profile& prof;
    int entries;
    std::int64_t last_offset;
    std::size_t file_size;
};

class full_file_test : public entry_file_test, public ::testing::WithParamInterface<full_case> {};

// The last slot starts below 65536 but ends beyond it: with width 6 it covers 65534 to 65539. An
// offset cut to 16 bits partway would land back at the start of the file.
TEST_P(full_file_test, last_slot_of_a_full_file_is_reached_without_wrapping) {
    const full_case& c = GetParam();
    profile p = in_scratch(c.prof);
    const int w = p.slot_width;
    EXPECT_EQ(capacity(p), c.entries);
    // Slot n starts at 2 + (n - 1) * width: 2 + 10922 * 6 = 65534, and 2 + 3276 * 20 = 65522.
    EXPECT_EQ(slot_offset(c.entries, w), c.last_offset);
    std::string slots;
    // Numbered texts make each slot distinct, so a write to the wrong place cannot pass for the
    // right one.
    for (int n = 1; n <= c.entries; ++n) slots += slot(std::to_string(n), w);
    write_file(path_, data_file(c.entries, slots));
    ASSERT_EQ(read_file(path_).size(), c.file_size);

    entry_file fp(files_, p);
    ASSERT_TRUE(fp.open_for_update());
    ASSERT_EQ(
        fp.replace(c.entries, slot(std::to_string(c.entries), w).c_str(), slot("LAST", w).c_str()),
        update_result::done);
    // Has to follow the replace: it copies the last slot to the first, so finding LAST there shows
    // that the far slot was read correctly too.
    ASSERT_EQ(fp.remove(1, slot("1", w).c_str()), update_result::done);
    std::string after = read_file(path_);
    ASSERT_EQ(after.size(), c.file_size);
    EXPECT_EQ(after.substr(2, static_cast<std::size_t>(w)), slot("LAST", w));
    // The stale last slot runs to the end of the file, so this also shows that nothing was written
    // after it.
    EXPECT_EQ(after.substr(static_cast<std::size_t>(c.last_offset)), slot("LAST", w));
    EXPECT_EQ(fp.read_count(), c.entries - 1);
}

INSTANTIATE_TEST_SUITE_P(programs, full_file_test,
                         ::testing::Values(full_case{test::narrow_profile, 10923, 65534, 65540},
                                           full_case{test::wide_profile, 3277, 65522, 65542}),
                         [](const auto& param_info) {
                             return "width_" + std::to_string(param_info.param.prof.slot_width);
                         });

}  // namespace
}  // namespace league
