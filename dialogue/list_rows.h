// SPDX-License-Identifier: MIT
// What the two ways of printing List share: the entry numbers counted in
// place and the layout of its rows; and List at a terminal. Internal to the
// dialogue.
#pragma once

#include <cstddef>

#include "data/profile.h"
#include "dialogue/dialogue.h"
#include "terminal/console.h"
#include "terminal/terminal_window.h"

namespace league {

// Entry numbers counted up in decimal in place, blanks in front and one
// after, so that List divides nothing per entry. digits() ends at the middle
// of the buffer: eight bytes read from its start cover the number and its
// blank and never run past the buffer.
class entry_number {
public:
    void next() {
        char* d = text_ + half - 1;
        while (*d == '9') *d-- = '0';
        if (*d == ' ') {
            *d = '1';
            ++digits_;
            size_ = digits_ > 2 ? digits_ : 2;
        } else {
            ++*d;
        }
    }
    // Right-aligned in two columns at least.
    std::size_t size() const { return size_; }
    const char* digits() const { return text_ + half - size_; }
    static constexpr std::size_t half = 8;  // more digits than any 16-bit count has

private:
    char text_[2 * half] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::size_t digits_ = 0;
    std::size_t size_ = 2;
};

// What List knows of its layout: each entry is "%2i ", then its text in the
// field, then two blanks; a line ends after every per_line entries.
struct list_layout {
    const char* slots;
    std::size_t entries;
    std::size_t slot_width;
    int per_line;
    const list_format_parts& field;
};

// At a terminal the console shows each text, and tells its columns. With a
// window, a row ends early rather than wrap, and List waits after each
// screenful. Apart from the pipe's loop, so that this one does not weigh on
// the code made for that.
void list_shown(const context& ctx, const list_layout& l);

}  // namespace league
