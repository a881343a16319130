// SPDX-License-Identifier: MIT
// Standard error's lines: at a terminal as a typed text is shown, so that no
// byte of an argument or file name reaches it as a control; through a pipe
// as they are.
#include "programs/diagnostics.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/support/pty_session.h"

namespace league {
namespace {

// ESC, BEL, a C1 control (U+009B, CSI), a byte that starts no UTF-8
// character and an e acute, in a file name.
constexpr std::string_view hostile = "x\x1b]0;T\a\xc2\x9b\xff\xc3\xa9.DAT: gone";

// Runs the line through diagnostics in a child of its own, under LC_ALL, so
// that the locale it sets stays out of this process.
void tell_in_child(int fd, const char* locale) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("LC_ALL", locale, 1);
        diagnostics errors("tool", fd);
        errors.tell(hostile);
        errors.hint_at_help();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(diagnostics, at_a_terminal_show_controls_in_caret_notation_and_no_character_as_hex) {
    test::pseudo_terminal tty;
    tell_in_child(tty.terminal_fd(), "C.UTF-8");
    const std::string line = "tool: x^[]0;T^G<C2><9B><FF>\xc3\xa9.DAT: gone\r\n";
    const std::string hint = "Try 'tool --help' for more information.\r\n";
    ASSERT_TRUE(tty.wait_for(line + hint, 5000)) << tty.screen();
    EXPECT_EQ(tty.screen(), line + hint);
}

TEST(diagnostics, at_a_single_byte_terminal_show_every_high_byte_as_hex) {
    test::pseudo_terminal tty;
    tell_in_child(tty.terminal_fd(), "C");
    const std::string line = "tool: x^[]0;T^G<C2><9B><FF><C3><A9>.DAT: gone\r\n";
    ASSERT_TRUE(tty.wait_for(line, 5000)) << tty.screen();
    EXPECT_EQ(tty.screen().substr(0, line.size()), line);
}

TEST(diagnostics, through_a_pipe_write_the_bytes_as_they_are) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    tell_in_child(pipe_fds[1], "C.UTF-8");
    ::close(pipe_fds[1]);
    std::string got;
    char buffer[256];
    for (long n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    EXPECT_EQ(got, "tool: " + std::string(hostile) + "\nTry 'tool --help' for more information.\n");
}

}  // namespace
}  // namespace league
