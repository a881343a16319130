// SPDX-License-Identifier: MIT
#include "terminal/console_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data/utf8.h"
#include "terminal/case_fold.h"
#include "terminal/raw_io.h"

namespace league {

namespace {

constexpr std::size_t read_buffer_size = 4096;
// How long the rest of an escape sequence may take: a terminal sends a key's
// bytes at once, a person cannot type Esc and the next key that fast.
constexpr int escape_wait_ms = 100;

bool is_white_space(int ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

int digit_value(int ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return 99;
}

}  // namespace

console_input::console_input(int fd, charset cs, terminal_modes& term, console_output& out)
    : fd_(fd),
      term_(term),
      out_(out),
      keys_(term.is_terminal() ? cs : charset::single_byte),
      decoder_(term.erase_char(), keys_.terminal_charset() == charset::utf8, out.at_terminal()),
      buffer_(read_buffer_size) {}

int console_input::peek_byte(purpose why) {
    if (pos_ == len_) {
        if (closed()) return key_end;
        // The mode first: once the prompt shows, what the user types must
        // meet the mode meant for it.
        if (why == purpose::line) term_.use_lines();
        out_.flush();
        if (closed()) return key_end;
        // Back from a stop, the screen may have been used by others.
        while (out_.at_terminal() && !term_.wait_for_input()) {
            if (why == purpose::key) return key_resumed;
            out_.repeat_prompt();
            out_.flush();
        }
        const long n = read_some(fd_, buffer_.data(), buffer_.size());
        if (n <= 0) {
            // EIO at a terminal: it has hung up, the user has gone.
            if (n < 0 && !(errno == EIO && term_.is_terminal())) errno_ = errno;
            closed_ = true;
            return key_end;
        }
        pos_ = 0;
        len_ = static_cast<std::size_t>(n);
    }
    return static_cast<unsigned char>(buffer_[pos_]);
}

int console_input::next_byte(purpose why) {
    int byte = peek_byte(why);
    if (byte >= 0) ++pos_;
    return byte;
}

int console_input::next_terminal_key() {
    for (;;) {
        int held = decoder_.held_key();
        if (held != no_key) return held;
        if (decoder_.in_sequence() && pos_ == len_ && !closed() &&
            !readable_within(fd_, escape_wait_ms)) {
            int key = decoder_.expire();
            if (key != no_key) return key;
            continue;
        }
        int byte = peek_byte(purpose::key);
        if (byte == key_resumed) return byte;
        if (byte == key_end) {
            int key = decoder_.expire();
            return key != no_key ? key : key_end;
        }
        decoded d = decoder_.feed(static_cast<unsigned char>(byte));
        if (d.byte_used) ++pos_;
        if (d.key != no_key) return d.key;
    }
}

void console_input::take_paste() {
    // Only the first line can be of use; the rest is read to the end marker
    // and dropped.
    pasted_size_ = 0;
    pasted_more_lines_ = false;
    bool line_end = false;
    for (int key = next_terminal_key(); key != key_paste_end && key != key_end;
         key = next_terminal_key()) {
        if (line_end && key != key_enter && key != key_line_feed && key != key_resumed) {
            pasted_more_lines_ = true;
        }
        if (line_end || key == key_resumed || pasted_size_ == paste_room) continue;
        pasted_[pasted_size_++] = key;
        line_end = key == key_enter || key == key_line_feed;
    }
}

int console_input::read_key() {
    int key = term_.is_terminal() ? next_terminal_key() : next_byte(purpose::key);
    if (key == key_paste_start) {
        take_paste();
        key = key_paste;
    }
    if (key == key_end) ended_ = true;
    return key;
}

bool console_input::storable_key(std::string_view bytes) const {
    if (bytes.size() == 1) {
        const auto b = static_cast<unsigned char>(bytes[0]);
        if (b == 0) return false;
        if (out_.at_terminal() && (b < 0x20 || b == 0x7f)) return false;
        if (out_.at_terminal() && b >= 0x80 && keys_.terminal_charset() != charset::utf8)
            return false;
    }
    return keys_.storable(bytes);
}

std::size_t console_input::stored_form(std::string_view typed, char (&stored)[4]) const {
    const std::size_t n = typed.size() < sizeof stored ? typed.size() : sizeof stored;
    std::memcpy(stored, typed.data(), n);
    if (code_page_ == code_page::bytes || n == 0 || static_cast<unsigned char>(stored[0]) < 0x80) {
        return n;
    }
    // A terminal of one byte a character types no code page's upper half:
    // its bytes would be taken for the page's characters.
    if (keys_.terminal_charset() != charset::utf8) return 0;
    utf8_sequence s = decode_utf8(typed);
    int byte = s.length == typed.size() ? code_page_byte(code_page_, s.character) : -1;
    if (byte < 0) return 0;
    stored[0] = static_cast<char>(byte);
    return 1;
}

bool console_input::is_line_end(int ch) const {
    // Enter typed ahead while keys were read arrives as a carriage return.
    return ch == '\n' || (ch == '\r' && term_.is_terminal());
}

void console_input::finish_line() {
    for (int ch = next_byte(purpose::line); ch != key_end && !is_line_end(ch);
         ch = next_byte(purpose::line)) {
    }
    if (out_.at_terminal()) {
        // A pasted block gives its first line only: the rest must not become
        // commands.
        pos_ = len_;
        term_.discard_typed_ahead();
    }
    term_.use_keys();  // the line is in: back to single keys
    if (out_.at_terminal()) drop_what_keeps_coming();
}

void console_input::drop_what_keeps_coming() {
    // A paste longer than the terminal's queue is still arriving after the
    // flush, and without paste markers, as they were off for the line: what
    // comes faster than a person types goes too.
    char scratch[4096];
    while (!closed() && readable_within(fd_, escape_wait_ms)) {
        if (read_some(fd_, scratch, sizeof scratch) <= 0) closed_ = true;
    }
}

bool console_input::skip_white_space() {
    for (;;) {
        int ch = peek_byte(purpose::line);
        if (ch == key_end) {
            term_.use_keys();
            ended_ = true;
            return false;
        }
        if (!is_white_space(ch)) return true;
        ++pos_;
    }
}

read_status console_input::read_number(std::int16_t& value) {
    if (!skip_white_space()) return read_status::ended;
    // Within the line; at its end of input, nothing.
    auto peek = [this] { return peek_byte(purpose::line); };
    bool negative = false;
    int ch = peek();
    if (ch == '+' || ch == '-') {
        negative = ch == '-';
        ++pos_;
    }
    int base = 10;
    bool any_digit = false;
    if (peek() == '0') {
        ++pos_;
        any_digit = true;
        base = 8;
        if (peek() == 'x' || peek() == 'X') {
            ++pos_;
            base = 16;
        }
    }
    long magnitude = 0;
    for (int d = digit_value(peek()); d < base; d = digit_value(peek())) {
        any_digit = true;
        if (magnitude <= 32768) magnitude = magnitude * base + d;
        ++pos_;
    }
    finish_line();
    if (!any_digit) return read_status::no_number;
    long signed_value = negative ? -magnitude : magnitude;
    if (signed_value > 32767) signed_value = 32767;
    if (signed_value < -32768) signed_value = -32768;
    value = static_cast<std::int16_t>(signed_value);
    return read_status::ok;
}

read_status console_input::read_word(std::span<char> word) {
    if (!skip_white_space()) return read_status::ended;
    std::size_t kept = 0;
    if (code_page_ != code_page::bytes) {
        std::string typed;  // the whole word, to be converted
        for (int ch = peek_byte(purpose::line); ch != key_end && !is_white_space(ch);
             ch = peek_byte(purpose::line)) {
            typed += static_cast<char>(ch);
            if (kept + 1 < word.size()) word[kept++] = static_cast<char>(ch);
            ++pos_;
        }
        std::string converted;
        std::size_t at = 0;
        // A word the code page cannot hold stays as typed: it matches nothing.
        // Nor does one beyond ASCII from a terminal of one byte a character.
        if (keys_.terminal_charset() != charset::utf8 && !word.empty() &&
            std::any_of(typed.begin(), typed.end(),
                        [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
            word[0] = '\0';
            finish_line();
            return read_status::ok;
        }
        if (!typed.empty() && to_code_page(code_page_, typed, converted, at)) {
            kept = std::min(converted.size(), word.empty() ? 0 : word.size() - 1);
            std::memcpy(word.data(), converted.data(), kept);
        }
        if (!word.empty()) word[kept] = '\0';
        finish_line();
        return read_status::ok;
    }
    // The bytes after the kept ones, enough to tell whether the limit cut a
    // character in two.
    char next[3];
    std::size_t next_size = 0;
    for (int ch = peek_byte(purpose::line); ch != key_end && !is_white_space(ch);
         ch = peek_byte(purpose::line)) {
        if (kept + 1 < word.size()) {
            word[kept++] = static_cast<char>(ch);
        } else if (next_size < sizeof next) {
            next[next_size++] = static_cast<char>(ch);
        }
        ++pos_;
    }
    // Whole characters only: half of one would match nothing typed.
    kept = keys_.uncut_size({word.data(), kept}, {next, next_size});
    if (!word.empty()) word[kept] = '\0';
    finish_line();
    return read_status::ok;
}

read_status console_input::read_line(std::string& line, bool past_white_space) {
    line.clear();
    if (past_white_space && !skip_white_space()) return read_status::ended;
    if (peek_byte(purpose::line) == key_end) {
        term_.use_keys();
        ended_ = true;
        return read_status::ended;
    }
    for (int ch = peek_byte(purpose::line); ch != key_end && !is_line_end(ch);
         ch = peek_byte(purpose::line)) {
        if (line.size() < line_room) line += static_cast<char>(ch);
        ++pos_;
    }
    finish_line();
    return read_status::ok;
}

bool console_input::stored_text(std::string_view typed, std::string& stored) const {
    stored.assign(typed);
    if (code_page_ == code_page::bytes) return true;
    const bool beyond_ascii = std::any_of(
        typed.begin(), typed.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (!beyond_ascii) return true;
    if (keys_.terminal_charset() != charset::utf8) return false;
    stored.clear();
    std::size_t at = 0;
    return to_code_page(code_page_, typed, stored, at);
}

std::size_t console_input::last_typed_character(std::string_view stored) const {
    if (code_page_ != code_page::bytes) return stored.empty() ? 0 : stored.size() - 1;
    return keys_.last_character_start(stored);
}

bool console_input::holds_ignoring_case(std::string_view text, std::string_view piece) const {
    const charset cs = keys_.terminal_charset();
    if (code_page_ == code_page::bytes) return league::holds_ignoring_case(text, piece, cs);
    // Where the terminal speaks one byte a character, only ASCII is typed.
    if (cs != charset::utf8) return league::holds_ignoring_case(text, piece, charset::single_byte);
    std::string text_utf8;
    std::string piece_utf8;
    from_code_page(code_page_, text, text_utf8);
    from_code_page(code_page_, piece, piece_utf8);
    return league::holds_ignoring_case(text_utf8, piece_utf8, charset::utf8);
}

}  // namespace league
