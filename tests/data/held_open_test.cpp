// SPDX-License-Identifier: MIT
// A file that another program holds open, sharing it with no one (as an
// editor or a scanner may on Windows), is waited for as the lock is: by a
// command within its wait, by the dialogue for as long as it takes with its
// waiting line after the first wait; any other refusal at once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "data/entry_file.h"
#include "tests/support/named_cases.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_file_systems.h"
#include "tests/support/test_profiles.h"

namespace league {
namespace {

using namespace test;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr int held_code = 32;
constexpr int other_code = 5;

// Every open is refused as held by another program until held_for has
// passed since the first one, or for the first refusals opens; then
// refused with other_code for refused_otherwise more.
class held_elsewhere final : public forwarding_file_system {
public:
    using forwarding_file_system::forwarding_file_system;
    int open(const char* name, open_mode mode) override {
        ++opens;
        if (opens == 1) first = steady_clock::now();
        const bool held =
            opens <= refusals || (held_for.count() > 0 && steady_clock::now() - first < held_for);
        if (held || refused_otherwise > 0) {
            if (!held) --refused_otherwise;
            code_ = held ? held_code : other_code;
            return -1;
        }
        code_ = 0;
        return forwarding_file_system::open(name, mode);
    }
    int last_error() const override { return code_; }
    bool held_open(int code) const override { return code == held_code; }
    int opens = 0;
    int refusals = 0;
    milliseconds held_for{0};
    int refused_otherwise = 0;
    steady_clock::time_point first;

private:
    int code_ = 0;
};

struct counting_waiter final : lock_waiter {
    void waiting() override { ++waits; }
    void done_waiting() override { ++ends; }
    int waits = 0;
    int ends = 0;
};

struct held_case : named_case {
    int first_ms;
    bool with_waiter;
    int refusals;
    int held_for_ms;
    int refused_otherwise;
    bool opens;
    int waits;        // times the waiter was told
    int at_least_ms;  // the wait before the open's result
    int error;        // what the failure tells, when it failed
};

class held_open_file : public ::testing::TestWithParam<held_case> {};

TEST_P(held_open_file, is_waited_for_as_the_lock_is) {
    const held_case& c = GetParam();
    const profile& prof = narrow_profile;
    for (const open_mode mode : {open_mode::read, open_mode::update}) {
        SCOPED_TRACE(mode == open_mode::read ? "reading" : "update");
        memory_file_system disk;
        disk.put(prof.data_file, data_file(0, ""));
        held_elsewhere files(disk);
        files.refusals = c.refusals;
        files.held_for = milliseconds(c.held_for_ms);
        files.refused_otherwise = c.refused_otherwise;
        counting_waiter waiter;
        entry_file fp(files, prof, {c.first_ms, c.with_waiter ? &waiter : nullptr});
        const auto start = steady_clock::now();
        const bool opened = mode == open_mode::read ? fp.open_for_reading() : fp.open_for_update();
        const auto took = steady_clock::now() - start;
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(waiter.waits, c.waits);
        EXPECT_EQ(waiter.ends, c.waits);
        EXPECT_GE(took, milliseconds(c.at_least_ms));
        if (!opened) {
            EXPECT_EQ(fp.error(), c.error);
            // Held or refused, the name stands for a file: never one to make.
            EXPECT_FALSE(fp.name_gone());
        }
        if (c.refused_otherwise > 0) {
            EXPECT_EQ(files.opens, c.refusals + 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    opening, held_open_file,
    ::testing::Values(
        // A command: --wait, then it gives up.
        held_case{"a_command_gives_up_after_its_wait", 300, false, 1 << 30, 0, 0, false, 0, 250,
                  held_code},
        held_case{"a_command_opens_once_let_go", 30000, false, 3, 0, 0, true, 0, 0, 0},
        held_case{"with_no_wait_a_command_gives_up_at_once", 0, false, 1 << 30, 0, 0, false, 0, 0,
                  held_code},
        // The dialogue: the first wait quiet, then the waiting line for as
        // long as it takes.
        held_case{"the_dialogue_says_it_waits_and_waits_on", 50, true, 0, 400, 0, true, 1, 350, 0},
        held_case{"the_dialogue_says_nothing_of_a_short_hold", 30000, true, 2, 0, 0, true, 0, 0, 0},
        // Any other refusal is told at once, also after a wait.
        held_case{"another_refusal_is_not_waited_for", 30000, true, 0, 0, 1, false, 0, 0,
                  other_code},
        held_case{"another_refusal_after_a_hold_ends_the_wait", 30000, false, 2, 0, 1, false, 0, 0,
                  other_code}),
    case_name{});

}  // namespace
}  // namespace league
