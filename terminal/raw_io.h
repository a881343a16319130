// SPDX-License-Identifier: MIT
// The one unit that meets a raw descriptor: reads, writes, waits for it to be
// ready, and tells whether it is a terminal and how large its window is.
// Standard input and output come as a parent hands them over, maybe
// non-blocking: a descriptor that is not ready yet is waited for, never
// taken for an end or an error.
#pragma once

#include <cstddef>
#include <string_view>

namespace league {

// The standard streams' descriptors, the same on every platform.
inline constexpr int standard_input = 0;
inline constexpr int standard_output = 1;
inline constexpr int standard_error = 2;

// Bytes read into data (at most size): at least one, 0 at the end of input,
// or -1 with errno. Waits through interruptions and a descriptor that is
// not ready.
long read_some(int fd, char* data, std::size_t size);

// All of bytes to fd, through interrupted and short writes and waits for a
// descriptor that is not ready. False, with errno (EIO when a write took
// nothing), when fd took less than all of it.
bool write_all(int fd, std::string_view bytes);

// True when input, an end or an error is waiting on fd within the time.
bool readable_within(int fd, int milliseconds);

bool is_terminal(int fd);

// A terminal window's size in character cells; 0 for what it does not tell
// (no terminal, or one that knows no size).
struct window_size {
    int rows = 0;
    int columns = 0;
};
window_size terminal_window_size(int fd);

}  // namespace league
