// SPDX-License-Identifier: MIT
#include "data/code_page.h"

#include <array>
#include <cstdint>

namespace league {

namespace {

using upper_half = std::array<char16_t, 128>;

// 0x80 to 0xFF of code page 437, the original PC's.
constexpr upper_half cp437_upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// 0x80 to 0xFF of code page 850, the multilingual Latin-1 one.
constexpr upper_half cp850_upper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Null means there is no table, and both callers then take the character's number and the byte as
// the same value. The pointers lead to constants that live as long as the program, so nobody frees
// them.
const upper_half* table_of(text_encoding encoding) {
    switch (encoding) {
        case text_encoding::cp437: return &cp437_upper;
        case text_encoding::cp850: return &cp850_upper;
        case text_encoding::bytes: break;
    }
    return nullptr;
}

}  // namespace

// The match is exact and case-sensitive, so "CP437" is refused. On false, encoding keeps the value
// the caller gave it.
bool encoding_by_name(std::string_view name, text_encoding& encoding) {
    if (name == "bytes") {
        encoding = text_encoding::bytes;
    } else if (name == "cp437") {
        encoding = text_encoding::cp437;
    } else if (name == "cp850") {
        encoding = text_encoding::cp850;
    } else {
        return false;
    }
    return true;
}

// The place in the table gives the byte: U+00E9 is at index 2 of cp437_upper, so it becomes 0x82.
// U+00F8 is 0x9B in code page 850 but -1 in 437, which has no such entry.
int code_page_byte(text_encoding encoding, char32_t character) {
    if (character < 0x80) return static_cast<int>(character);
    const upper_half* table = table_of(encoding);
    if (table == nullptr) return character < 0x100 ? static_cast<int>(character) : -1;
    // 128 entries: a search costs less than building a reverse map.
    for (std::size_t i = 0; i < table->size(); ++i) {
        // The 16-bit entry is widened for the comparison, so a character above U+FFFF matches
        // nothing instead of being cut down to a wrong hit.
        if ((*table)[i] == character) return static_cast<int>(0x80 + i);
    }
    return -1;
}

// The reverse of code_page_byte: 0x82 in code page 437 reads index 2 and gives U+00E9. The lower
// half must return first, as byte - 0x80 would be negative there.
char32_t code_page_character(text_encoding encoding, unsigned char byte) {
    const upper_half* table = table_of(encoding);
    if (byte < 0x80 || table == nullptr) return byte;
    return (*table)[byte - 0x80];
}

// Decodes only the first character of text. Length 0 marks empty or malformed input, so a caller
// must test it before moving on.
utf8_sequence decode_utf8(std::string_view text) {
    if (text.empty()) return {};
    auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only begin overlong forms.
    // The least value is the smallest one that needs this many bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u, least = 0x10000;
    } else {
        return {};
    }
    // A sequence cut off by the end of text stops here, which also keeps text[i] below within
    // bounds.
    if (text.size() < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0u) != 0x80) return {};
        // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (next & 0x3Fu);
    }
    // The lead byte alone cannot rule these out: E0 9F BF gives 0x7FF, which fits in two bytes, F4
    // 90 80 80 gives 0x110000, and ED A0 80 gives the surrogate 0xD800.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
    return {value, length};
}

// With "a", U+00E9 and U+00F8 for code page 437, out gains 0x61 and 0x82, and at becomes 3,
// counted in UTF-8 bytes and not characters. On success at is left alone.
bool to_code_page(text_encoding encoding, std::string_view utf8, std::string& out,
                  std::size_t& at) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        utf8_sequence s = decode_utf8(utf8.substr(pos));
        // Length 0 has to count as a failure, or pos would stay where it is and the loop would not
        // end.
        int byte = s.length == 0 ? -1 : code_page_byte(encoding, s.character);
        if (byte < 0) {
            at = pos;
            return false;
        }
        out += static_cast<char>(byte);
        pos += s.length;
    }
    return true;
}

void from_code_page(text_encoding encoding, std::string_view bytes, std::string& out) {
    for (char b : bytes) {
        char shown[4];
        // The arguments are evaluated before append runs, so shown is already filled when it is
        // read. One byte can grow to three: 0xB0 in code page 437 is U+2591, E2 96 91.
        out.append(shown,
                   utf8_bytes(code_page_character(encoding, static_cast<unsigned char>(b)), shown));
    }
}

}  // namespace league
