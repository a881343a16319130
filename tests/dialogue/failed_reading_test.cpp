// SPDX-License-Identifier: MIT
// A reading of the entries that fails (List, the entry Edit is about to
// replace, Delete's search) is no empty file and no entry changed meanwhile:
// the dialogue says it cannot use the file, tells why, and ends with -1.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/dialogue.h"
#include "tests/support/kept_errors.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_console.h"
#include "tests/support/test_file_systems.h"
#include "tests/support/test_profiles.h"

namespace league {
namespace {

using namespace test;

// Every read past the count fails, as from a disk that has gone bad there.
class failing_slot_reads final : public forwarding_file_system {
public:
    using forwarding_file_system::forwarding_file_system;
    long read_at(int handle, char* data, std::size_t size, std::int64_t offset) override {
        if (offset < 2) return forwarding_file_system::read_at(handle, data, size, offset);
        ++failed;
        return -1;
    }
    int last_error() const override { return EIO; }
    int failed = 0;
};

TEST(failed_reading, of_the_entries_ends_the_dialogue_with_the_reason) {
    const profile& prof = narrow_profile;
    const std::string before = data_file(2, slot("P", 6) + slot("Q", 6));
    const std::string top = "The number of entries is 2\n" + std::string(prof.menu_text) + "\n";
    struct reading {
        const char* name;
        const char* keys;
        std::string shown;  // between the menu and the message
    };
    const reading readings[] = {
        {"list", "lx", ""},
        {"edit", "e1\nZ\rx", "Enter the number of the entry to change, 0 to quit\n\n"},
        {"delete", "dP\nyx",
         "\r\nType in a string of characters for the system to search the database for\r\n"},
    };
    for (const reading& r : readings) {
        SCOPED_TRACE(r.name);
        memory_file_system disk;
        disk.put(prof.data_file, before);
        failing_slot_reads files(disk);
        scripted_console s(r.keys);
        test::kept_errors errors;
        EXPECT_EQ(run_program({prof, files, s.con(), nullptr, &errors}), -1);
        EXPECT_GT(files.failed, 0);
        EXPECT_EQ(s.output(), "File opened and checked out good\n" + top + r.shown +
                                  "Cannot open data file.\n");
        EXPECT_EQ(errors.lines, std::vector<std::string>{"NARROW.DAT: Input/output error"});
        EXPECT_EQ(disk.bytes(prof.data_file), before);
    }
}

}  // namespace
}  // namespace league
