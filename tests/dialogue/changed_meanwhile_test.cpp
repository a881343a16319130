// SPDX-License-Identifier: MIT
// Another instance changes the data file while the user types: every update
// works on the file as it is under the lock, never on what was read before.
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

// Another instance changes the file while the user types; it is done by the
// time this one gets the lock for the update.
class other_instance : public test::forwarding_file_system {
public:
    other_instance(test::memory_file_system& disk, std::string meanwhile)
        : forwarding_file_system(disk), disk_(disk), meanwhile_(std::move(meanwhile)) {}
    // Only an exclusive lock triggers the change, since that is the one taken for an update. Reads
    // under a shared lock still see the earlier contents, as the user did.
    lock_result lock(int handle, lock_kind kind, int wait_ms) override {
        if (kind == lock_kind::exclusive && !meanwhile_.empty()) {
            disk_.put(test::narrow_profile.data_file, meanwhile_);
            // Emptied so that the change happens once; a later update would otherwise have its
            // result overwritten. An empty string from the start means no change at all.
            meanwhile_.clear();
        }
        return forwarding_file_system::lock(handle, kind, wait_ms);
    }

private:
    test::memory_file_system& disk_;
    std::string meanwhile_;
};

// One run of the program: before is the file at start-up, keys is the whole typed session,
// meanwhile replaces the file at the first exclusive lock, and after is compared byte for byte,
// stale slots included.
struct meanwhile_case {
    const char* name;
    std::string before;
    std::string keys;
    std::string meanwhile;
    std::string told;  // what the user is told after the command's dialogue
    std::string after;
};

TEST(changed_meanwhile, updates_use_the_file_as_it_is_under_the_lock) {
    using test::data_file;
    using test::slot;
    const std::string p = slot("P", 6), q = slot("Q", 6), r = slot("R", 6), z = slot("Z", 6);
    // 10923 entries is the capacity at width 6, so the case that starts with 10922 has room for
    // one more until the other instance takes it.
    const std::string full = data_file(10923, std::string(std::size_t{10923} * 6, 'x'));
    // Stale slots matter here. In the removed case slot 2 still holds Q, yet count 1 rules the
    // edit out. In the moved delete, R now lives in slot 1 and is not searched for again. In the
    // last case P is still in slot 1, so the last entry of the new count 2, R, replaces it and the
    // count becomes 1.
    const meanwhile_case cases[] = {
        {"add_goes_after_entries_added_meanwhile", data_file(1, p), "aZ\rx", data_file(2, p + q),
         "\n", data_file(3, p + q + z)},
        {"add_to_a_file_filled_meanwhile",
         data_file(10922, std::string(std::size_t{10922} * 6, 'x')), "aZ\rx", full,
         "\nCannot add an entry, the data file is full\n", full},
        {"edit_of_an_entry_removed_meanwhile", data_file(2, p + q), "e2\nZ\rx", data_file(1, p + q),
         "\nCannot edit an uninitilized entry, must add it first\n", data_file(1, p + q)},
        {"edit_of_an_entry_changed_meanwhile", data_file(2, p + q), "e2\nZ\rx", data_file(2, p + r),
         "\nThe entry was changed meanwhile and was not replaced\n", data_file(2, p + r)},
        {"edit_of_an_entry_moved_meanwhile", data_file(3, p + q + r), "e1\nZ\rx",
         data_file(2, r + q + r), "\nThe entry was changed meanwhile and was not replaced\n",
         data_file(2, r + q + r)},
        {"delete_of_an_entry_changed_meanwhile", data_file(2, p + q), "dP\nykx",
         data_file(2, r + q), "y\nYour entry wasn't found\n", data_file(2, r + q)},
        {"delete_of_an_entry_moved_meanwhile", data_file(3, p + q + r), "dR\nykx",
         data_file(2, r + q + r), "y\nYour entry wasn't found\n", data_file(2, r + q + r)},
        {"delete_of_an_entry_still_there", data_file(3, p + q + r), "dP\nyx",
         data_file(2, p + r + r), "y\n", data_file(1, r + r + r)},
    };
    for (const meanwhile_case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new disk for each case, so no case sees the file another one left.
        test::memory_file_system disk;
        disk.put(test::narrow_profile.data_file, c.before);
        other_instance files(disk, c.meanwhile);
        test::scripted_console s(c.keys);
        EXPECT_EQ(run_program({test::narrow_profile, files, s.con()}), 0);
        const std::string out = s.output();
        // Joined to the start of the count line, so the message must come directly before it with
        // nothing in between.
        const std::string tail = c.told + "The number of entries is ";
        EXPECT_NE(out.find(tail), std::string::npos) << out;
        EXPECT_EQ(disk.bytes(test::narrow_profile.data_file), c.after);
    }
}

}  // namespace
}  // namespace league
