// SPDX-License-Identifier: MIT
#include "terminal/hidden_characters.h"

#include <algorithm>
#include <iterator>

namespace league {

namespace {

struct hidden_range {
    char32_t first;
    char32_t last;
};

constexpr hidden_range hidden_ranges[] = {
#include "terminal/hidden_table.inc"
};

constexpr bool in_order() {
    for (std::size_t i = 1; i < std::size(hidden_ranges); ++i) {
        if (hidden_ranges[i - 1].last >= hidden_ranges[i].first) return false;
    }
    return true;
}
static_assert(in_order(), "the table's ranges are in order and apart");

}  // namespace

bool hides_text(char32_t c) {
    // Below the first range is all of ASCII and most of Latin: no search.
    if (c < hidden_ranges[0].first) return false;
    const auto* after =
        std::upper_bound(std::begin(hidden_ranges), std::end(hidden_ranges), c,
                         [](char32_t value, const hidden_range& r) { return value < r.first; });
    return after != std::begin(hidden_ranges) && c <= (after - 1)->last;
}

bool never_text(char32_t c) {
    return (c >= 0x80 && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE ||
           hides_text(c);
}

}  // namespace league
