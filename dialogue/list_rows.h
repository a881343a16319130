// SPDX-License-Identifier: MIT
// What the two ways of printing List share: the layout of its rows; and
// List at a terminal. Internal to the
// dialogue.
#pragma once

#include <cstddef>

#include "data/entry_number.h"
#include "data/profile.h"
#include "dialogue/dialogue.h"
#include "terminal/console.h"
#include "terminal/terminal_window.h"

namespace league {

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
