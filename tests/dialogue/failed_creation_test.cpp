// SPDX-License-Identifier: MIT
// C at the start-up check when the new data file cannot be made durable: the
// user is told so, and nothing is left that the next start would take for a
// data file, nor is a file removed that another program made.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "dialogue/dialogue.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_console.h"
#include "tests/support/test_file_systems.h"
#include "tests/support/test_profiles.h"

namespace league {
namespace {

using test::data_file;
using test::recording_file_system;

// A failed creation is the profile's create_failure; nothing half made is
// taken for a data file.
TEST(failed_writes, creation_that_cannot_be_made_durable_fails) {
    const profile& prof = test::wide_profile;
    // Failing call 1 is the lock: without it the file cannot be known to be
    // still the empty one made here, so it stays.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("failing call " + std::to_string(n));
        test::memory_file_system disk;
        recording_file_system files(disk);
        files.fail_at = n;
        test::scripted_console s("cx");
        EXPECT_EQ(run_program({prof, files, s.con()}), -1);
        EXPECT_EQ(s.output(), std::string("Cannot open data file.\n"
                                          "Enter 'C' to create a new file or 'X' to exit\n") +
                                  prof.create_failure.text);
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
    const profile& prof = test::wide_profile;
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

}  // namespace
}  // namespace league
