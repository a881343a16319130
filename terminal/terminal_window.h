// SPDX-License-Identifier: MIT
// The window of the terminal that the dialogue runs at, when standard input
// and standard output are both terminals: its size, asked afresh each time,
// so that a window resized meanwhile is followed.
#pragma once

#include "terminal/raw_io.h"

namespace league {

class terminal_window {
public:
    // fd: a descriptor on the terminal.
    explicit terminal_window(int fd) : fd_(fd) {}
    window_size size() const { return terminal_window_size(fd_); }

private:
    int fd_;
};

}  // namespace league
