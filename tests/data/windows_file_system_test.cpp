// SPDX-License-Identifier: MIT
// The Windows file system under the entry file: bytes that a text mode would
// turn (LF, CR, Ctrl-Z) go to the disk and back as they are, a file is known
// by its index on its volume, the lock binds other handles while leaving the
// data readable, and failures are worded as Windows words them.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "data/entry_file.h"
#include "data/native_file_system.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_profiles.h"

namespace league {
namespace {

using test::data_file;
using test::read_file;
using test::slot;
using test::write_file;

class windows_file_system_test : public ::testing::Test {
protected:
    profile in_scratch(const profile& base) {
        profile p = base;
        path_ = dir_.file(base.data_file);
        p.data_file = path_.c_str();
        return p;
    }

    test::scratch_dir dir_;
    std::string path_;
    native_file_system files_;
};

// Counts and texts whose bytes a text mode would change: 10 is LF, 13 CR,
// 26 Ctrl-Z.
struct round_trip_case {
    const char* name;
    int entries;
    std::string text;
};

class round_trip_test : public windows_file_system_test,
                        public ::testing::WithParamInterface<round_trip_case> {};

TEST_P(round_trip_test, writes_and_reads_back_every_byte) {
    const round_trip_case& c = GetParam();
    profile p = in_scratch(test::narrow_profile);
    entry_file fp(files_, p);
    ASSERT_TRUE(fp.create_empty());
    ASSERT_TRUE(fp.open_for_update());
    std::string slots;
    for (int i = 0; i < c.entries; ++i) {
        const std::string s = slot(c.text, 6);
        ASSERT_EQ(fp.append(s.c_str()), update_result::done) << "entry " << i + 1;
        slots += s;
    }
    EXPECT_EQ(read_file(path_), data_file(c.entries, slots));
    EXPECT_EQ(fp.read_count(), c.entries);
    std::vector<char> back(slots.size());
    fp.read_slots(1, c.entries, back.data());
    EXPECT_EQ(std::string(back.begin(), back.end()), slots);
}

INSTANTIATE_TEST_SUITE_P(bytes, round_trip_test,
                         ::testing::Values(round_trip_case{"count_10", 10, "TEN"},
                                           round_trip_case{"count_13", 13, "CR"},
                                           round_trip_case{"count_26", 26, "EOF"},
                                           round_trip_case{"text_lf", 2, std::string("A\nB")},
                                           round_trip_case{"text_cr_lf", 2, std::string("A\r\nB")},
                                           round_trip_case{"text_ctrl_z", 2,
                                                           std::string("\x1a"
                                                                       "Z\x1a")}),
                         [](const auto& named) { return std::string(named.param.name); });

TEST_F(windows_file_system_test, creates_in_an_empty_folder_and_never_over_a_file) {
    profile p = in_scratch(test::narrow_profile);
    entry_file fp(files_, p);
    ASSERT_TRUE(fp.create_empty());
    EXPECT_EQ(read_file(path_), std::string("\0\0", 2));
    // Nothing else is left in the folder.
    int names = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
        static_cast<void>(entry);
        ++names;
    }
    EXPECT_EQ(names, 1);
    EXPECT_LT(files_.open(path_.c_str(), open_mode::create), 0);
    EXPECT_EQ(files_.last_error(), ERROR_FILE_EXISTS);
}

TEST_F(windows_file_system_test, opens_only_a_disk_file) {
    path_ = dir_.file("D.DAT");
    EXPECT_LT(files_.open(path_.c_str(), open_mode::read), 0);
    EXPECT_EQ(files_.last_error(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(errno, ENOENT);
}

// What is no disk file fails as the POSIX file system fails for its like:
// a device is no regular file (errno left to the caller, as there), and
// can be made no file either; a folder is no regular file to read, and a
// folder to write or make; a name too long is too long, not missing.
struct refused_name_case {
    const char* label;
    const char* name;  // as given, when file is ""
    std::string file;  // in the scratch folder
    open_mode mode;
    int error;
    int errno_after;  // errno is 0 before the call
    const char* reason;
};

class refused_name_test : public windows_file_system_test,
                          public ::testing::WithParamInterface<refused_name_case> {};

TEST_P(refused_name_test, fails_as_a_posix_system_fails_for_its_like) {
    const refused_name_case& c = GetParam();
    std::filesystem::create_directory(dir_.file("FOLDER"));
    const std::string name = c.file.empty() ? std::string(c.name) : dir_.file(c.file);
    errno = 0;
    EXPECT_LT(files_.open(name.c_str(), c.mode), 0);
    EXPECT_EQ(files_.last_error(), c.error);
    EXPECT_EQ(errno, c.errno_after);
    if (c.reason != nullptr) {
        EXPECT_EQ(files_.reason(files_.last_error()), c.reason);
    }
}

INSTANTIATE_TEST_SUITE_P(
    names, refused_name_test,
    ::testing::Values(
        refused_name_case{"nul_read", "NUL", "", open_mode::read, native_file_system::not_regular,
                          0, "not a regular file"},
        refused_name_case{"nul_update", "NUL", "", open_mode::update,
                          native_file_system::not_regular, 0, "not a regular file"},
        refused_name_case{"com1", "COM1", "", open_mode::read, native_file_system::not_regular, 0,
                          nullptr},
        refused_name_case{"nul_with_an_extension", "nul.dat", "", open_mode::read,
                          native_file_system::not_regular, 0, nullptr},
        // Opens with neither access given both: a device all the same.
        refused_name_case{"con", "CON", "", open_mode::update, native_file_system::not_regular, 0,
                          nullptr},
        // A device is no file to a creation either, not one that exists.
        refused_name_case{"nul_create", "NUL", "", open_mode::create,
                          native_file_system::not_regular, 0, "not a regular file"},
        refused_name_case{"com1_create", "COM1", "", open_mode::create,
                          native_file_system::not_regular, 0, "not a regular file"},
        refused_name_case{"folder_read", "", "FOLDER", open_mode::read,
                          native_file_system::not_regular, 0, "not a regular file"},
        refused_name_case{"folder_update", "", "FOLDER", open_mode::update,
                          native_file_system::is_folder, EISDIR, "not a regular file"},
        refused_name_case{"folder_create", "", "FOLDER", open_mode::create,
                          native_file_system::is_folder, EISDIR, "not a regular file"},
        refused_name_case{"name_too_long", "", std::string(300, 'L'), open_mode::read,
                          ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG, nullptr},
        refused_name_case{"part_too_long", "", "FOLDER\\" + std::string(256, 'L'),
                          open_mode::create, ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG, nullptr}),
    [](const auto& named) { return std::string(named.param.label); });

TEST_F(windows_file_system_test, knows_a_file_after_rename_and_delete) {
    write_file(path_ = dir_.file("A.DAT"), data_file(0, ""));
    const int h = files_.open(path_.c_str(), open_mode::update);
    ASSERT_GE(h, 0);
    file_identity held;
    file_identity named;
    ASSERT_TRUE(files_.identify(h, held));
    ASSERT_TRUE(files_.identify(path_.c_str(), named));
    EXPECT_TRUE(held.same_file(named));
    EXPECT_EQ(held.links, 1U);
    EXPECT_EQ(held.size, 2);

    const std::string moved = dir_.file("B.DAT");
    std::filesystem::rename(path_, moved);
    write_file(path_, data_file(0, ""));
    ASSERT_TRUE(files_.identify(path_.c_str(), named));
    EXPECT_FALSE(held.same_file(named));
    EXPECT_FALSE(files_.remove_if_same(path_.c_str(), h));
    EXPECT_EQ(read_file(path_), data_file(0, ""));
    ASSERT_TRUE(files_.identify(moved.c_str(), named));
    EXPECT_TRUE(held.same_file(named));

    // Removed while open here: the handle still stands for its file, and
    // once it is closed the name is gone. (Windows keeps a file removed
    // while open pending until then, as wine does, or removes the name at
    // once, by the system's version.)
    EXPECT_TRUE(files_.remove_if_same(moved.c_str(), h));
    file_identity after;
    ASSERT_TRUE(files_.identify(h, after));
    EXPECT_TRUE(after.same_file(held));
    files_.close(h);
    EXPECT_FALSE(files_.identify(moved.c_str(), named));
}

struct lock_case {
    const char* name;
    lock_kind first;
    lock_kind second;
    lock_result expected;
};

class lock_test : public windows_file_system_test,
                  public ::testing::WithParamInterface<lock_case> {};

TEST_P(lock_test, binds_another_handle_and_leaves_the_data_readable) {
    const lock_case& c = GetParam();
    write_file(path_ = dir_.file("L.DAT"), data_file(1, slot("KEPT", 6)));
    const int a = files_.open(path_.c_str(), open_mode::update);
    const int b = files_.open(path_.c_str(), open_mode::update);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_EQ(files_.lock(a, c.first, 0), lock_result::held);
    const ULONGLONG start = ::GetTickCount64();
    EXPECT_EQ(files_.lock(b, c.second, 40), c.expected);
    if (c.expected == lock_result::busy) {
        EXPECT_GE(::GetTickCount64() - start, 30U);
    }
    // Another program's List reads on while an update holds the lock.
    // (wine holds no reader to a lock; Windows would fail a read of locked
    // data.)
    char bytes[8] = {};
    EXPECT_EQ(files_.read_at(b, bytes, sizeof bytes, 0), 8);
    EXPECT_EQ(std::string(bytes, 6), std::string("\x01\0KEPT", 6));
    if (c.expected == lock_result::held) files_.unlock(b);
    files_.unlock(a);
    EXPECT_EQ(files_.lock(b, lock_kind::exclusive, 0), lock_result::held);
    files_.unlock(b);
    files_.close(a);
    files_.close(b);
}

INSTANTIATE_TEST_SUITE_P(kinds, lock_test,
                         ::testing::Values(lock_case{"exclusive_then_exclusive",
                                                     lock_kind::exclusive, lock_kind::exclusive,
                                                     lock_result::busy},
                                           lock_case{"exclusive_then_shared", lock_kind::exclusive,
                                                     lock_kind::shared, lock_result::busy},
                                           lock_case{"shared_then_exclusive", lock_kind::shared,
                                                     lock_kind::exclusive, lock_result::busy},
                                           lock_case{"shared_then_shared", lock_kind::shared,
                                                     lock_kind::shared, lock_result::held}),
                         [](const auto& named) { return std::string(named.param.name); });

// When the console's Ctrl-C reached the handlers: 0 until then.
std::atomic<ULONGLONG> ctrl_c_seen_at{0};

BOOL WINAPI note_ctrl_c(DWORD) {
    ctrl_c_seen_at = ::GetTickCount64();
    return TRUE;  // handled: the test goes on
}

bool ctrl_c_seen_within(DWORD ms) {
    for (DWORD waited = 0; ctrl_c_seen_at == 0 && waited < ms; waited += 10) ::Sleep(10);
    return ctrl_c_seen_at != 0;
}

// Only where there is a console to send Ctrl-C: tests/windows/run runs it at
// wine's, in tmux; ctest, with no console, leaves it out.
// Another program's handle whose share mode leaves this open out, as an
// editor's or a scanner's may: the open is refused as held, a wait that
// ends, worded as such; one that shares reading lets a reading in.
struct held_case {
    const char* name;
    DWORD share;
    open_mode mode;
    bool opens;
};

class held_open_test : public windows_file_system_test,
                       public ::testing::WithParamInterface<held_case> {};

TEST_P(held_open_test, refuses_what_the_holder_does_not_share) {
    const held_case& c = GetParam();
    profile p = in_scratch(test::narrow_profile);
    write_file(path_, data_file(0, ""));
    const std::wstring wide = std::filesystem::path(path_).wstring();
    HANDLE holder = ::CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, c.share, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const int fd = files_.open(path_.c_str(), c.mode);
    EXPECT_EQ(fd >= 0, c.opens);
    if (fd >= 0) {
        files_.close(fd);
    } else {
        EXPECT_TRUE(files_.held_open(files_.last_error()));
        EXPECT_EQ(files_.reason(files_.last_error()), "in use by another program");
        EXPECT_FALSE(files_.leads_nowhere(files_.last_error()));
    }
    // A command gives up after its wait, saying why.
    entry_file fp(files_, p, {200, nullptr});
    const bool opened = c.mode == open_mode::read ? fp.open_for_reading() : fp.open_for_update();
    EXPECT_EQ(opened, c.opens);
    if (!opened) {
        EXPECT_EQ(fp.reason(), "in use by another program");
    }
    fp.close();
    ::CloseHandle(holder);
    // Let go, the file opens.
    const int after = files_.open(path_.c_str(), c.mode);
    EXPECT_GE(after, 0);
    files_.close(after);
    EXPECT_EQ(read_file(path_), data_file(0, ""));
}

INSTANTIATE_TEST_SUITE_P(sharing, held_open_test,
                         ::testing::Values(held_case{"shared_with_nobody_keeps_out_a_reading", 0,
                                                     open_mode::read, false},
                                           held_case{"shared_with_nobody_keeps_out_an_update", 0,
                                                     open_mode::update, false},
                                           held_case{"shared_for_reading_lets_a_reading_in",
                                                     FILE_SHARE_READ, open_mode::read, true},
                                           held_case{"shared_for_reading_keeps_out_an_update",
                                                     FILE_SHARE_READ, open_mode::update, false}),
                         [](const auto& named) { return std::string(named.param.name); });

TEST_F(windows_file_system_test, at_a_console_ctrl_c_waits_for_the_end_of_an_update) {
    DWORD mode = 0;
    if (::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) == 0) {
        GTEST_SKIP() << "no console to send Ctrl-C to";
    }
    // Registered before the lock, so called after the file system's own.
    ASSERT_NE(::SetConsoleCtrlHandler(note_ctrl_c, TRUE), 0);
    ASSERT_NE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0), 0);
    EXPECT_TRUE(ctrl_c_seen_within(2000)) << "no update: Ctrl-C comes at once";

    write_file(path_ = dir_.file("C.DAT"), data_file(0, ""));
    const int h = files_.open(path_.c_str(), open_mode::update);
    ASSERT_GE(h, 0);
    ASSERT_EQ(files_.lock(h, lock_kind::exclusive, 0), lock_result::held);
    ctrl_c_seen_at = 0;
    ASSERT_NE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0), 0);
    EXPECT_FALSE(ctrl_c_seen_within(300)) << "Ctrl-C came in the middle of the update";
    const ULONGLONG unlocked_at = ::GetTickCount64();
    files_.unlock(h);
    EXPECT_TRUE(ctrl_c_seen_within(2000)) << "Ctrl-C was lost";
    EXPECT_GE(ctrl_c_seen_at.load(), unlocked_at);
    files_.close(h);
    ::SetConsoleCtrlHandler(note_ctrl_c, FALSE);
}

TEST_F(windows_file_system_test, words_a_failure_on_one_line_as_strerror_does) {
    for (const DWORD code : {ERROR_ACCESS_DENIED, ERROR_FILENAME_EXCED_RANGE, ERROR_BROKEN_PIPE}) {
        const std::string words = files_.reason(static_cast<int>(code));
        ASSERT_FALSE(words.empty()) << code;
        EXPECT_EQ(words.find_first_of("\r\n"), std::string::npos) << code;
        EXPECT_EQ(words.find("  "), std::string::npos) << code;
        EXPECT_NE(words.back(), '.') << code;
        EXPECT_NE(words.back(), ' ') << code;
        EXPECT_NE(words.front(), ' ') << code;
    }
    // The system's words, not a number standing in for them.
    EXPECT_EQ(files_.reason(ERROR_FILE_NOT_FOUND).find("error "), std::string::npos);
}

}  // namespace
}  // namespace league
