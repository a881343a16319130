// SPDX-License-Identifier: MIT
// The terminal behind standard input: its settings found at start-up, the
// mode for single keys and the mode for lines, and the promise that the
// settings found are given back on every way out, signals included.
#pragma once

#include <signal.h>
#include <termios.h>

#include <exception>

namespace league {

class terminal {
public:
    // Does nothing at all when fd is no terminal. utf8: the line mode's erase
    // takes back whole UTF-8 characters.
    explicit terminal(int fd, bool utf8 = false);
    ~terminal();
    terminal(const terminal&) = delete;
    terminal& operator=(const terminal&) = delete;

    bool is_terminal() const { return fd_ >= 0; }
    // Keys at once, no echo, Enter as 13; Ctrl-C and Ctrl-Z still work.
    void use_keys();
    // The terminal's own line editing and echo.
    void use_lines();
    // The terminal's erase character, or -1 when it has none.
    int erase_char() const;

    // For the signal and exit handlers only.
    void give_back_now();
    void put_back_mode_in_force();
    std::terminate_handler previous_terminate() const { return previous_terminate_; }

private:
    enum mode : int { original, keys, lines };
    void apply(mode m);

    int fd_ = -1;
    termios modes_[3] = {};
    volatile sig_atomic_t in_force_ = original;
    bool owns_handlers_ = false;
    struct sigaction previous_actions_[7] = {};
    std::terminate_handler previous_terminate_ = nullptr;
};

}  // namespace league
