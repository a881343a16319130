// SPDX-License-Identifier: MIT
// The two single-byte DOS code pages that the old system's files were
// written in, and the conversion of their texts to and from UTF-8: one byte a
// character, the lower half ASCII, the upper half by one table per page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace league {

// bytes: a text is stored as it comes, no conversion.
enum class text_encoding { bytes, cp437, cp850 };

// False for a name that is none of "bytes", "cp437", "cp850".
bool encoding_by_name(std::string_view name, text_encoding& encoding);

// The code page's byte for a character, or -1 when the page lacks it.
int code_page_byte(text_encoding encoding, char32_t character);
// The character a code page byte stands for.
char32_t code_page_character(text_encoding encoding, unsigned char byte);

// UTF-8 text into the code page, appended to out. False, with at the offset
// of the character that failed, for text that is no valid UTF-8 or holds a
// character the page lacks; out then holds what was converted before it.
bool to_code_page(text_encoding encoding, std::string_view utf8, std::string& out, std::size_t& at);
// Code page bytes as UTF-8, appended to out.
void from_code_page(text_encoding encoding, std::string_view bytes, std::string& out);

// One UTF-8 sequence at the start of text: its character and length, or a
// length of 0 when the bytes there are no valid sequence (a stray, overlong
// or surrogate form, or one cut short).
struct utf8_sequence {
    char32_t character = 0;
    std::size_t length = 0;
};
utf8_sequence decode_utf8(std::string_view text);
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
