// SPDX-License-Identifier: MIT
// The data file is there but will not open for update, from the start or
// once another file has been put at its name: the command loop and Delete
// say so and fail, and the file stays as it is.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "data/native_file_system.h"
#include "dialogue/dialogue.h"
#include "tests/support/kept_errors.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_console.h"
#include "tests/support/test_file_systems.h"
#include "tests/support/test_profiles.h"

namespace league {
namespace {

using namespace test;

const std::string good = "File opened and checked out good\n";
const std::string missing = "Cannot open data file.\n";
const std::string pqr = data_file(3, slot("P", 6) + slot("Q", 6) + slot("R", 6));

// The real file system, except that the file never opens for update, with
// the reason given.
class read_only_files : public test::forwarding_file_system {
public:
    explicit read_only_files(int why) : forwarding_file_system(real_), why_(why) {}
    int open(const char* name, open_mode mode) override {
        refused_ = mode == open_mode::update;
        return refused_ ? -1 : forwarding_file_system::open(name, mode);
    }
    int last_error() const override {
        return refused_ ? why_ : forwarding_file_system::last_error();
    }

private:
    native_file_system real_;
    int why_;
    bool refused_ = false;
};

// Delete's own open: a file that is there but refuses it fails this update,
// and the run ends with 1; a name that leads nowhere ends the dialogue.
struct refusal {
    const char* name;
    int why;
    step delete_gives;
    const char* reason;
};

const refusal refusals[] = {
    {"permission", EACCES, step::update_failed, "Permission denied"},
    {"input_output", EIO, step::update_failed, "Input/output error"},
    {"gone", ENOENT, step::file_unusable, "No such file or directory"},
    {"no_regular_file", native_file_system::not_regular, step::file_unusable, "not a regular file"},
};

TEST(open_failure, command_loop_and_delete_report_and_fail) {
    for (const refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        test::scratch_dir dir;
        profile p = narrow_profile;
        const std::string path = dir.file(p.data_file);
        p.data_file = path.c_str();
        test::write_file(path, pqr);
        read_only_files files(c.why);
        {
            test::scripted_console s("x");
            EXPECT_EQ(run_program({p, files, s.con()}), -1);
            EXPECT_EQ(s.output(), good + missing);
        }
        {
            test::scripted_console s("P\ny");
            test::kept_errors errors;
            EXPECT_EQ(delete_team({p, files, s.con(), nullptr, &errors}), c.delete_gives);
            EXPECT_EQ(s.output(), "Cannot open data file. Check for file existance\n");
            EXPECT_EQ(errors.lines, std::vector<std::string>{path + ": " + c.reason});
        }
        EXPECT_EQ(test::read_file(path), pqr);
    }
}

// The file put at the name will not open for update (root can write any
// file, so this one is in memory): the instance ends as for no file.
class unwritable_replacement : public forwarding_file_system {
public:
    explicit unwritable_replacement(memory_file_system& disk)
        : forwarding_file_system(disk), disk_(disk) {}
    long read_at(int handle, char* data, std::size_t size, std::int64_t offset) override {
        if (!replaced_) {
            replaced_ = true;
            disk_.replace(narrow_profile.data_file, data_file(1, slot("NEW", 6)));
        }
        return forwarding_file_system::read_at(handle, data, size, offset);
    }
    int open(const char* name, open_mode mode) override {
        if (replaced_ && mode == open_mode::update) return -1;
        return forwarding_file_system::open(name, mode);
    }

private:
    memory_file_system& disk_;
    bool replaced_ = false;
};

TEST(file_replaced_underneath, by_a_file_that_will_not_open_for_update_ends_the_program) {
    memory_file_system disk;
    const std::string before = data_file(1, slot("OLD", 6));
    disk.put(narrow_profile.data_file, before);
    unwritable_replacement files(disk);
    scripted_console s("\rx");
    EXPECT_EQ(run_program({narrow_profile, files, s.con()}), -1);
    EXPECT_EQ(s.output(),
              good + "The number of entries is 1\n" + narrow_profile.menu_text + "\n" + missing);
    EXPECT_EQ(disk.bytes(narrow_profile.data_file), data_file(1, slot("NEW", 6)));
    EXPECT_EQ(disk.open_handles(), 0);
}

}  // namespace
}  // namespace league
