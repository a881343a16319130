// Two instances of a program on one data file, each adding entries as fast as
// its pipe feeds it: the lock must keep every entry.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

constexpr int per_instance = 300;
constexpr int rounds = 3;

struct tally {
    int added = 0;
    int lost = 0;
};

// Every text is its instance's letter and a number, so each is distinct.
std::string text_of(int instance, int k) {
    char text[8];
    std::snprintf(text, sizeof text, "%c%03d", 'A' + instance, k);
    return text;
}

tally add_from_two_instances(bool without_lock) {
    tally t;
    for (int round = 0; round < rounds; ++round) {
        test::scratch_dir dir;
        const std::string path = dir.file("ZOL.DAT");
        test::write_file(path, std::string("\0\0", 2));
        test::tool_options options;
        options.preload = WRITE_SHIM_PATH;
        // A slow disk keeps each update long enough for the two to meet.
        options.environment = {"LEAGUE_SHIM_SYNC_DELAY_US=100"};
        if (without_lock) options.environment.push_back("LEAGUE_SHIM_NO_LOCK=1");
        std::string scripts[2];
        for (int k = 0; k < per_instance; ++k) {
            for (int i = 0; i < 2; ++i) scripts[i] += "a" + text_of(i, k) + "\r";
        }
        test::running_tool first(ABBRTOOL_PATH, dir.path(), options);
        test::running_tool second(ABBRTOOL_PATH, dir.path(), options);
        // Both wait at their first key until now.
        first.feed(scripts[0] + "x");
        second.feed(scripts[1] + "x");
        for (test::running_tool* tool : {&first, &second}) {
            test::tool_result r = tool->wait();
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.errors, "");
        }

        const std::string file = test::read_file(path);
        const int count =
            static_cast<unsigned char>(file[0]) | (static_cast<unsigned char>(file[1]) << 8);
        std::map<std::string, int> seen;
        for (int n = 0; n < count && 2 + (n + 1) * 6 <= static_cast<int>(file.size()); ++n) {
            ++seen[std::string(file.c_str() + 2 + n * 6)];
        }
        t.added += 2 * per_instance;
        for (int i = 0; i < 2; ++i) {
            for (int k = 0; k < per_instance; ++k) {
                const std::string text = text_of(i, k);
                auto it = seen.find(text);
                if (it == seen.end()) {
                    ++t.lost;
                } else if (!without_lock) {
                    EXPECT_EQ(it->second, 1) << text;
                }
            }
        }
        if (!without_lock) {
            EXPECT_EQ(count, 2 * per_instance);
        }
    }
    return t;
}

TEST(two_instances, lose_no_entry) {
    tally t = add_from_two_instances(false);
    std::printf("two instances: %d entries added, %d lost\n", t.added, t.lost);
    EXPECT_EQ(t.lost, 0);
}

// The same run with the lock made a no-op from outside: if this found no
// loss, the test above would prove nothing.
TEST(two_instances, lose_entries_without_the_lock) {
    tally t = add_from_two_instances(true);
    std::printf("two instances without the lock: %d entries added, %d lost\n", t.added, t.lost);
    EXPECT_GT(t.lost, 0);
}

}  // namespace
}  // namespace league
