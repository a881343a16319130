// SPDX-License-Identifier: MIT
// What a crash, a kill or a failed write leaves in the data file: always the
// old file, the new one, or (for Delete) the old count with the removed slot
// already holding the last entry.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogue/dialogue.h"
#include "programs/abbrtool/profile.h"
#include "programs/nametool/profile.h"
#include "tests/support/built_tools.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_console.h"
#include "tests/support/test_file_systems.h"

namespace league {
namespace {

using test::data_file;
using test::recording_file_system;
using test::slot;

const std::string write_failed = "Cannot write data file.\n";

// A file of n distinct entries "1" .. "n", and stale slots behind them.
std::string numbered(const profile& prof, int n, int stale = 0) {
    std::string slots;
    for (int k = 1; k <= n + stale; ++k) slots += slot(std::to_string(k), prof.slot_width);
    return data_file(n, slots);
}

std::string with_slot(std::string file, const profile& prof, int n, const std::string& bytes) {
    file.resize(
        std::max(file.size(), static_cast<std::size_t>(slot_offset(n + 1, prof.slot_width))), '\0');
    file.replace(static_cast<std::size_t>(slot_offset(n, prof.slot_width)), bytes.size(), bytes);
    return file;
}

std::string with_count(const std::string& file, int count) {
    return data_file(count, "") + file.substr(2);
}

std::string slot_of(const std::string& file, const profile& prof, int n) {
    return file.substr(static_cast<std::size_t>(slot_offset(n, prof.slot_width)),
                       static_cast<std::size_t>(prof.slot_width));
}

struct command_case {
    std::string name;
    const profile& prof;
    std::string before;
    std::string keys;   // the whole run
    std::string after;  // the file once the command is done
    int removed = 0;    // Delete: the entry removed
};

command_case append_case(const std::string& name, const profile& prof, int n, int stale) {
    std::string before = numbered(prof, n, stale);
    return {name, prof, before, "aNEW\rx",
            with_count(with_slot(before, prof, n + 1, slot("NEW", prof.slot_width)), n + 1)};
}

command_case replace_case(const std::string& name, const profile& prof, int n, int k) {
    std::string before = numbered(prof, n);
    return {name, prof, before, "e" + std::to_string(k) + "\nNEW\rx",
            with_slot(before, prof, k, slot("NEW", prof.slot_width))};
}

// Entry k's text must be the first candidate for its own search word.
command_case remove_case(const std::string& name, const profile& prof, int n, int k) {
    std::string before = numbered(prof, n);
    std::string after = with_count(with_slot(before, prof, k, slot_of(before, prof, n)), n - 1);
    return {name, prof, before, "d" + std::to_string(k) + "\nyx", after, k};
}

std::vector<command_case> commands() {
    std::vector<command_case> cases;
    for (const profile* prof : {&abbrtool::profile(), &nametool::profile()}) {
        const std::string program = prof->slot_width == 6 ? "abbrtool_" : "nametool_";
        const int full = capacity(*prof);
        cases.push_back(append_case(program + "append_at_end", *prof, 3, 0));
        cases.push_back(append_case(program + "append_into_stale_tail", *prof, 2, 2));
        cases.push_back(append_case(program + "append_to_empty", *prof, 0, 0));
        cases.push_back(append_case(program + "append_filling_the_file", *prof, full - 1, 0));
        cases.push_back(replace_case(program + "replace", *prof, 3, 2));
        cases.push_back(replace_case(program + "replace_last_of_full", *prof, full, full));
        cases.push_back(remove_case(program + "remove_first", *prof, 3, 1));
        cases.push_back(remove_case(program + "remove_middle", *prof, 3, 2));
        cases.push_back(remove_case(program + "remove_last", *prof, 3, 3));
        cases.push_back(remove_case(program + "remove_only", *prof, 1, 1));
        cases.push_back(remove_case(program + "remove_first_of_full", *prof, full, 1));
    }
    return cases;
}

// The count and the live slots: what the user sees of a file. Empty when the
// count promises slots that the file does not hold.
std::string live_view(const std::string& file, int width) {
    if (file.size() < 2) return "";
    int count = static_cast<std::int16_t>(static_cast<unsigned char>(file[0]) |
                                          (static_cast<unsigned char>(file[1]) << 8));
    auto end = static_cast<std::size_t>(slot_offset(count + 1, width));
    if (count < 0 || file.size() < end) return "";
    return file.substr(0, end);
}

bool acceptable(const command_case& c, const std::string& state) {
    const int w = c.prof.slot_width;
    std::string seen = live_view(state, w);
    if (seen.empty()) return false;
    if (seen == live_view(c.before, w) || seen == live_view(c.after, w)) return true;
    if (c.removed == 0) return false;
    int n =
        static_cast<unsigned char>(c.before[0]) | (static_cast<unsigned char>(c.before[1]) << 8);
    return seen ==
           live_view(with_slot(c.before, c.prof, c.removed, slot_of(c.before, c.prof, n)), w);
}

std::string with_write(std::string file, const recording_file_system::call& write) {
    auto offset = static_cast<std::size_t>(write.offset);
    if (file.size() < offset + write.bytes.size()) file.resize(offset + write.bytes.size(), '\0');
    file.replace(offset, write.bytes.size(), write.bytes);
    return file;
}

struct run_result {
    std::string output;
    std::string file;
    std::vector<recording_file_system::call> log;
    int locked_reads = 0;
};

// What the recording file system does wrong in a run.
struct faults {
    int fail_at = 0;
    bool omit_middle_sync = false;
    int fail_locked_read_at = 0;
    bool cut_locked_read = false;
};

run_result run_in_memory(const command_case& c, const faults& f = {}) {
    test::memory_file_system disk;
    disk.put(c.prof.data_file, c.before);
    recording_file_system files(disk);
    files.fail_at = f.fail_at;
    files.omit_middle_sync = f.omit_middle_sync;
    files.fail_locked_read_at = f.fail_locked_read_at;
    files.cut_locked_read = f.cut_locked_read;
    test::scripted_console s(c.keys);
    run_program({c.prof, files, s.con()});
    return {s.output(), disk.bytes(c.prof.data_file), files.log, files.locked_reads};
}

struct crash_tally {
    long states = 0;
    long violations = 0;
};

// Every state a power loss could leave: for every prefix of the writes, the
// writes up to the last sync in it, and any subset of the writes after that.
crash_tally check_crash_states(const command_case& c, bool omit_middle_sync) {
    run_result r = run_in_memory(c, {.omit_middle_sync = omit_middle_sync});
    EXPECT_EQ(r.file, c.after) << c.name;
    crash_tally tally;
    std::vector<const recording_file_system::call*> issued;
    std::size_t durable = 0;
    auto check_prefix = [&] {
        const std::size_t pending = issued.size() - durable;
        std::string base = c.before;
        for (std::size_t i = 0; i < durable; ++i) base = with_write(base, *issued[i]);
        for (unsigned long subset = 0; subset < (1UL << pending); ++subset) {
            std::string state = base;
            for (std::size_t i = 0; i < pending; ++i) {
                if ((subset >> i) & 1U) state = with_write(state, *issued[durable + i]);
            }
            ++tally.states;
            if (!acceptable(c, state)) ++tally.violations;
        }
    };
    check_prefix();
    for (const auto& call : r.log) {
        if (call.what == recording_file_system::kind::write) {
            issued.push_back(&call);
            check_prefix();
        } else if (call.what == recording_file_system::kind::sync ||
                   call.what == recording_file_system::kind::sync_directory) {
            durable = issued.size();
        }
    }
    return tally;
}

TEST(crash_states, every_state_a_crash_can_leave_is_acceptable) {
    crash_tally total;
    for (const command_case& c : commands()) {
        crash_tally t = check_crash_states(c, false);
        EXPECT_EQ(t.violations, 0) << c.name;
        total.states += t.states;
        total.violations += t.violations;
    }
    std::printf("crash states checked: %ld, violations: %ld\n", total.states, total.violations);
    ::testing::Test::RecordProperty("crash_states", std::to_string(total.states));
    EXPECT_GT(total.states, 0);
}

// Without the sync between the slot and the count, a crash may keep the count
// and lose the slot: the checker must see that.
TEST(crash_states, checker_finds_the_missing_middle_sync) {
    crash_tally total;
    for (const command_case& c : commands()) {
        crash_tally t = check_crash_states(c, true);
        total.states += t.states;
        total.violations += t.violations;
        bool two_writes = c.name.find("replace") == std::string::npos;
        bool onto_itself = c.name.find("remove_last") != std::string::npos ||
                           c.name.find("remove_only") != std::string::npos;
        if (two_writes && !onto_itself) {
            EXPECT_GT(t.violations, 0) << c.name;
        }
    }
    std::printf("without the middle sync: %ld states, %ld violations\n", total.states,
                total.violations);
    EXPECT_GT(total.violations, 0);
}

bool is_counted(const recording_file_system::call& call) {
    return call.what != recording_file_system::kind::unlock;
}

// The Nth write, sync or lock of the command fails: the command stops there,
// says so, and the menu comes back.
TEST(failed_writes, stop_the_command_and_are_reported) {
    int faults = 0;
    for (const command_case& c : commands()) {
        const run_result clean = run_in_memory(c);
        const auto calls = std::count_if(clean.log.begin(), clean.log.end(), is_counted);
        ASSERT_GE(calls, 3) << c.name;  // lock, slot, sync at the least
        for (int n = 1; n <= calls; ++n) {
            SCOPED_TRACE(c.name + " failing call " + std::to_string(n));
            run_result r = run_in_memory(c, {.fail_at = n});
            ++faults;
            std::size_t failed = 0;
            for (int seen = 0; failed < r.log.size(); ++failed) {
                if (is_counted(r.log[failed]) && ++seen == n) break;
            }
            ASSERT_LT(failed, r.log.size());
            // A slot write that failed in place of live entries puts the old
            // bytes back once and syncs once; nothing else is tried after the
            // failure, nor retried; the lock is let go.
            const recording_file_system::call& failure = r.log[failed];
            std::size_t after = failed + 1;
            if (failure.what == recording_file_system::kind::write && failure.offset != 0 &&
                c.name.find("append") == std::string::npos) {
                ASSERT_GT(r.log.size(), failed + 2);
                const auto width = static_cast<std::size_t>(c.prof.slot_width);
                EXPECT_EQ(r.log[failed + 1].what, recording_file_system::kind::write);
                EXPECT_EQ(r.log[failed + 1].offset, failure.offset);
                EXPECT_EQ(r.log[failed + 1].bytes,
                          c.before.substr(static_cast<std::size_t>(failure.offset), width));
                EXPECT_EQ(r.log[failed + 2].what, recording_file_system::kind::sync);
                after = failed + 3;
            }
            // Delete's count write or its sync failed after the slot moved:
            // the count, if it was written, and the slot go back, then one
            // sync.
            const bool count_failed =
                failure.what == recording_file_system::kind::write && failure.offset == 0;
            const bool count_sync_failed =
                failure.what == recording_file_system::kind::sync && failed > 0 &&
                r.log[failed - 1].offset == 0 &&
                r.log[failed - 1].what == recording_file_system::kind::write;
            if (c.removed != 0 && (count_failed || count_sync_failed)) {
                std::size_t next = failed + 1;
                if (count_sync_failed) {
                    ASSERT_GT(r.log.size(), next);
                    EXPECT_EQ(r.log[next].what, recording_file_system::kind::write);
                    EXPECT_EQ(r.log[next].offset, 0);
                    EXPECT_EQ(r.log[next].bytes, c.before.substr(0, 2));
                    ++next;
                }
                ASSERT_GT(r.log.size(), next + 1);
                EXPECT_EQ(r.log[next].what, recording_file_system::kind::write);
                EXPECT_EQ(r.log[next].offset, slot_offset(c.removed, c.prof.slot_width));
                EXPECT_EQ(r.log[next].bytes, slot_of(c.before, c.prof, c.removed));
                EXPECT_EQ(r.log[next + 1].what, recording_file_system::kind::sync);
                after = next + 2;
                EXPECT_EQ(r.file, c.before);
            }
            for (std::size_t i = after; i < r.log.size(); ++i) {
                EXPECT_EQ(r.log[i].what, recording_file_system::kind::unlock);
            }
            std::string expected = c.before;
            for (std::size_t i = 0; i < r.log.size(); ++i) {
                if (i != failed && r.log[i].what == recording_file_system::kind::write) {
                    expected = with_write(expected, r.log[i]);
                }
            }
            EXPECT_EQ(r.file, expected);
            EXPECT_TRUE(acceptable(c, r.file));
            const std::size_t reported = r.output.find(write_failed);
            ASSERT_NE(reported, std::string::npos);
            EXPECT_NE(r.output.find("The number of entries is", reported), std::string::npos);
        }
    }
    std::printf("injected write faults: %d\n", faults);
}

// A read under the lock that fails or comes up short: its zeros must never
// be written back as an entry or as the count.
TEST(failed_reads, under_the_lock_stop_the_update_before_any_write) {
    for (const command_case& c : commands()) {
        const int reads = run_in_memory(c).locked_reads;
        ASSERT_GE(reads, 1) << c.name;
        // The first read is the count's, which a file may end inside: only
        // the reads of slots after it are cut short.
        for (bool cut : {false, true}) {
            for (int n = cut ? 2 : 1; n <= reads; ++n) {
                SCOPED_TRACE(c.name + (cut ? " cut" : " failed") + " locked read " +
                             std::to_string(n));
                run_result r = run_in_memory(c, {.fail_locked_read_at = n, .cut_locked_read = cut});
                EXPECT_TRUE(std::none_of(r.log.begin(), r.log.end(), [](const auto& call) {
                    return call.what == recording_file_system::kind::write;
                }));
                EXPECT_EQ(r.file, c.before);
                const std::size_t reported = r.output.find(write_failed);
                ASSERT_NE(reported, std::string::npos) << r.output;
                EXPECT_NE(r.output.find("The number of entries is", reported), std::string::npos);
            }
        }
    }
}

// The real program, killed just before its Nth write to the data file, for
// every N until the command gets through.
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
// too, and the user can go on.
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
        EXPECT_EQ(r.status, 0);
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

// A failed creation is the profile's create_failure; nothing half made is
// taken for a data file.
TEST(failed_writes, creation_that_cannot_be_made_durable_fails) {
    const profile& prof = nametool::profile();
    // Failing call 1 is the lock: without it the file cannot be known to be
    // still the empty one made here, so it stays.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("failing call " + std::to_string(n));
        test::memory_file_system disk;
        recording_file_system files(disk);
        files.fail_at = n;
        test::scripted_console s("cx");
        EXPECT_EQ(run_program({prof, files, s.con()}), -1);
        EXPECT_EQ(s.output(),
                  "Cannot open data file.\n"
                  "Enter 'C' to create a new file or 'X' to exit\n"
                  "Cannot create data file.\n");
        EXPECT_EQ(disk.open_handles(), 0);
        // Nothing is left that the next start would take for a data file.
        EXPECT_EQ(disk.bytes(prof.data_file), n == 1 ? "" : "<missing>");
    }
}

// Another program made the file between the start-up check and C: this one
// never removes it, whatever fails.
class made_meanwhile : public test::forwarding_file_system {
public:
    made_meanwhile(test::memory_file_system& disk, std::string bytes)
        : forwarding_file_system(disk), disk_(disk), bytes_(std::move(bytes)) {}
    int open(const char* name, open_mode mode) override {
        if (mode == open_mode::create) disk_.put(name, bytes_);
        return forwarding_file_system::open(name, mode);
    }

private:
    test::memory_file_system& disk_;
    std::string bytes_;
};

TEST(failed_writes, creation_never_removes_a_file_it_did_not_make) {
    const profile& prof = nametool::profile();
    for (const std::string& there : {std::string(), std::string("\0", 1), data_file(0, "")}) {
        for (int n = 1; n <= 4; ++n) {
            SCOPED_TRACE("file of " + std::to_string(there.size()) + " bytes, failing call " +
                         std::to_string(n));
            test::memory_file_system disk;
            made_meanwhile other(disk, there);
            recording_file_system files(other);
            files.fail_at = n;
            test::scripted_console s("cx");
            run_program({prof, files, s.con()});
            EXPECT_NE(disk.bytes(prof.data_file), "<missing>");
        }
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
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.errors, "");
        const std::size_t reported = r.output.find(write_failed);
        ASSERT_NE(reported, std::string::npos) << r.output;
        EXPECT_NE(r.output.find("The number of entries is 2000", reported), std::string::npos);
        EXPECT_EQ(test::read_file(path), before);
    }
}

// A slot write that the system cuts in half; then the write of the rest
// fails, and the write of the old bytes after it once (they go back) or for
// good (the entry is torn: the program says so and ends).
TEST(failed_writes, old_bytes_go_back_once_and_a_torn_entry_ends_the_program) {
    for (const test::tool* t : {&test::abbr, &test::names}) {
        if (!test::loads_preloaded_libraries(t->path)) {
            GTEST_SKIP() << t->path << " is statically linked: the shim that fails its writes "
                         << "cannot be preloaded into it";
        }
    }
    struct shim_case {
        const char* name;
        std::string keys;
        int slot;        // the slot written
        int cut_at;      // the write cut in half; 0: none
        int fail_count;  // writes that fail from the second on; 0: all
        bool torn;
    };
    const shim_case cases[] = {
        {"edit_write_back_done", "e2\nNEW\rx", 2, 1, 1, false},
        {"edit_write_back_failed", "e2\nNEW\rx", 2, 1, 0, true},
        {"delete_write_back_done", "d1\nyx", 1, 1, 1, false},
        {"delete_write_back_failed", "d1\nyx", 1, 1, 0, true},
        // The slot moved whole; its count write fails.
        {"delete_count_failed_slot_back", "d1\nyx", 1, 0, 1, false},
        {"delete_count_failed_slot_not_back", "d1\nyx", 1, 0, 0, true},
        // Beyond the count: nothing to put back, and nothing that shows.
        {"add_failed", "aNEW\rx", 4, 1, 0, false},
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
            test::tool_result r = test::run_tool(t->path, dir.path(), c.keys, options);
            const std::size_t reported = r.output.find(write_failed);
            ASSERT_NE(reported, std::string::npos) << r.output;
            const std::string after = test::read_file(path);
            if (c.torn) {
                EXPECT_EQ(r.status, 1);
                // Nothing after the report: the program has ended.
                EXPECT_EQ(r.output.substr(reported), write_failed);
                EXPECT_EQ(r.errors, std::string(t->prof.program_name) + ": " + t->prof.data_file +
                                        " may hold a half-written entry\n");
                // The slot holds new bytes: the shim did cut or fail writes.
                EXPECT_NE(slot_of(after, t->prof, c.slot), slot_of(before, t->prof, c.slot));
            } else {
                EXPECT_EQ(r.status, 0);
                EXPECT_NE(r.output.find("The number of entries is 3", reported), std::string::npos);
                EXPECT_EQ(r.errors, "");
                EXPECT_EQ(live_view(after, w), live_view(before, w));
            }
        }
    }
}

}  // namespace
}  // namespace league
