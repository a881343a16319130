// SPDX-License-Identifier: MIT
// What the POSIX file system opens: another user's symbolic link in a shared
// folder is refused whatever the kernel's own protection, and a name that is
// no regular file is never opened as a device, not even through a link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "data/native_file_system.h"
#include "tests/support/named_cases.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

constexpr uid_t other_user = 65534;

// A data file beside a folder of the given mode that holds a link to it, and
// the caller's own link, in the caller's folder, to that link.
struct planted_link {
    explicit planted_link(mode_t folder_mode, uid_t folder_owner, uid_t link_owner)
        : folder(dir.file("drop")),
          target(dir.file("target.dat")),
          link(folder + "/LEAGUE.DAT"),
          own_link(dir.file("LEAGUE.DAT")) {
        write_file(target, data_file(0, ""));
        ok = ::mkdir(folder.c_str(), 0700) == 0 && ::chmod(folder.c_str(), folder_mode) == 0 &&
             ::symlink(target.c_str(), link.c_str()) == 0 &&
             ::symlink("drop/LEAGUE.DAT", own_link.c_str()) == 0 &&
             ::lchown(link.c_str(), link_owner, link_owner) == 0 &&
             ::chown(folder.c_str(), folder_owner, folder_owner) == 0;
    }
    scratch_dir dir;
    std::string folder;
    std::string target;
    std::string link;
    std::string own_link;
    bool ok = false;
};

struct link_case : test::named_case {
    mode_t folder_mode;
    bool folder_is_others;  // else the caller's
    bool link_is_others;
    bool followed;
    bool through_own_link;  // opened by a link of the caller's that leads to it
};

class shared_folder_link : public testing::TestWithParam<link_case> {};

TEST_P(shared_folder_link, is_followed_only_as_the_rule_allows) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user here";
    const link_case& c = GetParam();
    planted_link planted(c.folder_mode, c.folder_is_others ? other_user : 0,
                         c.link_is_others ? other_user : 0);
    ASSERT_TRUE(planted.ok) << std::strerror(errno);
    for (const open_mode mode : {open_mode::read, open_mode::update}) {
        native_file_system files;
        const std::string& name = c.through_own_link ? planted.own_link : planted.link;
        const int fd = files.open(name.c_str(), mode);
        if (c.followed) {
            ASSERT_GE(fd, 0) << files.reason(files.last_error());
            file_identity held;
            file_identity target;
            ASSERT_TRUE(files.identify(fd, held));
            ASSERT_TRUE(files.identify(planted.target.c_str(), target));
            EXPECT_TRUE(held.same_file(target));
            files.close(fd);
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(files.last_error(), native_file_system::shared_link);
            EXPECT_EQ(files.reason(files.last_error()),
                      "a symbolic link in a shared folder, owned by another user; not followed");
            EXPECT_FALSE(files.leads_nowhere(files.last_error()));
        }
    }
    // Making the file never goes through the link, whoever owns it.
    native_file_system files;
    EXPECT_EQ(files.open(planted.link.c_str(), open_mode::create), -1);
    EXPECT_EQ(files.last_error(), EEXIST);
    EXPECT_EQ(files.open(planted.own_link.c_str(), open_mode::create), -1);
    EXPECT_EQ(files.last_error(), EEXIST);
    EXPECT_EQ(read_file(planted.target), data_file(0, ""));
}

INSTANTIATE_TEST_SUITE_P(
    links, shared_folder_link,
    testing::Values(
        link_case{"others_link_in_a_sticky_shared_folder", 01777, false, true, false, false},
        link_case{"own_link_in_a_sticky_shared_folder", 01777, false, false, true, false},
        link_case{"folder_owners_link_in_a_sticky_shared_folder", 01777, true, true, true, false},
        link_case{"others_link_in_a_shared_folder_not_sticky", 0777, false, true, true, false},
        link_case{"others_link_in_a_sticky_folder_not_shared", 01775, false, true, true, false},
        link_case{"others_link_behind_own_link", 01777, false, true, false, true},
        link_case{"own_link_behind_own_link", 01777, false, false, true, true},
        link_case{"folder_owners_link_behind_own_link", 01777, true, true, true, true},
        link_case{"others_link_not_sticky_behind_own_link", 0777, false, true, true, true}),
    test::case_name{});

struct not_a_file_case : test::named_case {
    // Makes the thing at path; false when it cannot be made here.
    bool (*make)(const std::string& path);
};

bool make_fifo(const std::string& path) {
    return ::mkfifo(path.c_str(), 0666) == 0;
}
bool link_to_null(const std::string& path) {
    return ::symlink("/dev/null", path.c_str()) == 0;
}
// To the folder it is in: qemu's -L would take "/" for its own root.
bool link_to_folder(const std::string& path) {
    return ::symlink(path.substr(0, path.rfind('/')).c_str(), path.c_str()) == 0;
}
bool link_to_fifo(const std::string& path) {
    const std::string fifo = path + ".fifo";
    return ::mkfifo(fifo.c_str(), 0666) == 0 && ::symlink(fifo.c_str(), path.c_str()) == 0;
}

class not_a_regular_file : public testing::TestWithParam<not_a_file_case> {};

// A FIFO opened for reading without O_NONBLOCK would wait for a writer for
// ever: the test would hang.
TEST_P(not_a_regular_file, is_refused_without_waiting) {
    scratch_dir dir;
    const std::string path = dir.file("LEAGUE.DAT");
    const not_a_file_case& c = GetParam();
    ASSERT_TRUE(c.make(path)) << std::strerror(errno);
    for (const open_mode mode : {open_mode::read, open_mode::update}) {
        native_file_system files;
        EXPECT_EQ(files.open(path.c_str(), mode), -1);
        EXPECT_EQ(files.last_error(), native_file_system::not_regular);
        EXPECT_TRUE(files.leads_nowhere(files.last_error()));
    }
}

INSTANTIATE_TEST_SUITE_P(things, not_a_regular_file,
                         testing::Values(not_a_file_case{"fifo", make_fifo},
                                         not_a_file_case{"link_to_a_fifo", link_to_fifo},
                                         not_a_file_case{"link_to_a_char_device", link_to_null},
                                         not_a_file_case{"link_to_a_folder", link_to_folder}),
                         test::case_name{});

// A session leader without a terminal that opens one without O_NOCTTY makes
// it its controlling terminal: the child tells whether it has one after.
TEST(terminal_at_the_name, does_not_become_the_controlling_terminal) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) GTEST_SKIP() << "no pseudo-terminal here: " << std::strerror(errno);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);
    scratch_dir dir;
    const std::string link = dir.file("LEAGUE.DAT");
    ASSERT_EQ(::symlink(slave.c_str(), link.c_str()), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setsid() < 0) ::_exit(3);
        native_file_system files;
        const int fd = files.open(link.c_str(), open_mode::update);
        const bool refused = fd < 0 && files.last_error() == native_file_system::not_regular;
        // ENXIO: this process has no controlling terminal.
        const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY);
        ::_exit(!refused ? 2 : tty >= 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "the terminal was not refused as no regular file";
    EXPECT_NE(WEXITSTATUS(status), 1) << "the terminal became the controlling terminal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(opened_file, blocks_as_any_file_does) {
    scratch_dir dir;
    const std::string path = dir.file("LEAGUE.DAT");
    write_file(path, data_file(0, ""));
    native_file_system files;
    for (const open_mode mode : {open_mode::read, open_mode::update}) {
        const int fd = files.open(path.c_str(), mode);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        files.close(fd);
    }
}

}  // namespace
}  // namespace league
