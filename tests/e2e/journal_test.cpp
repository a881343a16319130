// SPDX-License-Identifier: MIT
// Taking changes back with the built programs: every kind of change undone
// byte for byte and redone, refused once another program changed the file,
// the journal kept or warned about as its folder allows, and history.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/named_cases.h"
#include "tests/support/pty_session.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/update_cases.h"

namespace league {
namespace {

using namespace test;

// A run of the program in dir: a command line, or the dialogue when words
// is empty.
tool_result run(const tool& t, const scratch_dir& dir, std::vector<std::string> words,
                const std::string& input = "", std::vector<std::string> environment = {}) {
    // The program's path goes in front, so callers pass arguments alone, and empty words leave the
    // bare command that starts the dialogue. words is taken by value, so this insert never alters
    // the vectors in the case tables.
    words.insert(words.begin(), t.path);
    tool_options options;
    options.environment = std::move(environment);
    return run_command(words, dir.path(), input, options);
}

// One change to make with one tool. before holds the exact bytes the data file starts with, and
// input is fed to the program's standard input: keys for the dialogue, or entries for an add of
// "-".
struct change_case : named_case {
    const tool& t;
    std::string before;
    std::vector<std::string> words;  // empty: the dialogue
    std::string input;
};

std::string three(const tool& t) {
    return numbered(t.prof, 3, 1);
}

// Each row must really alter the file, as the test stops when the bytes stay the same. Dialogue
// rows carry their keys in input and end with x to leave the program: in "d1\nyx", d starts a
// delete, 1 picks the entry, y confirms and x exits.
const std::vector<change_case> change_cases = {
    {{"dialogue_add"}, names, three(names), {}, "aNEW\rx"},
    {{"dialogue_edit"}, abbr, three(abbr), {}, "e2\nNEW\rx"},
    {{"dialogue_delete"}, names, three(names), {}, "d1\nyx"},
    {{"add"}, abbr, three(abbr), {"add", "NEW"}, ""},
    {{"add_of_input"}, names, three(names), {"add", "-"}, "A\nB\nC\n"},
    {{"edit"}, names, three(names), {"edit", "3", "NEW"}, ""},
    {{"delete"}, abbr, three(abbr), {"delete", "1"}, ""},
    // A count its slots cannot hold, and a cut last slot.
    {{"repair"}, names, data_file(4, slot("A", 20) + slot("B", 20) + "Pum"), {"repair"}, ""},
};

// Empty on purpose: it ties the suite's name to the type of its parameter, so that GetParam
// returns a change_case.
class every_change : public ::testing::TestWithParam<change_case> {};

// Each case goes through change, undo, redo and undo, comparing the whole file with the bytes
// before or after the change at each step. One more undo must then find nothing.
TEST_P(every_change, is_taken_back_byte_for_byte_and_put_back) {
    const change_case& c = GetParam();
    scratch_dir dir;
    const std::string path = dir.file(c.t.prof.data_file);
    write_file(path, c.before);
    const tool_result changed = run(c.t, dir, c.words, c.input);
    ASSERT_EQ(changed.status, 0) << changed.errors;
    const std::string after = read_file(path);
    // Without this, a change that did nothing would let the comparisons below succeed without
    // proving anything.
    ASSERT_NE(after, c.before);

    const tool_result undo = run(c.t, dir, {"undo"});
    EXPECT_EQ(undo.status, 0) << undo.errors;
    // What follows "took back" differs from row to row, so only the fixed start of the line is
    // looked for.
    EXPECT_NE(undo.output.find(std::string(c.t.prof.data_file) + ": took back "), std::string::npos)
        << undo.output;
    EXPECT_EQ(read_file(path), c.before);

    const tool_result redo = run(c.t, dir, {"redo"});
    EXPECT_EQ(redo.status, 0) << redo.errors;
    EXPECT_EQ(read_file(path), after);

    // Taking back the redo shows that a change put back can be undone just as it was the first
    // time.
    EXPECT_EQ(run(c.t, dir, {"undo"}).status, 0);
    EXPECT_EQ(read_file(path), c.before);
    // Undo and redo add records of their own, so the journal is far from empty here. Still nothing
    // may be left to take back: undo must not treat its own records as changes to reverse. A
    // refusal gives status 1 and leaves the file alone.
    const tool_result none = run(c.t, dir, {"undo"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.errors, std::string(c.t.prof.program_name) + ": " + c.t.prof.data_file +
                               ": nothing to take back\n");
    EXPECT_EQ(read_file(path), c.before);
}

// case_name supplies the test name of each row, so names within one table must differ, as
// GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(journal, every_change, ::testing::ValuesIn(change_cases), case_name{});

TEST(undo_of_a_repair, puts_the_damaged_count_back_and_says_so) {
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    // The count says 4, but there are two whole slots and a third cut after "Pum". The repair sets
    // the count to 3, and the undo must bring back both the wrong count and the cut end.
    const std::string damaged = data_file(4, slot("A", 20) + slot("B", 20) + "Pum");
    write_file(path, damaged);
    ASSERT_EQ(run(names, dir, {"repair"}).status, 0);
    // list succeeds here and fails with status 1 after the undo. The pair shows that the repair
    // mended the file and that the undo truly made it damaged again.
    ASSERT_EQ(run(names, dir, {"list"}).status, 0);
    const tool_result undo = run(names, dir, {"undo"});
    EXPECT_EQ(undo.status, 0) << undo.errors;
    // The "(by ...)" part varies with the run, so it is cut before comparing. The dot does not
    // match a newline, so each line loses only its own ending.
    EXPECT_EQ(std::regex_replace(undo.output, std::regex(R"( \(by .*\)\n)"), "\n"),
              "LEAGUE.DAT: took back repair: count 4 -> 3\n"
              "LEAGUE.DAT: damaged again, as before the repair; to mend it: nametool repair\n");
    EXPECT_EQ(read_file(path), damaged);
    EXPECT_EQ(run(names, dir, {"list"}).status, 1);
}

// What another program may do to the file after an Add of NEW to entries
// 1 to 3: each one leaves the Add impossible to take back.
struct foreign_case : named_case {
    // Changes the file in dir as the other program would.
    void (*change)(const scratch_dir& dir, const std::string& path);
    // The text undo must print after "nametool: LEAGUE.DAT: ", compared in full.
    const char* said;
};

// The journal numbers the Add as change 1. Rows that leave the journal untouched afterwards are
// reported as "since change 1", while a later run that notices the break records it as 2.
const std::vector<foreign_case> foreign_cases = {
    // As the old system would: straight into the file.
    {{"written_directly"},
     [](const scratch_dir&, const std::string& path) {
         // The Add wrote slot 4 and the count, never slot 2. Comparing just the places the Add
         // wrote would miss this change.
         write_file(path, with_slot(read_file(path), names.prof, 2, slot("Old", 20)));
     },
     "changed by another program since change 1"},
    // Each range the Add wrote holds a value it may hold again: the count
    // its old one, the new slot its new one; only the whole file differs.
    {{"delete_moving_the_added_entry"},
     [](const scratch_dir&, const std::string& path) {
         // After the Add the file holds 1, 2, 3, NEW with count 4. Deleting entry 1 moves the last
         // entry into its place, giving NEW, 2, 3 with count 3, while the old slot 4 still reads
         // NEW beyond the count.
         write_file(path,
                    with_count(with_slot(read_file(path), names.prof, 1, slot("NEW", 20)), 3));
     },
     "changed by another program since change 1"},
    {{"change_without_the_journal"},
     [](const scratch_dir& dir, const std::string&) {
         // With the journal off, the tool's own change leaves no record, so a later undo sees it
         // as another program's. A failed ASSERT here returns from the lambda alone; the test is
         // marked failed but carries on.
         ASSERT_EQ(run(names, dir, {"add", "Off"}, "", {"LEAGUE_UNDO=off"}).status, 0);
     },
     "changed by another program since change 1"},
    {{"removed_and_created"},
     [](const scratch_dir& dir, const std::string& path) {
         // Only the data file is removed. Its journal stays, so the create run finds a history
         // that no longer fits the file and marks that as number 2, which shuts off change 1.
         std::filesystem::remove(path);
         ASSERT_EQ(run(names, dir, {"create"}).status, 0);
     },
     "changed by another program at 2 in its history: nothing before it can be taken back"},
};

class changed_by_another_program : public ::testing::TestWithParam<foreign_case> {};

TEST_P(changed_by_another_program, is_not_taken_back) {
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    write_file(path, numbered(names.prof, 3));
    ASSERT_EQ(run(names, dir, {"add", "NEW"}).status, 0);
    const foreign_case& c = GetParam();
    c.change(dir, path);
    // Taken after the foreign change, so the last comparison shows that the refused undo wrote
    // nothing at all.
    const std::string other = read_file(path);
    const tool_result undo = run(names, dir, {"undo"});
    EXPECT_EQ(undo.status, 1);
    EXPECT_EQ(undo.output, "");
    EXPECT_EQ(undo.errors, std::string("nametool: LEAGUE.DAT: ") + c.said + "\n");
    EXPECT_EQ(read_file(path), other);
}

INSTANTIATE_TEST_SUITE_P(journal, changed_by_another_program, ::testing::ValuesIn(foreign_cases),
                         case_name{});

// Undoing several goes one change at a time from the newest. When it meets one it may not take
// back, it keeps the steps already done, says why and ends with status 1.
TEST(undo_of_several, stops_at_the_first_it_may_not_take_back) {
    scratch_dir dir;
    const std::string path = dir.file(abbr.prof.data_file);
    write_file(path, data_file(0, ""));
    ASSERT_EQ(run(abbr, dir, {"add", "A"}).status, 0);
    ASSERT_EQ(run(abbr, dir, {"add", "B"}, "", {"LEAGUE_UNDO=off"}).status, 0);
    // The file with A and B is as far back as undo may go, since the add of B was never recorded.
    const std::string unjournaled = read_file(path);
    ASSERT_EQ(run(abbr, dir, {"add", "C"}).status, 0);
    ASSERT_EQ(run(abbr, dir, {"edit", "3", "D"}).status, 0);
    // The journal holds 1 for A, 2 for the break that the add of C noticed, 3 for C and 4 for the
    // edit to D. Undoing three takes back 4 and 3, then stops at 2.
    const tool_result undo = run(abbr, dir, {"undo", "3"});
    EXPECT_EQ(undo.status, 1);
    EXPECT_EQ(std::regex_replace(undo.output, std::regex(R"( \(by .*\)\n)"), "\n"),
              "ZOL.DAT: took back entry 3: C -> D\nZOL.DAT: took back added 3 C\n");
    EXPECT_NE(undo.errors.find("changed by another program at 2"), std::string::npos)
        << undo.errors;
    EXPECT_EQ(read_file(path), unjournaled);
}

TEST(undo_of_several, says_when_fewer_were_there) {
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    write_file(path, data_file(0, ""));
    // Two entries added in one run make one change, so the undo of 2 below runs out after the
    // first and takes both entries away together.
    ASSERT_EQ(run(names, dir, {"add", "A", "B"}).status, 0);
    const tool_result undo = run(names, dir, {"undo", "2"});
    EXPECT_EQ(undo.status, 1);
    EXPECT_NE(undo.output.find("took back added 2 entries, 1 to 2"), std::string::npos);
    EXPECT_EQ(undo.errors, "nametool: LEAGUE.DAT: nothing more to take back\n");
    EXPECT_EQ(read_file(path), data_file(0, ""));
    // Redo runs short in the same way: the one change there is put back and stays in the file,
    // though status 1 reports that three were asked for.
    const tool_result redo = run(names, dir, {"redo", "3"});
    EXPECT_EQ(redo.status, 1);
    EXPECT_EQ(redo.errors, "nametool: LEAGUE.DAT: nothing more to redo\n");
    EXPECT_EQ(read_file(path), data_file(2, slot("A", 20) + slot("B", 20)));
}

// A command line that must be turned down for its form alone.
struct usage_case : named_case {
    std::vector<std::string> words;
};

class undo_usage : public ::testing::TestWithParam<usage_case> {};

// Status 2 sets a wrong command line apart from status 1, which a refused undo gives. The file
// must come through unchanged.
TEST_P(undo_usage, is_a_usage_error) {
    scratch_dir dir;
    write_file(dir.file(names.prof.data_file), numbered(names.prof, 1));
    const usage_case& c = GetParam();
    const tool_result r = run(names, dir, c.words);
    EXPECT_EQ(r.status, 2) << r.errors;
    EXPECT_EQ(read_file(dir.file(names.prof.data_file)), numbered(names.prof, 1));
}

// The count must be a plain number of at least 1: a sign is refused even in "+2", and so is a
// second number.
INSTANTIATE_TEST_SUITE_P(
    journal, undo_usage,
    ::testing::Values(usage_case{{"zero"}, {"undo", "0"}}, usage_case{{"negative"}, {"undo", "-1"}},
                      usage_case{{"signed"}, {"redo", "+2"}},
                      usage_case{{"not_a_number"}, {"undo", "two"}},
                      usage_case{{"two_numbers"}, {"undo", "1", "2"}},
                      usage_case{{"unknown_format"}, {"history", "--format=xml"}}),
    case_name{});

TEST(undo_variable, off_keeps_no_journal_and_refuses_undo) {
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    write_file(path, numbered(names.prof, 1));
    // Both ways of making a change, the command line and the dialogue, must obey the variable, so
    // both run before looking for the journal.
    ASSERT_EQ(run(names, dir, {"add", "X"}, "", {"LEAGUE_UNDO=off"}).status, 0);
    ASSERT_EQ(run(names, dir, {}, "aY\rx", {"LEAGUE_UNDO=off"}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(path + ".undo"));
    const tool_result undo = run(names, dir, {"undo"}, "", {"LEAGUE_UNDO=off"});
    // The refusal has to name the setting, so that the user can tell a journal switched off from
    // one with nothing to take back.
    EXPECT_EQ(undo.status, 1);
    EXPECT_NE(undo.errors.find("LEAGUE_UNDO=off"), std::string::npos);
    EXPECT_EQ(run(names, dir, {"redo"}, "", {"LEAGUE_UNDO=off"}).status, 1);
}

TEST(undo_variable, takes_on_off_or_empty_and_nothing_else) {
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    write_file(path, numbered(names.prof, 1));
    // An empty value must count as on, the same as if the variable were not set to anything
    // special.
    for (const char* value : {"on", ""}) {
        EXPECT_EQ(run(names, dir, {"add", "X"}, "", {std::string("LEAGUE_UNDO=") + value}).status,
                  0);
    }
    EXPECT_TRUE(std::filesystem::exists(path + ".undo"));
    const std::string before = read_file(path);
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"add", "Y"}, std::vector<std::string>{}}) {
        // The keys matter to the dialogue run: had the bad value been let through, they would add
        // Z and the comparison after the loop would fail.
        const tool_result r = run(names, dir, words, "aZ\rx", {"LEAGUE_UNDO=yes"});
        EXPECT_EQ(r.status, 2);
        // Only the first line of the errors is compared, whatever may follow it.
        EXPECT_EQ(r.errors.substr(0, r.errors.find('\n')),
                  "nametool: unknown value 'yes' in LEAGUE_UNDO (on or off)");
    }
    EXPECT_EQ(read_file(path), before);
}

// A journal that cannot be written never stops a change: said once a run.
TEST(journal_that_cannot_be_written, in_a_folder_the_user_cannot_write_to) {
    // Changing to another user id is allowed to root alone, so without it the test is skipped and
    // not failed.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    write_file(path, numbered(names.prof, 1));
    // Anyone may write the data file, but with the folder at 0755 only its owner may create files
    // in it. User 65534 can therefore make the change but cannot create the journal beside it.
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // User, group and extra groups are all dropped, as a group left over from root could still
    // grant access. The keys make two adds in one run, and the exact comparison below allows just
    // one warning for both.
    const tool_result r = run_command(
        {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", names.path},
        dir.path(), "aA\raB\rx");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors,
              "nametool: LEAGUE.DAT.undo: Permission denied; this change cannot be taken back "
              "(LEAGUE_UNDO=off keeps no journal)\n");
    EXPECT_EQ(read_file(path), data_file(3, slot("1", 20) + slot("A", 20) + slot("B", 20)));
    EXPECT_FALSE(std::filesystem::exists(path + ".undo"));
}

// Another user who may read the file and its journal, but write neither.
TEST(history, is_there_for_a_user_who_may_only_read) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    write_file(path, data_file(0, ""));
    // The test sets modes for the data file and the folder but not for the journal. The history
    // run below succeeds only if the program created the journal readable by others.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(run(names, dir, {"add", "Lions"}).status, 0);
    const std::vector<std::string> as_nobody = {"/usr/bin/setpriv", "--reuid=65534",
                                                "--regid=65534", "--clear-groups", names.path};
    std::vector<std::string> history = as_nobody;
    history.emplace_back("history");
    const tool_result r = run_command(history, dir.path(), "");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.output.find("  add  added 1 Lions\n"), std::string::npos) << r.output;
    std::vector<std::string> undo = as_nobody;
    undo.emplace_back("undo");
    // Reading history is allowed, but taking back needs writing, so undo fails for this user and
    // the entry stays.
    EXPECT_EQ(run_command(undo, dir.path(), "").status, 1);
    EXPECT_EQ(read_file(path), data_file(1, slot("Lions", 20)));
}

TEST(journal_that_cannot_be_written, a_symbolic_link_at_its_name_is_not_followed) {
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    write_file(path, numbered(names.prof, 1));
    const std::string target = dir.file("victim");
    write_file(target, "keep");
    // The link points to an existing file, so a program that followed it could write there. The
    // text "keep" is checked after both the add and the undo to show that neither did.
    std::filesystem::create_symlink(target, path + ".undo");
    const tool_result r = run(names, dir, {"add", "A"});
    // The change itself succeeds and is saved; only the chance to take it back is lost, which the
    // warning says.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.errors,
              "nametool: LEAGUE.DAT.undo: not a regular file; this change cannot be taken back "
              "(LEAGUE_UNDO=off keeps no journal)\n");
    EXPECT_EQ(read_file(target), "keep");
    EXPECT_EQ(read_file(path), data_file(2, slot("1", 20) + slot("A", 20)));
    const tool_result undo = run(names, dir, {"undo"});
    EXPECT_EQ(undo.status, 1);
    EXPECT_EQ(undo.errors, "nametool: LEAGUE.DAT.undo: not a regular file\n");
    EXPECT_EQ(read_file(target), "keep");
}

// The Delete's record and its moved slot are in; its count is not.
TEST(injected_failures, a_half_made_delete_is_taken_back) {
    // A statically linked program is started without the dynamic loader, so a preloaded library
    // would have no effect and the delete would simply succeed.
    if (!loads_preloaded_libraries(abbr.path)) {
        GTEST_SKIP() << abbr.path << " is statically linked: the shim cannot be preloaded";
    }
    scratch_dir dir;
    const std::string path = dir.file(abbr.prof.data_file);
    const std::string before = numbered(abbr.prof, 3);
    write_file(path, before);
    // These options go to this one run. The undo below is started through run, without the shim,
    // and so can write normally.
    tool_options options;
    options.preload = WRITE_SHIM_PATH;
    options.environment = {"LEAGUE_SHIM_FAIL_AT=2", "LEAGUE_SHIM_FAIL_COUNT=0"};
    const tool_result half = run_command({abbr.path, "delete", "1"}, dir.path(), "", options);
    EXPECT_EQ(half.status, 1);
    // This pins down the half-made state: slot 1 already holds the last entry, "3", while the
    // count is still 3. Were the delete whole or not begun, the undo would be testing something
    // else.
    ASSERT_EQ(read_file(path), with_slot(before, abbr.prof, 1, slot("3", 6)));
    const tool_result undo = run(abbr, dir, {"undo"});
    EXPECT_EQ(undo.status, 0) << undo.errors;
    EXPECT_EQ(read_file(path), before);
}

// Two dialogues add to one file at the same time. No add may be lost and neither program may take
// the other's changes for foreign ones, or undo would stop before reaching the start.
TEST(two_instances, change_the_file_at_once_and_undo_takes_all_back) {
    scratch_dir dir;
    const std::string path = dir.file(abbr.prof.data_file);
    write_file(path, data_file(0, ""));
    constexpr int per_instance = 15;
    std::string scripts[2];
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < per_instance; ++k) {
            // The first script reads "aA0\raA1\r" and so on up to A14, the second the same with B,
            // so all 30 entries differ.
            scripts[i].append("a").append(1, static_cast<char>('A' + i)).append(std::to_string(k));
            scripts[i].append("\r");
        }
        scripts[i] += "x";
    }
    {
        // Both programs are started before either is given keys, so that their changes can
        // overlap. The block ends their lifetime before the file is read.
        running_tool first(abbr.path, dir.path());
        running_tool second(abbr.path, dir.path());
        first.feed(scripts[0]);
        second.feed(scripts[1]);
        for (running_tool* t : {&first, &second}) {
            const tool_result r = t->wait();
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.errors, "");
        }
    }
    const std::string both = read_file(path);
    // The order in which the two programs get their turns is not fixed, so only the count, the
    // first two bytes, can be known beforehand. A lost add would leave it below 30.
    ASSERT_EQ(both.substr(0, 2), data_file(2 * per_instance, "").substr(0, 2));
    const std::string all = std::to_string(2 * per_instance);
    const tool_result undo = run(abbr, dir, {"undo", all});
    EXPECT_EQ(undo.status, 0) << undo.errors;
    EXPECT_EQ(read_file(path).substr(0, 2), std::string("\0\0", 2));
    // Thirty undos must have used up everything, which shows one change in the journal for each
    // add.
    EXPECT_EQ(run(abbr, dir, {"undo"}).status, 1);
    const tool_result redo = run(abbr, dir, {"redo", all});
    EXPECT_EQ(redo.status, 0) << redo.errors;
    // The redo must also give back the order in which the adds happened to mix, hence the
    // comparison with the bytes read earlier.
    EXPECT_EQ(read_file(path), both);
}

// The name history is expected to show for whoever runs the tests. An id with no entry in the user
// database, as may happen in a container, or a failed lookup gives the number instead.
std::string user_name() {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
        // pw_name points into buffer, which ends with this function; returning std::string copies
        // the name in time.
        return found->pw_name;
    }
    return std::to_string(::geteuid());
}

struct history_case : named_case {
    const char* format;
    std::string expected;  // USER and TIME stand for the user and each time
};

// The same four records in each format. The name Li"o,ns has a quote and a comma to exercise
// escaping: CSV quotes the field and doubles the quote, JSON puts a backslash before it, and text
// and TSV leave it as it is.
const std::vector<history_case> history_cases = {
    {{"text"},
     "text",
     "4  TIME  USER  undo  took back 3: entry 1: Li\"o,ns -> Bears\n"
     "3  TIME  USER  edit  entry 1: Li\"o,ns -> Bears  (taken back)\n"
     "2  TIME  USER  delete  deleted 1 Tigers; 2 Li\"o,ns moved to 1\n"
     "1  TIME  USER  add  added 2 entries, 1 to 2\n"},
    {{"tsv"},
     "tsv",
     "number\ttime\tuser\thow\tchange\ttaken_back\n"
     "4\tTIME\tUSER\tundo\ttook back 3: entry 1: Li\"o,ns -> Bears\tno\n"
     "3\tTIME\tUSER\tedit\tentry 1: Li\"o,ns -> Bears\tyes\n"
     "2\tTIME\tUSER\tdelete\tdeleted 1 Tigers; 2 Li\"o,ns moved to 1\tno\n"
     "1\tTIME\tUSER\tadd\tadded 2 entries, 1 to 2\tno\n"},
    {{"csv"},
     "csv",
     "number,time,user,how,change,taken_back\n"
     "4,TIME,USER,undo,\"took back 3: entry 1: Li\"\"o,ns -> Bears\",no\n"
     "3,TIME,USER,edit,\"entry 1: Li\"\"o,ns -> Bears\",yes\n"
     "2,TIME,USER,delete,\"deleted 1 Tigers; 2 Li\"\"o,ns moved to 1\",no\n"
     "1,TIME,USER,add,\"added 2 entries, 1 to 2\",no\n"},
    {{"json"},
     "json",
     "[\n"
     "  {\"number\": 4, \"time\": \"TIME\", \"user\": \"USER\", \"how\": \"undo\", "
     "\"change\": \"took back 3: entry 1: Li\\\"o,ns -> Bears\", \"taken_back\": false},\n"
     "  {\"number\": 3, \"time\": \"TIME\", \"user\": \"USER\", \"how\": \"edit\", "
     "\"change\": \"entry 1: Li\\\"o,ns -> Bears\", \"taken_back\": true},\n"
     "  {\"number\": 2, \"time\": \"TIME\", \"user\": \"USER\", \"how\": \"delete\", "
     "\"change\": \"deleted 1 Tigers; 2 Li\\\"o,ns moved to 1\", \"taken_back\": false},\n"
     "  {\"number\": 1, \"time\": \"TIME\", \"user\": \"USER\", \"how\": \"add\", "
     "\"change\": \"added 2 entries, 1 to 2\", \"taken_back\": false}\n"
     "]\n"},
};

class history : public ::testing::TestWithParam<history_case> {};

TEST_P(history, lists_the_changes_newest_first) {
    scratch_dir dir;
    write_file(dir.file(names.prof.data_file), data_file(0, ""));
    // The four runs make records 1 to 4. Deleting Tigers moves Li"o,ns to place 1, which is why
    // the edit then names entry 1, and the undo becomes record 4 while record 3 is shown as taken
    // back.
    ASSERT_EQ(run(names, dir, {"add", "Tigers", "Li\"o,ns"}).status, 0);
    ASSERT_EQ(run(names, dir, {"delete", "1"}).status, 0);
    ASSERT_EQ(run(names, dir, {"edit", "1", "Bears"}).status, 0);
    ASSERT_EQ(run(names, dir, {"undo"}).status, 0);
    const history_case& c = GetParam();
    // With UTC the offset is +00:00, which the pattern below demands. A time in another form would
    // stay in the output and fail the comparison.
    const tool_result r =
        run(names, dir, {"history", std::string("--format=") + c.format}, "", {"TZ=UTC"});
    EXPECT_EQ(r.status, 0) << r.errors;
    // The match is case-sensitive, so the column title "user" is left alone.
    std::string expected = std::regex_replace(c.expected, std::regex("USER"), user_name());
    const std::string shown = std::regex_replace(
        r.output, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\+00:00)"), "TIME");
    EXPECT_EQ(shown, expected);
}

INSTANTIATE_TEST_SUITE_P(journal, history, ::testing::ValuesIn(history_cases), case_name{});

struct marks_case : named_case {
    // Each step is the words of one run, and each of these runs adds one record to the journal.
    std::vector<std::vector<std::string>> steps;
    // Each record's number, newest first, and its mark.
    std::string marks;
};

// In taken_back_again, 2 undoes 1, 3 puts it back and clears its mark, and 4 undoes 3. The entry
// is then gone again, so both 3 and 1 are marked, and the add that becomes 5 changes neither mark.
const std::vector<marks_case> marks_cases = {
    // A new change ends the chance to redo, not the fact that 1 was taken back.
    {{"a_change_after_undo"}, {{"add", "A"}, {"undo"}, {"add", "B"}}, "3 no,2 no,1 yes,"},
    {{"put_back"}, {{"add", "A"}, {"undo"}, {"redo"}}, "3 no,2 no,1 no,"},
    {{"taken_back_again"},
     {{"add", "A"}, {"undo"}, {"redo"}, {"undo"}, {"add", "B"}},
     "5 no,4 no,3 yes,2 no,1 yes,"},
    {{"only_the_newest"},
     {{"add", "A"}, {"add", "B"}, {"undo"}, {"add", "C"}},
     "4 no,3 no,2 yes,1 no,"},
};

class history_marks : public ::testing::TestWithParam<marks_case> {};

TEST_P(history_marks, stay_on_a_change_until_it_is_put_back) {
    const marks_case& c = GetParam();
    scratch_dir dir;
    write_file(dir.file(names.prof.data_file), data_file(0, ""));
    for (const std::vector<std::string>& step : c.steps) {
        ASSERT_EQ(run(names, dir, step).status, 0) << step[0];
    }
    const tool_result r = run(names, dir, {"history", "--format=tsv"});
    ASSERT_EQ(r.status, 0) << r.errors;
    std::string marks;
    std::istringstream rows(r.output);
    std::string row;
    // The first row holds the column titles and is dropped.
    std::getline(rows, row);
    while (std::getline(rows, row)) {
        // Keeps the first and last columns: a row starting with 3 and ending in "no" adds "3 no,".
        marks += row.substr(0, row.find('\t')) + " " + row.substr(row.rfind('\t') + 1) + ",";
    }
    EXPECT_EQ(marks, c.marks) << r.output;
}

INSTANTIATE_TEST_SUITE_P(journal, history_marks, ::testing::ValuesIn(marks_cases), case_name{});

// With no journal even the JSON brackets and the TSV and CSV titles are left out, and this is not
// an error. Anything reading the output must accept an empty text in all four formats.
TEST(history_without_a_journal, prints_nothing) {
    scratch_dir dir;
    write_file(dir.file(names.prof.data_file), numbered(names.prof, 2));
    for (const char* format : {"text", "tsv", "csv", "json"}) {
        const tool_result r = run(names, dir, {"history", std::string("--format=") + format});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.errors, "");
    }
}

TEST(history_times, are_local_with_their_offset) {
    scratch_dir dir;
    write_file(dir.file(names.prof.data_file), data_file(0, ""));
    ASSERT_EQ(run(names, dir, {"add", "A"}).status, 0);
    const tool_result utc = run(names, dir, {"history"}, "", {"TZ=UTC"});
    // In a POSIX TZ value the sign is reversed: XYZ-5:30 means five and a half hours east of UTC,
    // shown as +05:30.
    const tool_result east = run(names, dir, {"history"}, "", {"TZ=XYZ-5:30"});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(utc.output, m, std::regex(R"(T(\d\d):(\d\d):\d\d\+00:00)")))
        << utc.output;
    // m refers to positions in utc.output and is filled anew by the next search, so the UTC
    // minutes are worked out first.
    const int minutes = std::stoi(m[1]) * 60 + std::stoi(m[2]);
    ASSERT_TRUE(std::regex_search(east.output, m, std::regex(R"(T(\d\d):(\d\d):\d\d\+05:30)")))
        << east.output;
    // Both runs show the same record, so the clocks differ by 330 minutes, wrapping at midnight.
    // 20:00 in UTC is 1200; 1200 + 330 = 1530, and modulo 1440 that is 90, or 01:30.
    EXPECT_EQ((std::stoi(m[1]) * 60 + std::stoi(m[2])) % 1440, (minutes + 330) % 1440);
}

TEST(check, says_when_the_journal_does_not_match_the_file) {
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    write_file(path, numbered(names.prof, 2));
    ASSERT_EQ(run(names, dir, {"add", "A"}).status, 0);
    EXPECT_EQ(run(names, dir, {"check"}).output, "");
    // Entry 1 is not what change 1 wrote, as that added entry 3, so the mismatch shows only
    // against the file as a whole. check reports it but keeps status 0.
    write_file(path, with_slot(read_file(path), names.prof, 1, slot("Old", 20)));
    const tool_result r = run(names, dir, {"check"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output,
              "LEAGUE.DAT.undo: its newest change, 1, does not match the file: another program "
              "changed it since, and the next change marks that in the journal\n");
}

TEST(check, names_a_journal_it_cannot_read) {
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    write_file(path, numbered(names.prof, 2));
    // A folder in the journal's place cannot be read as a file even by root, whereas taking away
    // permissions would not stop root.
    std::filesystem::create_directory(path + ".undo");
    const tool_result r = run(names, dir, {"check"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        r.output,
        "LEAGUE.DAT.undo: cannot be read: not a regular file; changes cannot be taken back\n");
}

// A record damaged before the newest: history shows the ones before it.
TEST(history_of_a_damaged_journal, shows_what_it_can_read) {
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    write_file(path, data_file(0, ""));
    for (const char* text : {"A", "B", "C"}) ASSERT_EQ(run(names, dir, {"add", text}).status, 0);
    std::string journal = read_file(path + ".undo");
    // The length is given because the text holds a zero byte, which would otherwise end it. The
    // two bytes before B keep the search from stopping at some other B in the journal.
    const std::size_t second = journal.find(std::string("\x01\0", 2) + "B");
    ASSERT_NE(second, std::string::npos);
    // One byte is swapped in place, so the journal keeps its length and the record of C after it
    // is not touched.
    journal[second + 2] = 'X';
    write_file(path + ".undo", journal);
    const tool_result r = run(names, dir, {"history"});
    EXPECT_EQ(r.status, 1);
    // Only record 1 is shown: record 3 is whole, but it lies beyond the damaged one. Time and user
    // are cut out before comparing.
    EXPECT_EQ(std::regex_replace(r.output, std::regex("  .*  add  "), "  add  "),
              "1  add  added 1 A\n");
    EXPECT_EQ(r.errors,
              "nametool: LEAGUE.DAT.undo: damaged: a record before the newest one is "
              "unsound\n");
    // Undo refuses although the newest record is sound, and it must leave the damaged journal
    // exactly as it found it.
    EXPECT_EQ(run(names, dir, {"undo"}).status, 1);
    EXPECT_EQ(read_file(path + ".undo"), journal);
}

// At a terminal, after a Delete or an Edit, the dialogue says how to take it
// back, naming the file as the user named it.
struct hint_case : named_case {
    std::vector<std::string> arguments;
    // The name the file gets in the scratch folder; it must agree with what arguments tell the
    // program to open.
    const char* file;
    // Keys, each typed once the text before it shows: what is typed ahead
    // of a line's end is thrown away at a terminal.
    std::vector<std::pair<std::string, std::string>> steps;
    // The whole hint line, with the command written so that it can be typed as shown.
    const char* hint;
};

class undo_hint : public ::testing::TestWithParam<hint_case> {};

// The keys are played at a pseudo-terminal, the hint is awaited, and then undo is run on the same
// file to show that the advice holds: all three entries must be back.
TEST_P(undo_hint, follows_a_delete_or_an_edit) {
    const hint_case& c = GetParam();
    scratch_dir dir;
    write_file(dir.file(c.file), numbered(names.prof, 3));
    pty_session s(names.path, dir.path(), {.lang = "C.UTF-8", .arguments = c.arguments});
    pseudo_terminal& tty = s.tty();
    ASSERT_TRUE(tty.wait_for("e(X)it")) << tty.screen();
    for (const auto& [keys, then] : c.steps) {
        tty.type(keys);
        // The last step has nothing to wait for here, because the hint awaited after the loop is
        // what follows it.
        if (!then.empty()) {
            ASSERT_TRUE(tty.wait_for(then)) << tty.screen();
        }
    }
    // The terminal turns a newline into "\r\n", so including it proves that nothing follows the
    // hint on its line.
    ASSERT_TRUE(tty.wait_for(std::string(c.hint) + "\r\n")) << tty.screen();
    // The menu must be back before x is typed, or the key could be thrown away and the program
    // would not end.
    ASSERT_TRUE(tty.wait_for("e(X)it")) << tty.screen();
    tty.type("x");
    EXPECT_EQ(s.wait_end(), 0);
    EXPECT_EQ(run(names, dir, {"-f", c.file, "undo"}).status, 0);
    EXPECT_EQ(read_file(dir.file(c.file)), numbered(names.prof, 3));
}

// The default file needs no -f in the hint. A name with a space must appear there in quotes, or a
// shell would split it into two words.
INSTANTIATE_TEST_SUITE_P(
    journal, undo_hint,
    ::testing::Values(
        hint_case{{"delete"},
                  {},
                  "LEAGUE.DAT",
                  {{"d", "database for"}, {"2\r", "looking for?: "}, {"y", ""}},
                  "(nametool undo takes back the newest change; nametool history lists them)"},
        hint_case{{"edit_of_a_file_named"},
                  {"-f", "my teams.dat"},
                  "my teams.dat",
                  {{"e", "0 to quit"}, {"1\r", "team name"}, {"New\r", ""}},
                  "(nametool -f 'my teams.dat' undo takes back the newest change; nametool -f "
                  "'my teams.dat' history lists them)"}),
    case_name{});

}  // namespace
}  // namespace league
