// SPDX-License-Identifier: MIT
// What the two ways of printing List share: the layout of its rows; and
// List at a terminal. Internal to the
// dialogue.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "data/byte_finder.h"
#include "data/entry_number.h"
#include "data/profile.h"
#include "dialogue/dialogue.h"
#include "terminal/console.h"
#include "terminal/terminal_window.h"

namespace league {

// What List knows of its layout: each entry is "%2i ", then its text in the
// field, then two blanks; a line ends after every per_line entries.
struct list_layout {
    // With widest_scanned_slot bytes to read past the last.
    const char* slots;
    std::size_t entries;
    std::size_t slot_width;
    int per_line;
    const list_format_parts& field;
};

// A slot's text length: up to its NUL, or the whole slot without one. Reads
// widest_scanned_slot bytes from the slot, which List's slots have.
class text_length {
public:
    explicit text_length(std::size_t slot_width)
        : width_(static_cast<int>(slot_width)), end_(std::uint64_t{1} << slot_width) {}
    std::size_t of(const char* slot) const {
        return static_cast<std::size_t>(std::countr_zero(nul_.in(slot, width_) | end_));
    }

private:
    byte_finder nul_{'\0'};
    int width_;
    std::uint64_t end_;
};

// At a terminal the console shows each text, and tells its columns. With a
// window, a row ends early rather than wrap, and List waits after each
// screenful. Apart from the pipe's loop, so that this one does not weigh on
// the code made for that.
void list_shown(const context& ctx, const list_layout& l);

}  // namespace league
