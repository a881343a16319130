// SPDX-License-Identifier: MIT
// A pseudo-terminal for tests: the terminal a program gets, and our end of it
// (the keyboard to type on and the screen to read); and a built program run
// on one as a person would run it in a terminal window.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace league::test {

class pseudo_terminal {
public:
    // In line mode with echo, as a shell leaves it, but with an unusual kill
    // key, speed and a flag or two, so that "given back exactly" shows.
    // iutf8: whether the line editing knows UTF-8 from the start.
    explicit pseudo_terminal(bool iutf8 = true);
    ~pseudo_terminal();
    pseudo_terminal(const pseudo_terminal&) = delete;
    pseudo_terminal& operator=(const pseudo_terminal&) = delete;

    int terminal_fd() const { return terminal_; }
    termios settings() const;

    void type(std::string_view keys);
    // Reads the screen until text shows after what earlier waits found, or
    // until watch_fd (if any) becomes readable. False on timeout.
    bool wait_for(std::string_view text, int timeout_ms = 5000, int watch_fd = -1);
    // Everything shown so far, and how far the waits have read it.
    const std::string& screen() const { return screen_; }
    std::size_t seen() const { return seen_; }
    // Closes our end: for the program the terminal has hung up.
    void hang_up();

private:
    int screen_fd_ = -1;
    int terminal_ = -1;
    std::string screen_;
    std::size_t seen_ = 0;
};

// The settings that matter, as text, so that a difference reads plainly.
std::string describe(const termios& t);
// "keys" or "lines" when the settings are the programs' mode of that name
// (Ctrl-C and the terminal's line ends still working), else describe(t).
std::string mode_of(const termios& t);

// The screen without the program's own switches of bracketed paste, which
// it sends whenever it starts or stops reading keys.
std::string without_paste_switches(std::string screen);

struct session_options {
    bool ignore_hang_up = false;
    // Run as a shell runs a job: in a process group of its own, in front,
    // under a small shell that can see it stop and resume it (Ctrl-Z, fg).
    bool as_job = false;
    // The program's LANG; when null, none. The program starts without the
    // builder's locale and code page either way.
    const char* lang = nullptr;
    // The terminal's line editing takes back bytes, not UTF-8 characters,
    // until the program says otherwise.
    bool without_iutf8 = false;
    // Given to the program after its name.
    std::vector<std::string> arguments = {};
    // NAME=VALUE settings added to its environment.
    std::vector<std::string> environment = {};
    // Standard error on the terminal too, as a shell leaves it; else errors()
    // reads it from a file.
    bool errors_on_terminal = false;
};

class pty_session {
public:
    // Starts program in directory, standard input and output on the terminal
    // (its controlling terminal), standard error into a file unless told.
    pty_session(const std::string& program, const std::string& directory,
                const session_options& options = {});
    ~pty_session();
    pty_session(const pty_session&) = delete;
    pty_session& operator=(const pty_session&) = delete;

    pseudo_terminal& tty() { return tty_; }
    // The terminal's settings before the program was started.
    const termios& settings_at_start() const { return at_start_; }
    void send_signal(int sig);
    // Exit status, or 128 + signal; -1 when it has not ended in time.
    int wait_end(int timeout_ms = 5000);
    // As a job only: true once the program has stopped; then fg.
    bool wait_stopped(int timeout_ms = 5000);
    void resume();
    std::string errors() const;

private:
    pseudo_terminal tty_;
    termios at_start_ = tty_.settings();
    scratch_dir io_;
    pid_t pid_ = -1;
    int pid_fd_ = -1;
    int status_ = -1;
    int shell_says_ = -1;  // the shell's reports: a byte each time the job stops
    int tell_shell_ = -1;  // our word to it: fg
};

}  // namespace league::test
