// SPDX-License-Identifier: MIT
// Two instances of a program on one data file, each adding entries as fast as
// its pipe feeds it: the lock must keep every entry.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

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
    std::string number = std::to_string(k);
    if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
    return static_cast<char>('A' + instance) + number;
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
        // Without the lock the journal's records would mix too, and say so.
        if (without_lock) {
            options.environment.insert(options.environment.end(),
                                       {"LEAGUE_SHIM_NO_LOCK=1", "LEAGUE_UNDO=off"});
        }
        std::string scripts[2];
        for (int k = 0; k < per_instance; ++k) {
            // Appended piece by piece: GCC 12 at -O3 sees a false overlap
            // (-Wrestrict) in "a" + text + "\r".
            for (int i = 0; i < 2; ++i) scripts[i].append("a").append(text_of(i, k)).append("\r");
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
            ++seen[std::string(file.c_str() + 2 + static_cast<std::ptrdiff_t>(n) * 6)];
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
    if (!test::loads_preloaded_libraries(ABBRTOOL_PATH)) {
        GTEST_SKIP() << ABBRTOOL_PATH << " is statically linked: the shim that slows its syncs "
                     << "down, which makes the two instances meet, cannot be preloaded into it";
    }
    tally t = add_from_two_instances(false);
    std::printf("two instances: %d entries added, %d lost\n", t.added, t.lost);
    EXPECT_EQ(t.lost, 0);
}

// The same run with the lock made a no-op from outside: if this found no
// loss, the test above would prove nothing.
TEST(two_instances, lose_entries_without_the_lock) {
    if (!test::loads_preloaded_libraries(ABBRTOOL_PATH)) {
        GTEST_SKIP() << ABBRTOOL_PATH << " is statically linked: the shim that takes the lock "
                     << "away cannot be preloaded into it";
    }
    tally t = add_from_two_instances(true);
    std::printf("two instances without the lock: %d entries added, %d lost\n", t.added, t.lost);
    EXPECT_GT(t.lost, 0);
}

// 'T' when the process has stopped; '?' when it cannot be told.
char process_state(pid_t pid) {
    const std::string stat = test::read_file("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? '?' : stat[end + 2];
}

// Ctrl-Z (SIGTSTP) that arrives while an update holds the lock: the program
// stops only once it has let go of the lock, so the other one never waits for
// a stopped program.
TEST(two_instances, a_stop_waits_until_the_lock_is_given_back) {
    if (!test::loads_preloaded_libraries(ABBRTOOL_PATH)) {
        GTEST_SKIP() << ABBRTOOL_PATH << " is statically linked: the shim that slows its "
                     << "writes down cannot be preloaded into it";
    }
    test::scratch_dir dir;
    const std::string path = dir.file("ZOL.DAT");
    test::write_file(path, std::string("\0\0", 2));
    test::tool_options options;
    options.preload = WRITE_SHIM_PATH;
    // Each of the update's two syncs takes this long, under the lock.
    options.environment = {"LEAGUE_SHIM_SYNC_DELAY_US=400000"};
    options.own_process_group = true;
    test::running_tool tool(ABBRTOOL_PATH, dir.path(), options);
    tool.feed("aNEW\rx");
    // Well inside the update: the start and the dialogue take a few
    // milliseconds, the update 800.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(::kill(tool.pid(), SIGTSTP), 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (process_state(tool.pid()) != 'T' && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(process_state(tool.pid()), 'T') << "the program did not stop";
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "stopped with the lock held";
    // And it stopped after the update, not before.
    EXPECT_EQ(test::read_file(path), test::data_file(1, test::slot("NEW", 6)));
    ::close(fd);
    ASSERT_EQ(::kill(tool.pid(), SIGCONT), 0);
    test::tool_result r = tool.wait();
    EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace league
