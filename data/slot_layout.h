// SPDX-License-Identifier: MIT
// The slot layout of a data file: a little-endian 16-bit count at byte 0,
// then fixed-width slots, each an entry's text up to its first NUL.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "data/byte_finder.h"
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
// Inline: the listings call it per entry. Reads no byte past the slot.
inline std::string_view entry_text(const char* slot, int slot_width) {
    const auto width = static_cast<std::size_t>(slot_width);
#if defined(LEAGUE_SLOT_SCAN_SSE2)
    // The first and the last 16 bytes (or 8, or 4), which may overlap: bit i
    // of a mask is byte i's, and a NUL found twice is the same one.
    if (width >= 4 && width <= 32) {
        auto nuls = [](__m128i v) {
            return static_cast<std::uint64_t>(
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128()))));
        };
        std::uint64_t found = 0;
        if (width >= 16) {
            found = nuls(_mm_loadu_si128(reinterpret_cast<const __m128i*>(slot))) |
                    nuls(_mm_loadu_si128(reinterpret_cast<const __m128i*>(slot + width - 16)))
                        << (width - 16);
        } else if (width >= 8) {
            found =
                (nuls(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(slot))) & 0xFF) |
                (nuls(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(slot + width - 8))) & 0xFF)
                    << (width - 8);
        } else {
            int head = 0;
            int tail = 0;
            std::memcpy(&head, slot, 4);
            std::memcpy(&tail, slot + width - 4, 4);
            found = (nuls(_mm_cvtsi32_si128(head)) & 0xF) | (nuls(_mm_cvtsi32_si128(tail)) & 0xF)
                                                                << (width - 4);
        }
        return {slot,
                static_cast<std::size_t>(std::countr_zero(found | std::uint64_t{1} << width))};
    }
    // No program's slot is wider, nor narrower.
    std::size_t length = 0;
    while (length < width && slot[length] != '\0') ++length;
    return {slot, length};
#else
    // Eight bytes (or four) at a time, the last ones overlapping: in
    // (w - 0x01..) & ~w & 0x80.. the lowest bit set is in the first zero
    // byte, and none is set without one. Bytes read again were not zero.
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
#endif
}

}  // namespace league
