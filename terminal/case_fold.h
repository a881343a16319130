// SPDX-License-Identifier: MIT
// The one rule by which texts are compared ignoring case, wherever a person
// searches: Unicode's simple case folding (case_fold_table.inc, made by
// make_case_fold_table), ASCII through a byte table. Where the locale speaks
// one byte a character, only ASCII folds, since no other byte is a
// character there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/locale.h"

namespace league {

// A character as the rule folds it: itself for one that has no folding.
char32_t fold_case(char32_t c);

// Each byte as ASCII folds it: 'A' to 'Z' to lower case, all else itself.
inline constexpr std::array<unsigned char, 256> ascii_folded = [] {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        t[static_cast<std::size_t>(b)] =
            static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
    }
    return t;
}();

// Eight bytes folded as ascii_folded folds each, at once: 0x20 added to each
// byte from 'A' to 'Z', found on the low seven bits so that no carry
// crosses a byte.
constexpr std::uint64_t fold_ascii_word(std::uint64_t w) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t low7 = ones * 0x7F;
    constexpr std::uint64_t highs = ones * 0x80;
    const std::uint64_t x = w & low7;
    const std::uint64_t upper =
        (x + ones * (0x80 - 'A')) & ~(x + ones * (0x80 - 'Z' - 1)) & ~w & highs;
    return w | upper >> 2U;
}

// The most bytes that a text of n bytes folds to.
constexpr std::size_t folded_room(std::size_t n) {
    return 2 * n;
}

// Writes the folded form of text at to, which has folded_room(text.size())
// bytes, and returns its end. Two texts are equal ignoring case exactly when
// their folded forms are, and a text holds a piece ignoring case exactly
// where its folded form holds the piece's as bytes. A byte that is no
// character (in UTF-8, one of no valid sequence) is kept apart from every
// character: it matches only itself.
char* fold_text(std::string_view text, charset cs, char* to);

// The folded form as a string.
std::string folded_text(std::string_view text, charset cs);

// Whether text holds piece ignoring case, a plain substring match (so "AB"
// is in "aab"); an empty piece is in every text.
bool holds_ignoring_case(std::string_view text, std::string_view piece, charset cs);

}  // namespace league
