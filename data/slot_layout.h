// SPDX-License-Identifier: MIT
// The slot layout of a data file: a little-endian 16-bit count at byte 0,
// then fixed-width slots, each an entry's text up to its first NUL.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "data/profile.h"

namespace league {

// The widest slot of any program, for fixed slot buffers.
inline constexpr int max_slot_width = 20;

// A slot is found by its distance from byte 2, and that distance must fit in
// 16 bits unsigned.
inline constexpr long max_slot_distance = 65535;

// Entries a data file can hold: 10,923 at width 6, 3,277 at width 20.
constexpr int capacity(const profile& prof) {
    return static_cast<int>(max_slot_distance / prof.slot_width) + 1;
}

constexpr int field_length(const profile& prof) {
    return prof.slot_width - 1;
}

// Byte offset of slot n (from 1); wide enough for any slot.
constexpr std::int64_t slot_offset(int n, int slot_width) {
    return 2 + static_cast<std::int64_t>(n - 1) * slot_width;
}

// An entry's text: its slot up to the first NUL, or all of it if it has none.
// Inline: List calls it per entry.
inline std::string_view entry_text(const char* slot, int slot_width) {
    // Eight bytes (or four) at a time, the last ones overlapping: in
    // (w - 0x01..) & ~w & 0x80.. the lowest bit set is in the first zero
    // byte, and none is set without one. Bytes read again were not zero.
    const auto width = static_cast<std::size_t>(slot_width);
    std::size_t length = 0;
    // The lowest bit is the first byte only in little-endian words.
    if constexpr (std::endian::native != std::endian::little) {
        while (length < width && slot[length] != '\0') ++length;
        return {slot, length};
    }
    auto first_zero = [](auto w, decltype(w) ones) {
        return static_cast<std::size_t>(std::countr_zero((w - ones) & ~w & (ones << 7))) / 8;
    };
    if (width >= 8) {
        constexpr std::uint64_t ones = 0x0101010101010101U;
        std::uint64_t w = 0;
        std::size_t at = 0;
        for (; at + 8 < width; at += 8) {
            std::memcpy(&w, slot + at, sizeof w);
            if (std::size_t zero = first_zero(w, ones); zero < 8) return {slot, at + zero};
        }
        at = width - 8;
        std::memcpy(&w, slot + at, sizeof w);
        return {slot, at + first_zero(w, ones)};  // 8, to the end, if none
    }
    if (width >= 4) {
        constexpr std::uint32_t ones = 0x01010101U;
        std::uint32_t w = 0;
        std::memcpy(&w, slot, sizeof w);
        if (std::size_t zero = first_zero(w, ones); zero < 4) return {slot, zero};
        std::memcpy(&w, slot + width - 4, sizeof w);
        return {slot, width - 4 + first_zero(w, ones)};
    }
    while (length < width && slot[length] != '\0') ++length;
    return {slot, length};
}

}  // namespace league
