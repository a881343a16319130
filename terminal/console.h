// SPDX-License-Identifier: MIT
// The console: the only way the editor meets the user. Owns standard input
// (keys and lines, over one read buffer; at a terminal, its modes and the
// decoding of what its keys send) and standard output (buffered, flushed
// before every read and at the end; at a terminal, entry texts are shown so
// that they cannot drive it). Once output cannot be written, or the dialogue
// has found a reason to stop, it writes and reads nothing more.
#pragma once

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "data/code_page.h"
#include "terminal/key_decoder.h"
#include "terminal/screen_text.h"
#include "terminal/terminal.h"

namespace league {

inline constexpr int key_end = -1;  // input has ended: the user has gone
inline constexpr int key_backspace = 8;
inline constexpr int key_line_feed = 10;
inline constexpr int key_enter = 13;
inline constexpr int key_esc = 27;

enum class read_status { ok, no_number, ended };

class console {
public:
    // enc: what the terminal speaks, when in_fd or out_fd is one.
    console(int in_fd, int out_fd, encoding enc = encoding::single_byte);
    ~console();
    console(const console&) = delete;
    console& operator=(const console&) = delete;

    // Print: the program's own texts, to standard output. Inline, with
    // print_entry and shown_size: List calls them for every entry.
    void print(std::string_view text) { write_out(text); }
    // Console print: straight to the screen.
    void console_print(std::string_view text) { write_out(text); }
    // Text that comes from the data file.
    void print_entry(std::string_view text) {
        if (show_controls_) {
            write_shown(text, false);
        } else {
            write_out(text);
        }
    }
    void console_print_entry(std::string_view text) { print_entry(text); }
    // print(own), then print_entry(entry), in one call: List's two texts per
    // entry.
    void print_then_entry(std::string_view own, std::string_view entry) {
        if (!show_controls_ && own.size() + entry.size() <= output_buffer_size - out_len_) {
            char* to = out_buf_.get() + out_len_;
            copy(to, own.data(), own.size());
            copy(to + own.size(), entry.data(), entry.size());
            out_len_ += own.size() + entry.size();
        } else {
            print(own);
            print_entry(entry);
        }
    }

    // The next key: a byte, a character key (at a terminal in UTF-8), or
    // key_end.
    int read_key();
    int read_key_with_echo();
    // Typed bytes shown back as they were typed.
    void echo(std::string_view bytes);
    // "%i": skips white space across lines; optional sign, then 0x hex,
    // leading-0 octal or decimal, clamped to the 16-bit range. Takes the
    // whole line, however long.
    read_status read_number(std::int16_t& value);
    // "%s": skips white space, keeps at most word.size() - 1 bytes and a NUL;
    // takes the whole line, however long.
    read_status read_word(std::span<char> word);
    // What is left of a line after a number or a word: nothing, since those
    // take their whole line, so that no rest of it is read as keys.
    void discard_input();

    // True once a read has found that input has ended, or the console has
    // stopped.
    bool ended() const { return ended_; }
    void flush();

    // Writes out what is pending, then stops reading and writing for good;
    // reason (cut to a line) is what the program ends with. The first reason
    // is kept. A failed write to standard output stops the console itself.
    void stop(std::string_view reason);
    bool stopped() const { return stopped_; }
    std::string_view stop_reason() const { return {reason_, reason_size_}; }

    // True when an entry's text goes out as its bytes, a byte a column: not
    // at a terminal. List then makes its rows itself.
    bool prints_bytes() const { return !show_controls_; }
    // The columns an entry's text takes once printed, and those of an echo.
    std::size_t shown_size(std::string_view entry) const {
        // To a pipe a byte is a column, with nothing to look up.
        if (!show_controls_) return entry.size();
        return shown_size_of_any(entry);
    }
    // The columns the echo of a stored text took.
    std::size_t echo_size(std::string_view stored) const;
    // Where the last character of a stored text begins, combining marks with
    // it; whether a key's bytes may be stored (by the keys' encoding); and
    // the bytes a typed character is stored as, none when the file's code
    // page lacks it.
    std::size_t last_typed_character(std::string_view stored) const {
        if (code_page_ != text_encoding::bytes) return stored.empty() ? 0 : stored.size() - 1;
        return keys_.last_character_start(stored);
    }
    bool storable_key(std::string_view bytes) const { return keys_.storable(bytes); }
    std::size_t stored_form(std::string_view typed, char (&stored)[4]) const;

    // Entry texts in a code page, at a UTF-8 terminal: shown and typed as
    // UTF-8, one byte a character in the file; a character that the page
    // lacks rings the bell instead. At a terminal of one byte a character
    // only ASCII can be typed. Nothing changes through a pipe.
    void use_code_page(text_encoding encoding);

private:
    static constexpr std::size_t output_buffer_size = 65536;

    // Up to 32 bytes as two copies of one size that may overlap, inline: the
    // texts of a listing are that short, and a call costs more than them.
    static void copy(char* to, const char* from, std::size_t n) {
        if (n <= 16) {
            if (n >= 8) {
                copy_ends<8>(to, from, n);
            } else if (n >= 4) {
                copy_ends<4>(to, from, n);
            } else if (n > 0) {
                to[0] = from[0];
                to[n / 2] = from[n / 2];
                to[n - 1] = from[n - 1];
            }
        } else if (n <= 32) {
            copy_ends<16>(to, from, n);
        } else {
            std::memcpy(to, from, n);
        }
    }
    template <std::size_t size>
    static void copy_ends(char* to, const char* from, std::size_t n) {
        char first[size];
        char last[size];
        std::memcpy(first, from, size);
        std::memcpy(last, from + n - size, size);
        std::memcpy(to, first, size);
        std::memcpy(to + n - size, last, size);
    }
    std::size_t shown_size_of_any(std::string_view entry) const;
    enum class purpose { key, line };
    int peek_byte(purpose why);  // from the read buffer, or key_end
    int next_byte(purpose why);
    int next_terminal_key();
    bool is_line_end(int ch) const;
    // Takes the rest of the line, its end included; then single keys again.
    void finish_line();
    bool skip_white_space();
    void write_out(std::string_view bytes) {
        // A plain copy: a listing is many short texts, and this is its hot
        // path. Once stopped, what goes into the buffer is never written.
        if (bytes.size() <= output_buffer_size - out_len_) {
            copy(out_buf_.get() + out_len_, bytes.data(), bytes.size());
            out_len_ += bytes.size();
        } else {
            write_out_past_buffer(bytes);
        }
    }
    void write_out_past_buffer(std::string_view bytes);
    void write_now(std::string_view bytes);
    // Control bytes in caret notation when the screen is a terminal; an echo
    // keeps the moves of backspace, carriage return and line feed, and bell.
    void write_shown(std::string_view bytes, bool echo);
    // The slow part of it: unit by unit, for a text that is not plain ASCII.
    void write_units(std::string_view bytes, bool echo);

    int in_fd_;
    int out_fd_;
    text_encoding code_page_ = text_encoding::bytes;
    terminal term_;
    screen_text keys_;    // the rules for what is typed
    screen_text screen_;  // the rules for what is shown
    key_decoder decoder_;
    bool show_controls_;
    bool ended_ = false;
    bool input_closed_ = false;
    bool output_gone_ = false;  // a terminal that has hung up
    bool stopped_ = false;
    char reason_[160] = {};
    std::size_t reason_size_ = 0;

    std::vector<char> in_buf_;
    std::size_t in_pos_ = 0;
    std::size_t in_len_ = 0;

    std::unique_ptr<char[]> out_buf_;  // the first out_len_ bytes are unwritten
    std::size_t out_len_ = 0;
};

// Maps a to z onto A to Z; every other code is returned unchanged.
int upper_case(int ch);

// A printf-style text with one conversion (%i or %s, an optional '-' and a
// width), taken apart.
struct conversion {
    std::string_view before;
    std::string_view after;
    bool left = false;
    std::size_t width = 0;
};
conversion parse_conversion(std::string_view format);

// Room for any int in decimal, its sign included.
inline constexpr std::size_t decimal_digits = 12;
// value in decimal, written into digits. Inline: List calls it per entry.
inline std::string_view decimal(int value, std::span<char, decimal_digits> digits) {
    auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return {digits.data(), static_cast<std::size_t>(result.ptr - digits.data())};
}

// The dialogue's printf-style texts, each with one conversion: %i or %s,
// with an optional '-' and a width. Nothing is cut.
void print(console& con, std::string_view format, int value);
void print(console& con, std::string_view format, std::string_view entry);
void console_print(console& con, std::string_view format, std::string_view entry);

}  // namespace league
