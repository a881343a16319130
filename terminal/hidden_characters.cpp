// SPDX-License-Identifier: MIT
#include "terminal/hidden_characters.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace league {

namespace {

// Tells whether a code point is unfit as text, from a table of inclusive ranges fixed at compile
// time. Below two_bytes_end a bitmap made from the table answers, above it a binary search.
struct hidden_range {
    char32_t first;
    char32_t last;
};

constexpr hidden_range hidden_ranges[] = {
#include "terminal/hidden_table.inc"
};

constexpr bool in_order() {
    for (std::size_t i = 1; i < std::size(hidden_ranges); ++i) {
        // Ranges may touch but not share a character; the binary search relies on this order.
        if (hidden_ranges[i - 1].last >= hidden_ranges[i].first) return false;
    }
    return true;
}
static_assert(in_order(), "the table's ranges are in order and apart");

// The characters of one and two UTF-8 bytes, Latin, Greek and Cyrillic
// among them, looked up as bits: a name's letters take no search.
constexpr char32_t two_bytes_end = 0x800;
constexpr std::array<std::uint64_t, two_bytes_end / 64> two_byte_hidden = [] {
    std::array<std::uint64_t, two_bytes_end / 64> bits{};
    for (const hidden_range& r : hidden_ranges) {
        for (char32_t c = r.first; c <= r.last && c < two_bytes_end; ++c) {
            // For 0xAD, which is 173, this is bit 45 of word 2.
            bits[c / 64] |= std::uint64_t{1} << (c % 64);
        }
    }
    return bits;
}();

}  // namespace

bool hides_text(char32_t c) {
    if (c < two_bytes_end) return ((two_byte_hidden[c / 64] >> (c % 64)) & 1U) != 0;
    const auto* after =
        std::upper_bound(std::begin(hidden_ranges), std::end(hidden_ranges), c,
                         [](char32_t value, const hidden_range& r) { return value < r.first; });
    // Only the range before after can hold c; at the table's start there is none.
    return after != std::begin(hidden_ranges) && c <= (after - 1)->last;
}

bool never_text(char32_t c) {
    // The mask catches the last two code points of each plane, such as 0x1FFFE and 0x1FFFF.
    return (c >= 0x80 && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE ||
           hides_text(c);
}

}  // namespace league
