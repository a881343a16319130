// SPDX-License-Identifier: MIT
// The bytes JSON is made of, as the two halves of json_reader read them:
// hex digits, blanks, and the bytes of a number or a literal. Internal to
// the readers of add -.
#pragma once

#include <array>
#include <cstddef>

#include "commands/slot_scan.h"

namespace league::json_bytes {

inline constexpr std::array<signed char, 256> hex_values = [] {
    std::array<signed char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        t[static_cast<std::size_t>(b)] =
            static_cast<signed char>(b >= '0' && b <= '9'   ? b - '0'
                                     : b >= 'a' && b <= 'f' ? b - 'a' + 10
                                     : b >= 'A' && b <= 'F' ? b - 'A' + 10
                                                            : -1);
    }
    return t;
}();

inline int hex_value(char c) {
    return hex_values[static_cast<unsigned char>(c)];
}

// JSON's blanks; the bytes of a number or a literal, as far as they are
// read before the next token.
constexpr std::array<bool, 256> byte_set(bool (*in)(int)) {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = in(b);
    return t;
}
inline constexpr std::array<bool, 256> blank =
    byte_set([](int b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r'; });
inline constexpr std::array<bool, 256> in_literal = byte_set([](int b) {
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '-' ||
           b == '+' || b == '.';
});

#if defined(LEAGUE_SLOT_SCAN_SSE2)
// Sixteen bytes at from taken as eight pairs of hex digits: the bytes they
// stand for written at to, and each also in the low half of a 16-bit lane
// of what is returned. others gets a bit for each byte that is no hex
// digit; what is written from there on stands for nothing.
LEAGUE_SCAN_INLINE __m128i decode_hex16(const char* from, char* to, unsigned& others) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
    others = static_cast<unsigned>(~_mm_movemask_epi8(_mm_or_si128(is_digit, is_letter)) & 0xFFFF);
    const __m128i value =
        _mm_or_si128(_mm_and_si128(is_digit, digit),
                     _mm_andnot_si128(is_digit, _mm_add_epi8(letter, _mm_set1_epi8(10))));
    // A pair's first digit is the low byte of its 16 bits.
    const __m128i pairs = _mm_and_si128(
        _mm_or_si128(_mm_slli_epi16(value, 4), _mm_srli_epi16(value, 8)), _mm_set1_epi16(0xFF));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(pairs, pairs));
    return pairs;
}
#endif

}  // namespace league::json_bytes
