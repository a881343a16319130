// SPDX-License-Identifier: MIT
#include "terminal/char_width.h"

#include <algorithm>
#include <iterator>

namespace league {

namespace {

// Finds a character's width by binary search in a table of ranges, which must be sorted and free
// of overlaps; a character in no range counts as one column, or -1 beyond U+10FFFF.
struct width_range {
    char32_t first;
    char32_t last;
    int width;
};

constexpr width_range not_one_column[] = {
#include "terminal/char_width_table.inc"
};

}  // namespace

int unicode_table_width(char32_t c) {
    const width_range* r =
        std::lower_bound(std::begin(not_one_column), std::end(not_one_column), c,
                         [](const width_range& range, char32_t v) { return range.last < v; });
    // The range found is the first that ends at or after c, but c may lie in the gap before it.
    if (r != std::end(not_one_column) && r->first <= c) return r->width;
    return c > 0x10FFFF ? -1 : 1;
}

}  // namespace league
