// SPDX-License-Identifier: MIT
#include "terminal/case_fold.h"

#include <cstring>
#include <iterator>

#include "data/utf8.h"

namespace league {

namespace {

struct fold_pair {
    char32_t from;
    char32_t to;
};

constexpr fold_pair fold_pairs[] = {
#include "terminal/case_fold_table.inc"
};

constexpr bool in_order() {
    for (std::size_t i = 1; i < std::size(fold_pairs); ++i) {
        if (fold_pairs[i - 1].from >= fold_pairs[i].from) return false;
    }
    return true;
}
static_assert(in_order(), "the table's characters are in order, each once");

// Looked up in two steps, a page of 256 characters and the character in it,
// so that a character costs two loads and not a search.
constexpr std::size_t page_count = (fold_pairs[std::size(fold_pairs) - 1].from >> 8) + 1;

constexpr std::size_t pages_used() {
    std::size_t n = 0;
    char32_t last = ~char32_t{0};
    for (const fold_pair& p : fold_pairs) {
        if (p.from >> 8 != last) ++n;
        last = p.from >> 8;
    }
    return n;
}
static_assert(pages_used() < 256, "a page's number fits a byte");

struct fold_tables {
    // Page 0 of delta folds nothing.
    std::array<std::uint8_t, page_count> page{};
    std::array<std::array<std::int32_t, 256>, pages_used() + 1> delta{};
};

constexpr fold_tables make_tables() {
    fold_tables t{};
    std::size_t n = 0;
    char32_t last = ~char32_t{0};
    for (const fold_pair& p : fold_pairs) {
        if (p.from >> 8 != last) t.page[p.from >> 8] = static_cast<std::uint8_t>(++n);
        last = p.from >> 8;
        t.delta[n][p.from & 0xFF] =
            static_cast<std::int32_t>(p.to) - static_cast<std::int32_t>(p.from);
    }
    return t;
}

constexpr fold_tables tables = make_tables();

}  // namespace

char32_t fold_case(char32_t c) {
    if (c >= page_count * 256) return c;
    const std::int32_t delta = tables.delta[tables.page[c >> 8]][c & 0xFF];
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + delta);
}

char* fold_text(std::string_view text, charset cs, char* to) {
    const char* at = text.data();
    const char* const end = at + text.size();
    if (cs == charset::single_byte) {
        for (; at < end; ++at)
            *to++ = static_cast<char>(ascii_folded[static_cast<unsigned char>(*at)]);
        return to;
    }
    while (at < end) {
        const auto b = static_cast<unsigned char>(*at);
        if (b < 0x80) {
            *to++ = static_cast<char>(ascii_folded[b]);
            ++at;
            continue;
        }
        // Two bytes, as Latin, Greek and Cyrillic letters take: decoded
        // and put back here, most folding to two bytes again.
        if (b >= 0xC2 && b <= 0xDF && end - at >= 2 &&
            utf8_continuation(static_cast<unsigned char>(at[1]))) {
            const char32_t f = fold_case(static_cast<char32_t>((b & 0x1Fu) << 6U) |
                                         (static_cast<unsigned char>(at[1]) & 0x3Fu));
            if (f >= 0x80 && f < 0x800) {
                *to++ = static_cast<char>(0xC0 | f >> 6);
                *to++ = static_cast<char>(0x80 | (f & 0x3F));
                at += 2;
                continue;
            }
        }
        const utf8_sequence s = decode_utf8({at, static_cast<std::size_t>(end - at)});
        if (s.length == 0) {
            // F8 to FB start no UTF-8 and the second byte continues it: the
            // pair can match nothing but the same stray byte.
            *to++ = static_cast<char>(0xF8 | b >> 6);
            *to++ = static_cast<char>(0x80 | (b & 0x3F));
            ++at;
            continue;
        }
        char bytes[4];
        const std::size_t n = utf8_bytes(fold_case(s.character), bytes);
        for (std::size_t i = 0; i < n; ++i) *to++ = bytes[i];
        at += s.length;
    }
    return to;
}

std::string folded_text(std::string_view text, charset cs) {
    std::string out(folded_room(text.size()), '\0');
    out.resize(static_cast<std::size_t>(fold_text(text, cs, out.data()) - out.data()));
    return out;
}

bool holds_ignoring_case(std::string_view text, std::string_view piece, charset cs) {
    return folded_text(text, cs).find(folded_text(piece, cs)) != std::string::npos;
}

}  // namespace league
