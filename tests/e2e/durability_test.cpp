// SPDX-License-Identifier: MIT
// What a kill, a signal or a failed write leaves in the data file of the
// built programs: always the old file, the new one, or (for Delete) the old
// count with the removed slot already holding the last entry.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "programs/abbrtool/profile.h"
#include "programs/nametool/profile.h"
#include "tests/support/built_tools.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/update_cases.h"

namespace league {
namespace {

using test::acceptable;
using test::command_case;
using test::data_file;
using test::live_view;
using test::numbered;
using test::remove_case;
using test::slot;
using test::slot_of;
using test::update_cases;
using test::with_slot;

const std::string write_failed = "Cannot write data file.\n";

std::vector<command_case> commands() {
    return update_cases(abbrtool::profile(), nametool::profile());
}

// The real program, killed just before its Nth write to the data file, for
// every N until the command gets through; its journal then lets undo take
// back exactly what the file shows, and nothing when it shows no change.
TEST(killed_programs, leave_an_acceptable_file_at_every_write) {
    for (const test::tool* t : {&test::abbr, &test::names}) {
        if (!test::loads_preloaded_libraries(t->path)) {
            GTEST_SKIP() << t->path << " is statically linked: the shim that kills it at a "
                         << "write cannot be preloaded into it";
        }
    }
    int kill_points = 0;
    for (const command_case& c : commands()) {
        const char* program = test::tool_for(c.prof).path;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(c.name + " killed at write " + std::to_string(n));
            ASSERT_LE(n, 3);
            test::scratch_dir dir;
            const std::string path = dir.file(c.prof.data_file);
            test::write_file(path, c.before);
            test::tool_options options;
            options.preload = WRITE_SHIM_PATH;
            options.environment = {"LEAGUE_SHIM_KILL_AT=" + std::to_string(n)};
            test::tool_result r = test::run_tool(program, dir.path(), c.keys, options);
            const std::string state = test::read_file(path);
            EXPECT_TRUE(acceptable(c, state));
            const test::tool_result undo = test::run_command({program, "undo"}, dir.path(), "");
            EXPECT_EQ(undo.status, state == c.before ? 1 : 0) << undo.errors;
            EXPECT_EQ(test::read_file(path), c.before);
            if (r.status == 0) {
                EXPECT_EQ(state, c.after);
                break;
            }
            EXPECT_EQ(r.status, 128 + SIGKILL);
            ++kill_points;
        }
    }
    std::printf("kill points tried: %d\n", kill_points);
    // Every command writes at least once: no kill means the shim never acted.
    EXPECT_GE(kill_points, static_cast<int>(commands().size()));
}

// A signal that would end the program comes between Delete's slot write and
// its count write: it acts only once the whole Delete is on the file.
TEST(signals, wait_until_the_update_is_whole) {
    for (const test::tool* t : {&test::abbr, &test::names}) {
        if (!test::loads_preloaded_libraries(t->path)) {
            GTEST_SKIP() << t->path << " is statically linked: the shim that signals it at a "
                         << "write cannot be preloaded into it";
        }
    }
    for (const test::tool* t : {&test::abbr, &test::names}) {
        const command_case c = remove_case("remove_first", t->prof, 3, 1);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
            SCOPED_TRACE(std::string(t->prof.program_name) + " signal " + std::to_string(sig));
            test::scratch_dir dir;
            const std::string path = dir.file(c.prof.data_file);
            test::write_file(path, c.before);
            test::tool_options options;
            options.preload = WRITE_SHIM_PATH;
            options.environment = {"LEAGUE_SHIM_SIGNAL_AT=2",
                                   "LEAGUE_SHIM_SIGNAL=" + std::to_string(sig)};
            test::tool_result r = test::run_tool(t->path, dir.path(), c.keys, options);
            // The signal did come, and ended the program.
            EXPECT_EQ(r.status, 128 + sig);
            EXPECT_EQ(test::read_file(path), c.after);
        }
    }
}

// A file-size limit that the next Add would cross: the write fails for root
// too, the user can go on, and the run ends with 1, the reason told.
TEST(failed_writes, file_size_limit_fails_the_add_and_the_loop_goes_on) {
    for (const profile* prof : {&abbrtool::profile(), &nametool::profile()}) {
        const char* program = test::tool_for(*prof).path;
        test::scratch_dir dir;
        const std::string path = dir.file(prof->data_file);
        // The limit holds for the transcript file too: the data file must be
        // the larger one.
        const std::string before = numbered(*prof, 300);
        test::write_file(path, before);
        test::tool_options options;
        options.file_size_limit = static_cast<long>(before.size());
        test::tool_result r = test::run_tool(program, dir.path(), "aNEW\re1\nONE\rx", options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, std::string(prof->program_name) + ": " + prof->data_file +
                                ": the change was not made: File too large\n");
        const std::string top =
            "The number of entries is 300\n" + std::string(prof->menu_text) + "\n";
        const auto length = static_cast<std::size_t>(field_length(*prof));
        const std::string field = std::string(length, '_') + std::string(length, '\b');
        EXPECT_EQ(r.output, "File opened and checked out good\n" + top +
                                "This is the Add an entry function\nInput the league team name \n" +
                                field + "NEW\r\n" + write_failed + top +
                                "Enter the number of the entry to change, 0 to quit\n\n" +
                                prof->edit_prompt + field + "ONE\r\n" + top);
        EXPECT_EQ(test::read_file(path),
                  with_slot(before, *prof, 1, slot("ONE", prof->slot_width)));
    }
}
// A file-size limit of 0: the creation fails for root too, and no empty file
// is left for the next start to take for a data file.
TEST(failed_writes, creation_under_a_file_size_limit_leaves_no_file) {
    for (const test::tool* t : {&test::abbr, &test::names}) {
        SCOPED_TRACE(t->prof.program_name);
        test::scratch_dir dir;
        test::tool_options options;
        options.file_size_limit = 0;
        // Through a pipe: the limit holds for a transcript file too.
        test::stepped_tool tool(t->path, dir.path(), options);
        test::tool_result r = tool.finish("ck");
        EXPECT_EQ(r.status, 255);
        EXPECT_NE(r.output.find("Cannot create data file.\n"), std::string::npos) << r.output;
        EXPECT_FALSE(std::filesystem::exists(dir.file(t->prof.data_file)));
        test::tool_result again = test::run_tool(t->path, dir.path(), "x");
        EXPECT_EQ(again.output,
                  "Cannot open data file.\nEnter 'C' to create a new file or 'X' to exit\n");
    }
}

// Slot 1,639 of 2,000: a file-size limit that falls inside it cuts the write
// short. The old bytes go back; the file is as it was.
TEST(failed_writes, slot_write_cut_short_puts_the_old_entry_back) {
    const profile& prof = nametool::profile();
    const std::string before = numbered(prof, 2000);
    struct cut_case {
        const char* name;
        std::string keys;
    };
    const cut_case cases[] = {{"edit", "e1639\nNEW TEXT\rx"}, {"delete", "d1639\nyx"}};
    for (const cut_case& c : cases) {
        SCOPED_TRACE(c.name);
        test::scratch_dir dir;
        const std::string path = dir.file(prof.data_file);
        test::write_file(path, before);
        test::tool_options options;
        options.file_size_limit = static_cast<long>(slot_offset(1639, prof.slot_width)) + 7;
        test::tool_result r = test::run_tool(NAMETOOL_PATH, dir.path(), c.keys, options);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, "nametool: LEAGUE.DAT: the change was not made: File too large\n");
        const std::size_t reported = r.output.find(write_failed);
        ASSERT_NE(reported, std::string::npos) << r.output;
        EXPECT_NE(r.output.find("The number of entries is 2000", reported), std::string::npos);
        EXPECT_EQ(test::read_file(path), before);
    }
}

// A slot write that the system cuts in half; then the write of the rest
// fails, and the write of the old bytes after it once (they go back) or for
// good (the entry is torn: the program says so and ends). A Delete whose
// count write and putting back both fail leaves the last entry twice, and
// says so.
TEST(failed_writes, old_bytes_go_back_once_and_a_torn_entry_ends_the_program) {
    for (const test::tool* t : {&test::abbr, &test::names}) {
        if (!test::loads_preloaded_libraries(t->path)) {
            GTEST_SKIP() << t->path << " is statically linked: the shim that fails its writes "
                         << "cannot be preloaded into it";
        }
    }
    enum class left { old_file, torn, last_twice };
    struct shim_case {
        const char* name;
        std::vector<std::string> args;  // none: the dialogue, with keys
        std::string keys;
        int slot;        // the slot written
        int cut_at;      // the write cut in half; 0: none
        int fail_count;  // writes that fail from the second on; 0: all
        left outcome;
    };
    const shim_case cases[] = {
        {"edit_write_back_done", {}, "e2\nNEW\rx", 2, 1, 1, left::old_file},
        {"edit_write_back_failed", {}, "e2\nNEW\rx", 2, 1, 0, left::torn},
        {"delete_write_back_done", {}, "d1\nyx", 1, 1, 1, left::old_file},
        {"delete_write_back_failed", {}, "d1\nyx", 1, 1, 0, left::torn},
        // The slot moved whole; its count write fails.
        {"delete_count_failed_slot_back", {}, "d1\nyx", 1, 0, 1, left::old_file},
        {"delete_count_failed_slot_not_back", {}, "d1\nyx", 1, 0, 0, left::last_twice},
        {"delete_command_count_failed_slot_not_back",
         {"delete", "2"},
         "",
         2,
         0,
         0,
         left::last_twice},
        // Beyond the count: nothing to put back, and nothing that shows.
        {"add_failed", {}, "aNEW\rx", 4, 1, 0, left::old_file},
    };
    for (const test::tool* t : {&test::abbr, &test::names}) {
        for (const shim_case& c : cases) {
            SCOPED_TRACE(std::string(t->prof.program_name) + " " + c.name);
            const int w = t->prof.slot_width;
            test::scratch_dir dir;
            const std::string path = dir.file(t->prof.data_file);
            const std::string before = numbered(t->prof, 3);
            test::write_file(path, before);
            test::tool_options options;
            options.preload = WRITE_SHIM_PATH;
            options.environment = {"LEAGUE_SHIM_CUT_AT=" + std::to_string(c.cut_at),
                                   "LEAGUE_SHIM_FAIL_AT=2",
                                   "LEAGUE_SHIM_FAIL_COUNT=" + std::to_string(c.fail_count)};
            std::vector<std::string> argv = {t->path};
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            test::tool_result r = test::run_command(argv, dir.path(), c.keys, options);
            const std::string file_said =
                std::string(t->prof.program_name) + ": " + t->prof.data_file;
            const bool dialogue = c.args.empty();
            const std::size_t reported = r.output.find(write_failed);
            if (dialogue) {
                ASSERT_NE(reported, std::string::npos) << r.output;
            } else {
                EXPECT_EQ(r.output, "");
            }
            const std::string after = test::read_file(path);
            EXPECT_EQ(r.status, 1);
            switch (c.outcome) {
                case left::torn:
                    // Nothing after the report: the program has ended.
                    EXPECT_EQ(r.output.substr(reported), write_failed);
                    EXPECT_EQ(r.errors, file_said + " may hold a half-written entry\n");
                    // The slot holds new bytes: the shim did cut or fail writes.
                    EXPECT_NE(slot_of(after, t->prof, c.slot), slot_of(before, t->prof, c.slot));
                    break;
                case left::last_twice:
                    // The count stays 3, and the removed slot holds the third.
                    EXPECT_EQ(after,
                              with_slot(before, t->prof, c.slot, slot_of(before, t->prof, 3)));
                    if (dialogue) {
                        EXPECT_NE(r.output.find("The number of entries is 3", reported),
                                  std::string::npos);
                        EXPECT_EQ(r.errors, file_said +
                                                ": the change was half made: No space left on "
                                                "device; the last entry, 3, now shows twice: "
                                                "delete one of the two to finish\n");
                    } else {
                        EXPECT_EQ(r.errors, file_said +
                                                ": the change was half made: No space left on "
                                                "device; the last entry, 3, now shows twice, also "
                                                "as entry 2; to finish it: " +
                                                t->prof.program_name + " delete 3\n");
                    }
                    break;
                case left::old_file:
                    EXPECT_NE(r.output.find("The number of entries is 3", reported),
                              std::string::npos);
                    EXPECT_EQ(r.errors,
                              file_said + ": the change was not made: No space left on device\n");
                    EXPECT_EQ(live_view(after, w), live_view(before, w));
                    break;
            }
        }
    }
}

// The Delete that left the last entry twice is finished as its message says.
TEST(failed_writes, the_last_entry_left_twice_goes_by_the_delete_named) {
    for (const test::tool* t : {&test::abbr, &test::names}) {
        if (!test::loads_preloaded_libraries(t->path)) {
            GTEST_SKIP() << t->path << " is statically linked: the shim that fails its writes "
                         << "cannot be preloaded into it";
        }
    }
    for (const test::tool* t : {&test::abbr, &test::names}) {
        SCOPED_TRACE(t->prof.program_name);
        test::scratch_dir dir;
        const std::string path = dir.file(t->prof.data_file);
        const std::string before = numbered(t->prof, 4);
        test::write_file(path, before);
        test::tool_options options;
        options.preload = WRITE_SHIM_PATH;
        options.environment = {"LEAGUE_SHIM_FAIL_AT=2", "LEAGUE_SHIM_FAIL_COUNT=0"};
        test::tool_result r = test::run_command({t->path, "delete", "2"}, dir.path(), "", options);
        EXPECT_EQ(r.status, 1);
        const std::string named = std::string(t->prof.program_name) + " delete 4";
        ASSERT_NE(r.errors.find("; to finish it: " + named + "\n"), std::string::npos) << r.errors;
        test::tool_result finished = test::run_command({t->path, "delete", "4"}, dir.path(), "");
        EXPECT_EQ(finished.status, 0) << finished.errors;
        // As if the first Delete had gone through: entry 4 in entry 2's place.
        const std::string done =
            data_file(3, slot_of(before, t->prof, 1) + slot_of(before, t->prof, 4) +
                             slot_of(before, t->prof, 3));
        EXPECT_EQ(live_view(test::read_file(path), t->prof.slot_width),
                  live_view(done, t->prof.slot_width));
    }
}

}  // namespace
}  // namespace league
