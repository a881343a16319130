// SPDX-License-Identifier: MIT
// The slot layout of a data file: a little-endian 16-bit count at byte 0,
// then fixed-width slots, each an entry's text up to its first NUL.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "data/little_endian.h"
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
    auto first_zero = [](auto w, decltype(w) ones) {
        return static_cast<std::size_t>(std::countr_zero((w - ones) & ~w & (ones << 7))) / 8;
    };
    if (width >= 8) {
        constexpr std::uint64_t ones = 0x0101010101010101U;
        std::size_t at = 0;
        for (; at + 8 < width; at += 8) {
            const auto w = load_little_endian<std::uint64_t>(slot + at);
            if (std::size_t zero = first_zero(w, ones); zero < 8) return {slot, at + zero};
        }
        // 8, to the end, if none.
        at = width - 8;
        return {slot, at + first_zero(load_little_endian<std::uint64_t>(slot + at), ones)};
    }
    if (width >= 4) {
        constexpr std::uint32_t ones = 0x01010101U;
        const auto head = load_little_endian<std::uint32_t>(slot);
        if (std::size_t zero = first_zero(head, ones); zero < 4) return {slot, zero};
        const auto tail = load_little_endian<std::uint32_t>(slot + width - 4);
        return {slot, width - 4 + first_zero(tail, ones)};
    }
    while (length < width && slot[length] != '\0') ++length;
    return {slot, length};
}

}  // namespace league
