// SPDX-License-Identifier: MIT
// The console on a pseudo-terminal in this process: the mode it puts the
// terminal in and gives back, the keys it makes of what a terminal sends,
// hang-up as end of input, and what it writes to a terminal screen.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "terminal/console.h"
#include "tests/support/pty_session.h"

namespace league {
namespace {

// A descriptor holding the given bytes, read from the start: no terminal.
int memory_file(const std::string& bytes) {
    int fd = ::memfd_create("console-input", MFD_CLOEXEC);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

TEST(console_at_a_terminal, reads_keys_in_key_mode_and_gives_the_settings_back_exactly) {
    test::pseudo_terminal pt;
    const std::string before = test::describe(pt.settings());
    ASSERT_EQ(test::mode_of(pt.settings()), "lines");
    {
        console con(pt.terminal_fd(), pt.terminal_fd());
        EXPECT_EQ(test::mode_of(pt.settings()), "keys");
        pt.type("k");
        EXPECT_EQ(con.read_key(), 'k');
        EXPECT_EQ(test::mode_of(pt.settings()), "keys");
    }
    EXPECT_EQ(test::describe(pt.settings()), before);
}

// An exception that nothing catches: through noexcept, std::terminate runs
// at once and nothing is unwound.
void uncaught(const std::function<void()>& f) noexcept {
    f();
}

// Ways out that skip the console's destructor: the settings must still be
// the ones found, and the key mode must have been in force before.
TEST(console_at_a_terminal_DeathTest, exit_and_uncaught_exception_give_the_settings_back) {
    test::pseudo_terminal pt;
    const std::string before = test::describe(pt.settings());
    const int fd = pt.terminal_fd();
    EXPECT_EXIT(
        {
            console con(fd, fd);
            std::exit(test::mode_of(pt.settings()) == "keys" ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(test::describe(pt.settings()), before);
    EXPECT_DEATH(
        {
            console con(fd, fd);
            uncaught([&] {
                if (test::mode_of(pt.settings()) == "keys") throw std::runtime_error("in key mode");
            });
        },
        "in key mode");
    EXPECT_EQ(test::describe(pt.settings()), before);
}

TEST(console_at_a_terminal, makes_keys_of_what_the_terminal_sends) {
    test::pseudo_terminal pt;
    console con(pt.terminal_fd(), pt.terminal_fd());
    pt.type("\x1b[A\x7f\b\x1bOPq\x1b[1;5");
    pt.type("C\r\n");
    for (int expected : {key_backspace, key_backspace, int{'q'}, key_enter, key_line_feed}) {
        EXPECT_EQ(con.read_key(), expected);
    }
    EXPECT_FALSE(con.ended());
}

TEST(console_at_a_terminal, lone_esc_is_the_esc_key_once_the_wait_is_over) {
    test::pseudo_terminal pt;
    console con(pt.terminal_fd(), pt.terminal_fd());
    pt.type("\x1b");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(con.read_key(), key_esc);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST(console_at_a_terminal, hang_up_is_end_of_input_for_keys_and_lines) {
    test::pseudo_terminal pt;
    console con(pt.terminal_fd(), pt.terminal_fd());
    pt.type("k");
    EXPECT_EQ(con.read_key(), 'k');
    pt.hang_up();
    EXPECT_EQ(con.read_key(), key_end);
    EXPECT_TRUE(con.ended());
    std::int16_t number = 5;
    EXPECT_EQ(con.read_number(number), read_status::ended);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(con.read_key_with_echo(), key_end);
}

// A line is the whole of it, blanks and all, an empty one too; what came
// behind it is gone with it, and keys follow.
TEST(console_at_a_terminal, reads_a_line_as_typed_and_drops_what_came_behind_it) {
    test::pseudo_terminal pt;
    console con(pt.terminal_fd(), pt.terminal_fd());
    std::string line = "old";
    pt.type("\n");
    EXPECT_EQ(con.read_line(line), read_status::ok);
    EXPECT_EQ(line, "");
    pt.type("  FC K\xc3\xb6ln \t\nyes\n");
    EXPECT_EQ(con.read_line(line), read_status::ok);
    EXPECT_EQ(line, "  FC K\xc3\xb6ln \t");
    EXPECT_EQ(test::mode_of(pt.settings()), "keys");
    pt.type("k");
    EXPECT_EQ(con.read_key(), 'k');
    // Past white space, empty lines wait for one that holds more, and what
    // follows them is kept.
    pt.type("\n \t\n");
    pt.type("  Lions \n");
    EXPECT_EQ(con.read_line(line, true), read_status::ok);
    EXPECT_EQ(line, "Lions ");
    pt.hang_up();
    EXPECT_EQ(con.read_line(line), read_status::ended);
}

TEST(console_at_a_terminal, screen_shows_control_bytes_in_caret_notation) {
    test::pseudo_terminal pt;
    int in = memory_file("\t\b\r\n\a\x1b\x7f\xe9");
    {
        console con(in, pt.terminal_fd());
        con.print_entry("\x1b[2J\x01\x7f\xe9|");
        con.print_entry("\x1b[H|");
        con.print("own\b\n");
        for (int i = 0; i < 8; ++i) con.read_key_with_echo();
    }
    const std::string expected =
        "^[[2J^A^?<E9>|^[[H|own\b\r\n"  // entries, then the program's own text
        "^I\b\r\r\n^G^[^?<E9>";         // echo: moves kept, the rest (a bell too) shown
    EXPECT_TRUE(pt.wait_for(expected, 5000));
    EXPECT_EQ(pt.screen(), expected);
    ::close(in);
}

TEST(console_at_a_utf8_terminal, cut_off_character_gives_its_bytes_once_the_wait_is_over) {
    test::pseudo_terminal pt;
    console con(pt.terminal_fd(), pt.terminal_fd(), charset::utf8);
    pt.type("\xe6\x9d");
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(con.read_key(), 0xe6);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(con.read_key(), 0x9d);
    pt.type("\xc3\xb6");
    EXPECT_EQ(con.read_key(), character_key_base + 0xf6);
}

TEST(console_at_a_utf8_terminal, shows_texts_and_pads_them_by_their_columns) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) {
        GTEST_SKIP()
            << "the locale C.UTF-8 is not installed here (Debian package locales, then localedef)";
    }
    test::pseudo_terminal pt;
    int in = memory_file("\xc3\xb6\x9b");
    {
        console con(in, pt.terminal_fd(), charset::utf8);
        con.print_entry("K\xc3\xb6ln \xc2\x9b\x94\x1b|");
        // List pads a text by the columns it takes, not by its bytes.
        EXPECT_EQ(con.shown_size("K\xc3\xb6ln \xc2\x9b\x94\x1b"), 19U);
        EXPECT_EQ(con.shown_size("\xe6\x9d\xb1"), 2U);
        EXPECT_EQ(con.shown_size("e\xcc\x81"), 1U);
        con.print("\n");
        for (int i = 0; i < 3; ++i) con.read_key_with_echo();
    }
    static_cast<void>(std::setlocale(LC_CTYPE, "C"));
    const std::string expected =
        "K\xc3\xb6ln <C2><9B><94>^[|\r\n"
        "<C3><B6><9B>";  // keys through no terminal are single bytes, echoed one by one
    EXPECT_TRUE(pt.wait_for(expected, 5000));
    EXPECT_EQ(pt.screen(), expected);
    ::close(in);
}

TEST(console_at_a_terminal, output_elsewhere_is_written_as_it_is) {
    test::pseudo_terminal pt;
    int out = memory_file("");
    {
        console con(pt.terminal_fd(), out);
        con.print_entry("\x1b[2J\x7f");
        pt.type("\t");
        EXPECT_EQ(con.read_key_with_echo(), '\t');
    }
    char written[16] = {};
    EXPECT_EQ(::pread(out, written, sizeof written, 0), 6);
    EXPECT_STREQ(written, "\x1b[2J\x7f\t");
    ::close(out);
}

}  // namespace
}  // namespace league
