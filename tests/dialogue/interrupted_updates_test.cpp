// SPDX-License-Identifier: MIT
// An update cut short by a crash, a failed write or a failed read: the data
// file is always the old one, the new one, or (for Delete) the old count with
// the removed slot already holding the last entry; the user is told, and the
// menu comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data/slot_layout.h"
#include "dialogue/dialogue.h"
#include "tests/support/kept_errors.h"
#include "tests/support/scripted_console.h"
#include "tests/support/test_file_systems.h"
#include "tests/support/test_profiles.h"
#include "tests/support/update_cases.h"

namespace league {
namespace {

using test::acceptable;
using test::command_case;
using test::live_view;
using test::recording_file_system;
using test::slot_of;

const std::string write_failed = "Cannot write data file.\n";

std::vector<command_case> commands() {
    return test::update_cases(test::narrow_profile, test::wide_profile);
}

struct run_result {
    std::string output;
    std::string file;
    std::vector<recording_file_system::call> log;
    int locked_reads = 0;
    int locked_looks = 0;
    std::vector<std::string> errors;
    int status = 0;
};

// What the recording file system does wrong in a run.
struct faults {
    int fail_at = 0;
    bool omit_middle_sync = false;
    int fail_locked_read_at = 0;
    bool cut_locked_read = false;
    int fail_locked_look_at = 0;
};

run_result run_in_memory(const command_case& c, const faults& f = {}) {
    test::memory_file_system disk;
    disk.put(c.prof.data_file, c.before);
    recording_file_system files(disk);
    files.fail_at = f.fail_at;
    files.omit_middle_sync = f.omit_middle_sync;
    files.fail_locked_read_at = f.fail_locked_read_at;
    files.cut_locked_read = f.cut_locked_read;
    files.fail_locked_look_at = f.fail_locked_look_at;
    test::scripted_console s(c.keys);
    test::kept_errors errors;
    const int status = run_program({c.prof, files, s.con(), nullptr, &errors});
    return {s.output(),
            disk.bytes(c.prof.data_file),
            files.log,
            files.locked_reads,
            files.locked_looks,
            errors.lines,
            status};
}

// What the user is told of an update that failed: the change was made when
// the file shows it, and not made when it shows the old entries.
void expect_told(const command_case& c, const run_result& r) {
    const int w = c.prof.slot_width;
    const bool made = live_view(r.file, w) == live_view(c.after, w);
    EXPECT_TRUE(made || live_view(r.file, w) == live_view(c.before, w)) << "neither old nor new";
    const std::string file = std::string(c.prof.data_file) + ": ";
    const std::string told =
        made ? "the change was made but may not be on disk: " : "the change was not made: ";
    EXPECT_EQ(r.errors, std::vector<std::string>{file + told + "Input/output error"});
    EXPECT_EQ(r.status, 1);
    const std::size_t reported = r.output.find(write_failed);
    ASSERT_NE(reported, std::string::npos) << r.output;
    EXPECT_NE(r.output.find("The number of entries is", reported), std::string::npos);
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
    recording_file_system::for_each_crash_state(r.log, c.before, "", [&](const std::string& state) {
        ++tally.states;
        if (!acceptable(c, state)) ++tally.violations;
    });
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
    return call.what != recording_file_system::kind::unlock &&
           call.what != recording_file_system::kind::read_lock;
}

// The Nth write, sync or lock of the command fails: the command stops there,
// or, once a Delete has moved the last entry, writes the new count still;
// the user is told, the reason goes to standard error, and the menu comes
// back. The file never shows an entry twice.
TEST(failed_writes, stop_the_command_and_are_reported) {
    using kind = recording_file_system::kind;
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
            const recording_file_system::call& failure = r.log[failed];
            const auto width = static_cast<std::size_t>(c.prof.slot_width);
            std::vector<recording_file_system::call> then(
                r.log.begin() + static_cast<std::ptrdiff_t>(failed) + 1, r.log.end());
            std::erase_if(then, [](const auto& call) { return call.what == kind::unlock; });
            auto is = [&](std::size_t i, kind what, std::int64_t offset, const std::string& bytes) {
                ASSERT_GT(then.size(), i);
                EXPECT_EQ(then[i].what, what) << i;
                if (what != kind::write) return;
                EXPECT_EQ(then[i].offset, offset) << i;
                EXPECT_EQ(then[i].bytes, bytes) << i;
            };
            std::size_t expected_calls = 0;
            const bool over_live = c.name.find("append") == std::string::npos;
            const std::int64_t slot_k =
                c.removed != 0 ? slot_offset(c.removed, c.prof.slot_width) : failure.offset;
            if (failure.what == kind::write && failure.offset != 0 && over_live) {
                // A slot write over a live entry: the old bytes go back once,
                // one sync.
                is(0, kind::write, failure.offset,
                   c.before.substr(static_cast<std::size_t>(failure.offset), width));
                is(1, kind::sync, 0, "");
                expected_calls = 2;
            } else if (failure.what == kind::write && failure.offset == 0 && c.removed != 0) {
                // Delete's count: the slot goes back, one sync.
                is(0, kind::write, slot_k, slot_of(c.before, c.prof, c.removed));
                is(1, kind::sync, 0, "");
                expected_calls = 2;
            } else if (failure.what == kind::sync && c.removed != 0 && failed > 0 &&
                       r.log[failed - 1].offset != 0) {
                // Delete's slot is in: the count follows, whatever the sync said.
                is(0, kind::write, 0, c.after.substr(0, 2));
                is(1, kind::sync, 0, "");
                expected_calls = 2;
            }
            EXPECT_EQ(then.size(), expected_calls) << "tried more after the failure";
            std::string expected = c.before;
            for (std::size_t i = 0; i < r.log.size(); ++i) {
                if (i != failed && r.log[i].what == kind::write) {
                    expected = recording_file_system::with_write(expected, r.log[i]);
                }
            }
            EXPECT_EQ(r.file, expected);
            expect_told(c, r);
        }
    }
    std::printf("injected write faults: %d\n", faults);
}

// A read or a look-up of the file under the lock that fails, or a read that
// comes up short: its zeros must never be written back as an entry or as the
// count, and the update stops aloud.
TEST(failed_reads, under_the_lock_stop_the_update_before_any_write) {
    for (const command_case& c : commands()) {
        const run_result clean = run_in_memory(c);
        ASSERT_GE(clean.locked_reads, 1) << c.name;
        ASSERT_GE(clean.locked_looks, 2) << c.name;  // the handle's file and the name's
        struct fault {
            const char* what;
            int count;
            void (*set)(faults& f, int n);
        };
        const fault kinds[] = {
            {"failed read", clean.locked_reads,
             [](faults& f, int n) { f.fail_locked_read_at = n; }},
            // The first read is the count's, which a file may end inside:
            // only the reads of slots after it are cut short.
            {"cut read", clean.locked_reads,
             [](faults& f, int n) {
                 f.fail_locked_read_at = n + 1;
                 f.cut_locked_read = true;
             }},
            {"failed look-up", clean.locked_looks,
             [](faults& f, int n) { f.fail_locked_look_at = n; }},
        };
        for (const fault& k : kinds) {
            const bool cut = std::string(k.what) == "cut read";
            for (int n = 1; n <= k.count - (cut ? 1 : 0); ++n) {
                SCOPED_TRACE(c.name + " " + k.what + " " + std::to_string(n));
                faults f;
                k.set(f, n);
                run_result r = run_in_memory(c, f);
                EXPECT_TRUE(std::none_of(r.log.begin(), r.log.end(), [](const auto& call) {
                    return call.what == recording_file_system::kind::write;
                }));
                EXPECT_EQ(r.file, c.before);
                EXPECT_EQ(r.status, 1);
                ASSERT_EQ(r.errors.size(), 1U);
                const std::string not_made =
                    std::string(c.prof.data_file) + ": the change was not made: ";
                EXPECT_EQ(r.errors[0].substr(0, not_made.size()), not_made);
                const std::size_t reported = r.output.find(write_failed);
                ASSERT_NE(reported, std::string::npos) << r.output;
                EXPECT_NE(r.output.find("The number of entries is", reported), std::string::npos);
            }
        }
    }
}

}  // namespace
}  // namespace league
