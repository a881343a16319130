// SPDX-License-Identifier: MIT
// The terminal behind standard input: its settings found at start-up, the
// mode for single keys and the mode for lines, bracketed paste with the mode
// for keys, and the promise that the settings found are given back on every
// way out, signals and a stop included; and whether the program was stopped
// and resumed while it waited for input. The
// operating system's side (termios, signal handlers) is in
// terminal_modes_posix.cpp; nothing of it shows here.
#pragma once

#include <memory>

namespace league {

class terminal_modes {
public:
    // Does nothing at all when fd is no terminal. utf8: the line mode's erase
    // takes back whole UTF-8 characters. paste_fd, when not -1: the terminal
    // (standard output) that is told to mark pastes while keys are read.
    explicit terminal_modes(int fd, bool utf8 = false, int paste_fd = -1);
    ~terminal_modes();
    terminal_modes(const terminal_modes&) = delete;
    terminal_modes& operator=(const terminal_modes&) = delete;

    bool is_terminal() const { return state_ != nullptr; }
    // Keys at once, no echo, Enter as 13; Ctrl-C and Ctrl-Z still work;
    // bracketed paste on, where asked for.
    void use_keys();
    // The terminal's own line editing and echo; bracketed paste off.
    void use_lines();
    // Waits until fd has input (or an end or error): true; false at once
    // when the program has been stopped and resumed since the last call.
    bool wait_for_input();
    // A stop and resume since the last call is no longer to be reported:
    // what the program shows next is new anyway.
    void forget_resume();
    // Throws away what was typed ahead and not yet read.
    void discard_typed_ahead();
    // The terminal's erase character, or -1 when it has none.
    int erase_char() const;

    // The settings and the handlers that give them back; only a terminal
    // has them.
    struct state;

private:
    std::unique_ptr<state> state_;
};

}  // namespace league
