// SPDX-License-Identifier: MIT
// The lock beside flock that the Windows build's LockFileEx meets under wine
// and on a Samba share: a record lock of the open file description on the
// byte at 2^62, shared or exclusive as the flock is, that outlives the close
// of another descriptor on the file and keeps this build out while a
// Windows program holds the byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "data/native_file_system.h"
#include "tests/support/named_cases.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr off_t lock_byte = off_t{1} << 62;

struct flock byte_range(short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = lock_byte;
    range.l_len = 1;
    return range;
}

// What another open of the file is kept from on the byte: F_UNLCK when
// nothing, else the type of the lock in its way.
short record_lock_seen(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    struct flock range = byte_range(F_WRLCK);
    EXPECT_EQ(::fcntl(fd, F_OFD_GETLK, &range), 0);
    ::close(fd);
    return range.l_type;
}

// Whether another open of the file could take an exclusive flock now.
bool flock_free(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// A descriptor closed when it goes, also when an assertion ends the test.
struct descriptor {
    explicit descriptor(int opened) : fd(opened) {}
    ~descriptor() {
        if (fd >= 0) ::close(fd);
    }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    int fd;
};

class record_lock : public ::testing::Test {
protected:
    void SetUp() override { write_file(path, std::string("\0\0", 2)); }
    scratch_dir dir;
    const std::string path = dir.file("LEAGUE.DAT");
    native_file_system files;
};

TEST_F(record_lock, goes_with_each_flock_and_is_given_back_with_it) {
    for (const lock_kind kind : {lock_kind::shared, lock_kind::exclusive}) {
        SCOPED_TRACE(kind == lock_kind::shared ? "shared" : "exclusive");
        const int fd = files.open(path.c_str(), open_mode::update);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(files.lock(fd, kind, 0), lock_result::held);
        EXPECT_EQ(record_lock_seen(path), kind == lock_kind::shared ? F_RDLCK : F_WRLCK);
        EXPECT_FALSE(flock_free(path));
        files.unlock(fd);
        EXPECT_EQ(record_lock_seen(path), F_UNLCK);
        EXPECT_TRUE(flock_free(path));
        files.close(fd);
    }
}

// A process's record lock would go with the first close of any descriptor
// on the file, such as a reading's own handle beside the loop's.
TEST_F(record_lock, outlives_the_close_of_another_descriptor_on_the_file) {
    const int fd = files.open(path.c_str(), open_mode::update);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(files.lock(fd, lock_kind::exclusive, 0), lock_result::held);
    const int other = files.open(path.c_str(), open_mode::read);
    ASSERT_GE(other, 0);
    files.close(other);
    EXPECT_EQ(record_lock_seen(path), F_WRLCK);
    files.unlock(fd);
    files.close(fd);
}

// The holder of the byte as wine's server holds it for a Windows program: a
// process's record lock, or one of an open file description.
struct holder_case : named_case {
    int command;
    short held;
    lock_kind wanted;
    lock_result result;
};

class record_lock_held_elsewhere : public ::testing::TestWithParam<holder_case> {};

TEST_P(record_lock_held_elsewhere, keeps_this_build_out_as_its_kind_says) {
    const holder_case& c = GetParam();
    scratch_dir dir;
    const std::string path = dir.file("LEAGUE.DAT");
    write_file(path, std::string("\0\0", 2));
    const descriptor holder(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_GE(holder.fd, 0);
    struct flock range = byte_range(c.held);
    ASSERT_EQ(::fcntl(holder.fd, c.command, &range), 0);
    native_file_system files;
    const int fd = files.open(path.c_str(), open_mode::update);
    ASSERT_GE(fd, 0);
    const auto start = steady_clock::now();
    EXPECT_EQ(files.lock(fd, c.wanted, 300), c.result);
    if (c.result == lock_result::busy) {
        // The wait (its clock counts whole milliseconds), and the flock
        // taken meanwhile given back.
        EXPECT_GE(steady_clock::now() - start, milliseconds(250));
        EXPECT_TRUE(flock_free(path));
    } else {
        files.unlock(fd);
    }
    files.close(fd);
}

INSTANTIATE_TEST_SUITE_P(
    record_lock, record_lock_held_elsewhere,
    ::testing::Values(holder_case{"exclusive_keeps_out_a_reading", F_OFD_SETLK, F_WRLCK,
                                  lock_kind::shared, lock_result::busy},
                      holder_case{"exclusive_keeps_out_an_update", F_OFD_SETLK, F_WRLCK,
                                  lock_kind::exclusive, lock_result::busy},
                      holder_case{"shared_lets_a_reading_in", F_OFD_SETLK, F_RDLCK,
                                  lock_kind::shared, lock_result::held},
                      holder_case{"shared_keeps_out_an_update", F_OFD_SETLK, F_RDLCK,
                                  lock_kind::exclusive, lock_result::busy},
                      holder_case{"a_process_lock_keeps_out_an_update", F_SETLK, F_WRLCK,
                                  lock_kind::exclusive, lock_result::busy},
                      holder_case{"a_shared_process_lock_lets_a_reading_in", F_SETLK, F_RDLCK,
                                  lock_kind::shared, lock_result::held}),
    case_name{});

// The wait goes on while the other holds the byte, timed or for ever, and
// ends once it lets go.
TEST_F(record_lock, is_waited_for_until_the_holder_lets_go) {
    for (const int wait_ms : {wait_forever, 30000}) {
        SCOPED_TRACE(wait_ms);
        const int holder = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        struct flock range = byte_range(F_WRLCK);
        ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &range), 0);
        const int fd = files.open(path.c_str(), open_mode::update);
        ASSERT_GE(fd, 0);
        std::thread lets_go([holder] {
            std::this_thread::sleep_for(milliseconds(300));
            ::close(holder);
        });
        const auto start = steady_clock::now();
        EXPECT_EQ(files.lock(fd, lock_kind::exclusive, wait_ms), lock_result::held);
        EXPECT_GE(steady_clock::now() - start, milliseconds(250));
        lets_go.join();
        EXPECT_EQ(record_lock_seen(path), F_WRLCK);
        files.unlock(fd);
        files.close(fd);
    }
}

}  // namespace
}  // namespace league
