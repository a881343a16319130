// SPDX-License-Identifier: MIT
// The start-up check on a name that stands for a file it cannot read: at a
// terminal it says so and ends, offering no file that exists; through a pipe
// the question stays, and C is refused without opening the name for writing.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/dialogue.h"
#include "tests/support/kept_errors.h"
#include "tests/support/named_cases.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_console.h"
#include "tests/support/test_file_systems.h"
#include "tests/support/test_profiles.h"

namespace league {
namespace {

using namespace test;

// Reading is refused, as for a file that may not be read or that another
// program holds; every open is counted by its mode.
class unreadable final : public forwarding_file_system {
public:
    using forwarding_file_system::forwarding_file_system;
    int open(const char* name, open_mode mode) override {
        ++opens[static_cast<int>(mode)];
        if (mode == open_mode::read && refuse_reading) {
            refused_ = true;
            return -1;
        }
        refused_ = false;
        return forwarding_file_system::open(name, mode);
    }
    int last_error() const override {
        return refused_ ? EACCES : forwarding_file_system::last_error();
    }
    bool refuse_reading = true;
    int opens[3] = {};

private:
    bool refused_ = false;
};

const std::string cannot_open = "Cannot open data file.\n";
const std::string ask = "Enter 'C' to create a new file or 'X' to exit\n";

struct taken_case : named_case {
    const profile& prof;
    bool file_there;
    bool at_terminal;
    const char* keys;
    int status;
    std::string output;
    int errors;  // lines on standard error
};

class taken_name : public ::testing::TestWithParam<taken_case> {};

TEST_P(taken_name, is_never_offered_as_missing) {
    const taken_case& c = GetParam();
    memory_file_system disk;
    const std::string before = data_file(1, slot("P", c.prof.slot_width));
    if (c.file_there) disk.put(c.prof.data_file, before);
    unreadable files(disk);
    files.refuse_reading = c.file_there;
    scripted_console s(c.keys);
    test::kept_errors errors;
    const terminal_window window(-1);
    EXPECT_EQ(run_program({c.prof, files, s.con(), c.at_terminal ? &window : nullptr, &errors}),
              c.status);
    EXPECT_EQ(s.output(), c.output);
    ASSERT_EQ(errors.lines.size(), static_cast<std::size_t>(c.errors));
    if (c.file_there) {
        // The refused creation, too, for the reason the file could not be read.
        for (const std::string& line : errors.lines) {
            EXPECT_EQ(line, std::string(c.prof.data_file) + ": Permission denied");
        }
        EXPECT_EQ(disk.bytes(c.prof.data_file), before);
        // Neither made nor opened for writing: nothing could touch it.
        EXPECT_EQ(files.opens[static_cast<int>(open_mode::create)], 0);
        EXPECT_EQ(files.opens[static_cast<int>(open_mode::update)], 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    start_up, taken_name,
    ::testing::Values(
        taken_case{"at_a_terminal_ends_at_once", wide_profile, true, true, "cx", -1, cannot_open,
                   1},
        taken_case{"at_a_terminal_reads_no_key", narrow_profile, true, true, "", -1, cannot_open,
                   1},
        taken_case{"through_a_pipe_asks_and_x_leaves", wide_profile, true, false, "x", -1,
                   cannot_open + ask, 1},
        taken_case{"through_a_pipe_c_is_a_refused_creation", wide_profile, true, false, "c", -1,
                   cannot_open + ask + wide_profile.create_failure.text, 2},
        taken_case{"through_a_pipe_c_waits_for_a_key_where_the_profile_does", narrow_profile, true,
                   false, "ck", -1, cannot_open + ask + narrow_profile.create_failure.text, 2},
        // A name that stands for nothing is asked about at a terminal too.
        taken_case{"missing_at_a_terminal_is_asked_about", wide_profile, false, true, "cx", 0,
                   cannot_open + ask +
                       "File opened and checked out good\nThe number of entries is 0\n" +
                       wide_profile.menu_text + "\n",
                   0}),
    case_name{});

}  // namespace
}  // namespace league
