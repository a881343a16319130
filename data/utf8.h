// SPDX-License-Identifier: MIT
// The one reading of UTF-8: how long a sequence its lead byte starts, which
// second bytes may follow that lead, what a whole sequence stands for, and a
// character's bytes. Everything that decodes UTF-8, whole or a byte at a time,
// takes its rules from here.
#pragma once

#include <cstddef>
#include <string_view>

namespace league {

// The bytes of the sequence that lead starts: 1 for ASCII, 2 to 4, or 0 for
// a byte that starts none (a continuation byte, an overlong lead C0/C1, or a
// lead beyond U+10FFFF).
constexpr std::size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

constexpr bool utf8_continuation(unsigned char b) {
    return (b & 0xC0u) == 0x80;
}

// The second byte is narrower after some leads: that keeps out overlong
// forms, surrogates and code points beyond U+10FFFF, so that a sequence whose
// bytes all fit these rules is valid.
constexpr bool utf8_second_fits(unsigned char lead, unsigned char b) {
    switch (lead) {
        case 0xE0: return b >= 0xA0 && b <= 0xBF;
        case 0xED: return b >= 0x80 && b <= 0x9F;
        case 0xF0: return b >= 0x90 && b <= 0xBF;
        case 0xF4: return b >= 0x80 && b <= 0x8F;
        default: return utf8_continuation(b);
    }
}

// The bits of the code point that the lead byte of a sequence of 2 to 4
// bytes holds.
constexpr char32_t utf8_lead_bits(unsigned char lead, std::size_t length) {
    return lead & (0x7Fu >> length);
}

// One UTF-8 sequence at the start of text: its character and length, or a
// length of 0 when the bytes there are no valid sequence (a stray, overlong
// or surrogate form, or one cut short).
struct utf8_sequence {
    char32_t character = 0;
    std::size_t length = 0;
};

constexpr utf8_sequence decode_utf8(std::string_view text) {
    if (text.empty()) return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = utf8_length(lead);
    if (length == 0 || text.size() < length) return {};
    char32_t value = utf8_lead_bits(lead, length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if (i == 1 ? !utf8_second_fits(lead, next) : !utf8_continuation(next)) return {};
        value = (value << 6) | (next & 0x3Fu);
    }
    return {value, length};
}

// A character's UTF-8 bytes; how many were written. Inline, so that callers
// see that it is at most 4.
inline std::size_t utf8_bytes(char32_t c, char (&bytes)[4]) {
    auto put = [&](std::size_t i, char32_t value) { bytes[i] = static_cast<char>(value); };
    if (c < 0x80) {
        put(0, c);
        return 1;
    }
    if (c < 0x800) {
        put(0, 0xC0 | (c >> 6));
        put(1, 0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        put(0, 0xE0 | (c >> 12));
        put(1, 0x80 | ((c >> 6) & 0x3F));
        put(2, 0x80 | (c & 0x3F));
        return 3;
    }
    put(0, 0xF0 | (c >> 18));
    put(1, 0x80 | ((c >> 12) & 0x3F));
    put(2, 0x80 | ((c >> 6) & 0x3F));
    put(3, 0x80 | (c & 0x3F));
    return 4;
}

}  // namespace league
