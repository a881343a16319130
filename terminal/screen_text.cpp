// SPDX-License-Identifier: MIT
#include "terminal/screen_text.h"

#include <cstdint>
#include <cstring>

#include "data/utf8.h"
#include "terminal/char_width.h"
#include "terminal/hidden_characters.h"
#include "terminal/word_tricks.h"

namespace league {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

screen_unit hex_unit(unsigned char b) {
    screen_unit u;
    u.size = 1;
    u.shown[0] = '<';
    u.shown[1] = hex_digits[b >> 4];
    u.shown[2] = hex_digits[b & 15];
    u.shown[3] = '>';
    u.shown_size = 4;
    u.columns = 4;
    return u;
}

// The bytes of the whole UTF-8 character of more than one byte at the front
// of text, or 0 when none is there (invalid, cut off, or a single byte).
std::size_t character_at(std::string_view text, char32_t& c) {
    const utf8_sequence s = decode_utf8(text);
    c = s.character;
    return s.length < 2 ? 0 : s.length;
}

}  // namespace

screen_unit screen_text::next_unit(std::string_view text, bool echo, bool from_file) const {
    const auto b = static_cast<unsigned char>(text[0]);
    screen_unit u;
    u.size = 1;
    if (b >= 0x20 && b < 0x7F) {
        u.as_is = true;
        u.columns = 1;
        return u;
    }
    // A bell echoed is a byte typed, not one the program rings: it shows.
    if (echo && (b == '\b' || b == '\r' || b == '\n')) {
        u.as_is = true;
        return u;
    }
    if (b < 0x20 || b == 0x7F) {
        u.shown[0] = '^';
        u.shown[1] = b == 0x7F ? '?' : static_cast<char>(b + 64);
        u.shown_size = 2;
        u.columns = 2;
        return u;
    }
    if (from_file && page_ != code_page::bytes) {
        // One byte a character of the code page, shown in UTF-8.
        const char32_t c = code_page_character(page_, b);
        u.shown_size = utf8_bytes(c, u.shown);
        int width = character_width(c);
        u.columns = width > 0 ? static_cast<std::size_t>(width) : 1;
        return u;
    }
    if (charset_ == charset::utf8) {
        char32_t c = 0;
        std::size_t n = character_at(text, c);
        if (n != 0 && !never_text(c)) {
            int width = character_width(c);
            if (width >= 0) {
                u.size = n;
                u.as_is = true;
                u.columns = static_cast<std::size_t>(width);
                u.combining = width == 0;
                return u;
            }
        }
    }
    // One byte at a time: the rest of a character that is not shown comes
    // out byte by byte too, as no continuation byte starts a character.
    return hex_unit(b);
}

std::size_t screen_text::columns(std::string_view text) const {
    return words::plain_ascii(text) ? text.size() : counted_columns(text, false);
}

std::size_t screen_text::counted_columns(std::string_view text, bool echo) const {
    std::size_t total = 0;
    while (!text.empty()) {
        screen_unit u = next_unit(text, echo);
        total += u.columns;
        text.remove_prefix(u.size);
    }
    return total;
}

std::size_t screen_text::last_character_start(std::string_view text) const {
    if (charset_ != charset::utf8) return text.empty() ? 0 : text.size() - 1;
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        screen_unit u = next_unit(text.substr(pos));
        if (!u.combining || pos == 0) start = pos;
        // By characters, not by what the screen shows: one the library does
        // not know shows byte by byte but goes back whole.
        char32_t c = 0;
        std::size_t whole = page_ == code_page::bytes ? character_at(text.substr(pos), c) : 0;
        pos += whole > u.size ? whole : u.size;
    }
    return start;
}

bool screen_text::storable(std::string_view bytes) const {
    if (charset_ != charset::utf8) return bytes.size() == 1;
    if (bytes.size() == 1) return static_cast<unsigned char>(bytes[0]) < 0x80;
    char32_t c = 0;
    return character_at(bytes, c) == bytes.size() && !never_text(c);
}

std::size_t screen_text::uncut_size(std::string_view kept, std::string_view next) const {
    if (charset_ != charset::utf8 || next.empty()) return kept.size();
    // A character has at most 4 bytes, so only one that begins in the last 3
    // kept bytes can run on; UTF-8 finds its lead byte from anywhere.
    for (std::size_t back = 1; back <= 3 && back <= kept.size(); ++back) {
        char joined[6];
        std::string_view tail = kept.substr(kept.size() - back);
        std::size_t more = next.size() < 3 ? next.size() : 3;
        std::memcpy(joined, tail.data(), back);
        std::memcpy(joined + back, next.data(), more);
        char32_t c = 0;
        if (character_at({joined, back + more}, c) > back) return kept.size() - back;
    }
    return kept.size();
}

}  // namespace league
