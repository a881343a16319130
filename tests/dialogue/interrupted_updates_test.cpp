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
#include "tests/support/scripted_console.h"
#include "tests/support/test_file_systems.h"
#include "tests/support/test_profiles.h"
#include "tests/support/update_cases.h"

namespace league {
namespace {

using test::acceptable;
using test::command_case;
using test::recording_file_system;
using test::slot_of;

const std::string write_failed = "Cannot write data file.\n";

std::vector<command_case> commands() {
    return test::update_cases(test::narrow_profile, test::wide_profile);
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

}  // namespace
}  // namespace league
