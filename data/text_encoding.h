// SPDX-License-Identifier: MIT
// The encodings that add - can be told its input is in, or finds by a byte
// order mark, and their decoding into UTF-8 a piece at a time, with the
// lines on which something was no text of the encoding.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/utf16.h"

namespace league {

// unnamed: neither a mark nor --input-encoding says; bytes: taken as the
// file stores them.
enum class input_encoding { unnamed, utf8, utf16le, utf16be, cp1252, latin1, cp437, cp850, bytes };

// False for a name that is none of them.
bool input_encoding_by_name(std::string_view name, input_encoding& encoding);
// "utf-16le" and the like; "" for unnamed.
const char* input_encoding_name(input_encoding encoding);
// Every name, for a usage error: "utf-8, utf-16le, ... or bytes".
std::string input_encoding_names();

// The character a byte of a single-byte encoding stands for; 0 for a byte
// that it leaves undefined (five of Windows-1252's).
char32_t single_byte_character(input_encoding encoding, unsigned char byte);

// A letter of the scripts that the old code pages were written for.
constexpr bool reads_as_letter(char32_t c) {
    return (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x3FF) ||
           c == 0xAA || c == 0xB5 || c == 0xBA;
}

// Every byte from 0x80 up in text stands for a letter in the encoding.
bool reads_as_letters(input_encoding encoding, std::string_view text);
// text is valid UTF-8.
bool is_utf8(std::string_view text);

// Decodes into UTF-8: UTF-16 either way, the single-byte encodings, and
// UTF-8 itself, checked.
class text_decoder {
public:
    explicit text_decoder(input_encoding encoding);

    // The most bytes that decode writes for n bytes, and finish.
    static constexpr std::size_t room_for(std::size_t n) { return 3 * (n + 4); }
    // The UTF-8 of bytes written at to, which has room_for them; its end.
    char* decode(std::string_view bytes, char* to);
    // The end of the input: what is left open is no text.
    char* finish(char* to);
    // The same, appended to out.
    void decode(std::string_view bytes, std::string& out);
    void finish(std::string& out);
    // The lines, from 1 and in order, that held what is no text of the
    // encoding: each became U+FFFD.
    const std::vector<long>& bad_lines() const { return bad_lines_; }
    // Why such a line is bad.
    const char* fault() const;

private:
    void bad(long line_feeds);
    char* check_utf8(std::string_view bytes, char* to);

    input_encoding encoding_;
    utf16_decoder utf16_;
    // UTF-8: the bytes of a sequence that the end of a piece cut.
    std::string open_;
    long line_feeds_ = 0;
    std::vector<long> bad_lines_;
};

}  // namespace league
