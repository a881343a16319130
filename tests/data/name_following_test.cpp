// SPDX-License-Identifier: MIT
// A handle open for update follows its name when another file is put there,
// a few times and no more.
#include <gtest/gtest.h>

#include <string>

#include "data/entry_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_file_systems.h"
#include "tests/support/test_profiles.h"

namespace league {
namespace {

using namespace test;

// The name is given to a new file every time it is looked at: the instance
// gives up after a few tries instead of chasing it for ever.
class restless_name : public forwarding_file_system {
public:
    restless_name(memory_file_system& disk, int changes)
        : forwarding_file_system(disk), disk_(disk), changes_(changes) {}
    bool identify(const char* name, file_identity& id) override {
        if (armed && changes_ > 0) {
            --changes_;
            disk_.replace(name, data_file(1, slot("NEW", 6)));
        }
        return forwarding_file_system::identify(name, id);
    }
    bool armed = false;

private:
    memory_file_system& disk_;
    int changes_;
};

TEST(file_replaced_underneath, is_followed_a_few_times_and_no_more) {
    struct restless_case {
        int changes;
        bool followed;
    };
    for (const restless_case& c : {restless_case{1, true}, restless_case{3, true},
                                   restless_case{4, false}, restless_case{100, false}}) {
        SCOPED_TRACE(c.changes);
        memory_file_system disk;
        disk.put(narrow_profile.data_file, data_file(1, slot("OLD", 6)));
        restless_name files(disk, c.changes);
        entry_file fp(files, narrow_profile);
        ASSERT_TRUE(fp.open_for_update());
        files.armed = true;
        EXPECT_EQ(fp.follow_name(false), c.followed);
        if (c.followed) {
            char text[6];
            fp.read_slots(1, 1, text);
            EXPECT_EQ(std::string(text, 6), slot("NEW", 6));
        }
        fp.close();
        EXPECT_EQ(disk.open_handles(), 0);
    }
}

}  // namespace
}  // namespace league
