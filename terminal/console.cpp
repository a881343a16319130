// SPDX-License-Identifier: MIT
#include "terminal/console.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "data/utf8.h"
#include "terminal/raw_io.h"
#include "terminal/word_tricks.h"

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

console::console(int in_fd, int out_fd, charset cs)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      term_(in_fd, cs == charset::utf8, is_terminal(in_fd) && is_terminal(out_fd) ? out_fd : -1),
      keys_(term_.is_terminal() ? cs : charset::single_byte),
      screen_(cs),
      decoder_(term_.erase_char(), keys_.terminal_charset() == charset::utf8,
               term_.is_terminal() && is_terminal(out_fd)),
      show_controls_(is_terminal(out_fd)),
      in_buf_(read_buffer_size),
      // Not cleared: a page is touched only when output reaches it. (new,
      // as older libc++ has no make_unique_for_overwrite.)
      out_buf_(new char[output_buffer_size]) {
    term_.use_keys();
}

console::~console() {
    flush();
}

void console::print(std::string_view text) {
    write_out(text);
}

void console::print_entry(std::string_view text) {
    if (show_controls_) {
        write_shown(text, false);
    } else {
        write_out(text);
    }
}

void console::print_then_entry(std::string_view own, std::string_view entry) {
    if (!show_controls_ && own.size() + entry.size() <= output_buffer_size - out_len_) {
        char* to = out_buf_.get() + out_len_;
        words::copy(to, own.data(), own.size());
        words::copy(to + own.size(), entry.data(), entry.size());
        out_len_ += own.size() + entry.size();
    } else {
        print(own);
        print_entry(entry);
    }
}

void console::write_out(std::string_view bytes) {
    // A plain copy: a listing is many short texts, and this is its hot path.
    // Once stopped, what goes into the buffer is never written.
    if (bytes.size() <= output_buffer_size - out_len_) {
        words::copy(out_buf_.get() + out_len_, bytes.data(), bytes.size());
        out_len_ += bytes.size();
    } else {
        write_out_past_buffer(bytes);
    }
}

void console::note_written(std::string_view bytes) {
    auto append = [](char* line, std::size_t& size, std::size_t room, std::string_view more) {
        const std::size_t n = std::min(room - size, more.size());
        std::memcpy(line + size, more.data(), n);
        size += n;
    };
    const std::size_t last = bytes.rfind('\n');
    if (last == std::string_view::npos) {
        append(open_line_, open_line_size_, sizeof open_line_, bytes);
        return;
    }
    const std::size_t before = last == 0 ? std::string_view::npos : bytes.rfind('\n', last - 1);
    if (before == std::string_view::npos) {
        std::memcpy(last_line_, open_line_, open_line_size_);
        last_line_size_ = open_line_size_;
        append(last_line_, last_line_size_, sizeof last_line_, bytes.substr(0, last + 1));
    } else {
        last_line_size_ = 0;
        append(last_line_, last_line_size_, sizeof last_line_,
               bytes.substr(before + 1, last - before));
    }
    open_line_size_ = 0;
    append(open_line_, open_line_size_, sizeof open_line_, bytes.substr(last + 1));
}

void console::write_now(std::string_view bytes) {
    if (stopped_ || output_gone_ || bytes.empty()) return;
    if (at_terminal()) note_written(bytes);
    if (write_all(out_fd_, bytes)) return;
    const int error = errno;
    out_errno_ = error;
    if (error == EIO && show_controls_) {
        // The terminal has hung up: the user has gone, as at the end of input.
        output_gone_ = true;
        input_closed_ = true;
        ended_ = true;
        return;
    }
    // Nobody may be told what happens next: nothing more must happen.
    constexpr std::string_view prefix = "write error: ";
    char text[sizeof reason_];
    std::memcpy(text, prefix.data(), prefix.size());
    std::string_view why = std::strerror(error);
    std::size_t n = std::min(why.size(), sizeof text - prefix.size());
    std::memcpy(text + prefix.size(), why.data(), n);
    stop({text, prefix.size() + n});
}

void console::stop(std::string_view reason) {
    flush();
    if (stopped_) return;
    stopped_ = true;
    input_closed_ = true;
    ended_ = true;
    reason_size_ = std::min(reason.size(), sizeof reason_);
    std::memcpy(reason_, reason.data(), reason_size_);
}

void console::write_out_past_buffer(std::string_view bytes) {
    if (stopped_ || output_gone_) return;
    flush();
    if (bytes.size() >= output_buffer_size) {
        write_now(bytes);
        return;
    }
    std::memcpy(out_buf_.get(), bytes.data(), bytes.size());
    out_len_ = bytes.size();
}

void console::flush() {
    const std::size_t pending = out_len_;
    out_len_ = 0;
    write_now({out_buf_.get(), pending});
}

void console::show_passing_line(std::string_view own, std::string_view entry,
                                std::string_view after) {
    if (!show_controls_ || stopped_ || output_gone_) return;
    erase_passing_line();
    open_line_before_passing_ = open_line_size_;
    print(own);
    print_entry(entry);
    print(after);
    flush();
    passing_columns_ = screen_.columns(own) + screen_.columns(entry) + screen_.columns(after);
}

void console::erase_passing_line() {
    if (passing_columns_ == 0) return;
    term_.forget_resume();
    // A line wider than the window took more than one row: each goes.
    const int width = terminal_window_size(out_fd_).columns;
    std::size_t rows = width > 0 ? (passing_columns_ - 1) / static_cast<std::size_t>(width) : 0;
    print("\r\x1b[K");
    for (; rows > 0; --rows) print("\x1b[A\x1b[K");
    flush();
    passing_columns_ = 0;
    open_line_size_ = open_line_before_passing_;
}

void console::use_code_page(code_page page) {
    if (!term_.is_terminal() || !show_controls_) return;
    code_page_ = page;
    screen_.use_code_page(page);
}

void console::write_shown(std::string_view bytes, bool echo) {
    if (!show_controls_ || words::plain_ascii(bytes)) {
        write_out(bytes);
        return;
    }
    write_units(bytes, echo);
}

void console::write_units(std::string_view bytes, bool echo) {
    // An echo is what was typed, in the terminal's charset; an entry is the
    // file's text, in the file's code page.
    while (!bytes.empty()) {
        screen_unit u = screen_.next_unit(bytes, echo, !echo);
        write_out(u.as_is ? bytes.substr(0, u.size) : std::string_view(u.shown, u.shown_size));
        bytes.remove_prefix(u.size);
    }
}

std::size_t console::shown_size(std::string_view entry) const {
    // To a pipe a byte is a column, with nothing to look up.
    return show_controls_ ? screen_.columns(entry) : entry.size();
}

std::size_t console::last_typed_character(std::string_view stored) const {
    if (code_page_ != code_page::bytes) return stored.empty() ? 0 : stored.size() - 1;
    return keys_.last_character_start(stored);
}

std::size_t console::echo_size(std::string_view stored) const {
    return show_controls_ ? screen_.echo_columns(stored) : stored.size();
}

int console::peek_byte(purpose why) {
    if (in_pos_ == in_len_) {
        if (input_closed_) return key_end;
        // The mode first: once the prompt shows, what the user types must
        // meet the mode meant for it.
        if (why == purpose::line) term_.use_lines();
        flush();
        if (input_closed_) return key_end;
        // Back from a stop, the screen may have been used by others.
        while (at_terminal() && !term_.wait_for_input()) {
            if (why == purpose::key) return key_resumed;
            repeat_prompt();
            flush();
        }
        const long n = read_some(in_fd_, in_buf_.data(), in_buf_.size());
        if (n <= 0) {
            // EIO at a terminal: it has hung up, the user has gone.
            if (n < 0 && !(errno == EIO && term_.is_terminal())) in_errno_ = errno;
            input_closed_ = true;
            return key_end;
        }
        in_pos_ = 0;
        in_len_ = static_cast<std::size_t>(n);
    }
    return static_cast<unsigned char>(in_buf_[in_pos_]);
}

int console::next_byte(purpose why) {
    int byte = peek_byte(why);
    if (byte >= 0) ++in_pos_;
    return byte;
}

int console::next_terminal_key() {
    for (;;) {
        int held = decoder_.held_key();
        if (held != no_key) return held;
        if (decoder_.in_sequence() && in_pos_ == in_len_ && !input_closed_ &&
            !readable_within(in_fd_, escape_wait_ms)) {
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
        if (d.byte_used) ++in_pos_;
        if (d.key != no_key) return d.key;
    }
}

void console::take_paste() {
    // Only the first line can be of use; the rest is read to the end marker
    // and dropped.
    pasted_size_ = 0;
    bool line_end = false;
    for (int key = next_terminal_key(); key != key_paste_end && key != key_end;
         key = next_terminal_key()) {
        if (line_end || key == key_resumed || pasted_size_ == paste_room) continue;
        pasted_[pasted_size_++] = key;
        line_end = key == key_enter || key == key_line_feed;
    }
}

int console::read_key() {
    int key = term_.is_terminal() ? next_terminal_key() : next_byte(purpose::key);
    if (key == key_paste_start) {
        take_paste();
        key = key_paste;
    }
    if (key == key_end) ended_ = true;
    return key;
}

int console::read_key_with_echo() {
    int key = read_key();
    if (key < 0) return key;
    char bytes[4];
    echo({bytes, key_bytes(key, bytes)});
    return key;
}

void console::echo(std::string_view bytes) {
    write_shown(bytes, true);
}

bool console::storable_key(std::string_view bytes) const {
    if (bytes.size() == 1) {
        const auto b = static_cast<unsigned char>(bytes[0]);
        if (b == 0) return false;
        if (at_terminal() && (b < 0x20 || b == 0x7f)) return false;
        if (at_terminal() && b >= 0x80 && keys_.terminal_charset() != charset::utf8) return false;
    }
    return keys_.storable(bytes);
}

void console::clear_screen() {
    if (at_terminal()) print("\x1b[H\x1b[2J");
}

void console::repeat_prompt() {
    // The cursor may stand anywhere on the line left behind.
    print("\n");
    print({last_line_, last_line_size_});
}

void console::show_free_room(std::size_t free) {
    if (!at_terminal()) return;
    for (std::size_t k = 0; k < free; ++k) print("_");
    print("\x1b[K");
    for (std::size_t k = 0; k < free; ++k) print("\b");
}

std::size_t console::stored_form(std::string_view typed, char (&stored)[4]) const {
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

bool console::is_line_end(int ch) const {
    // Enter typed ahead while keys were read arrives as a carriage return.
    return ch == '\n' || (ch == '\r' && term_.is_terminal());
}

void console::finish_line() {
    for (int ch = next_byte(purpose::line); ch != key_end && !is_line_end(ch);
         ch = next_byte(purpose::line)) {
    }
    if (at_terminal()) {
        // A pasted block gives its first line only: the rest must not become
        // commands.
        in_pos_ = in_len_;
        term_.discard_typed_ahead();
    }
    term_.use_keys();  // the line is in: back to single keys
    if (at_terminal()) drop_what_keeps_coming();
}

void console::drop_what_keeps_coming() {
    // A paste longer than the terminal's queue is still arriving after the
    // flush, and without paste markers, as they were off for the line: what
    // comes faster than a person types goes too.
    char scratch[4096];
    while (!input_closed_ && readable_within(in_fd_, escape_wait_ms)) {
        if (read_some(in_fd_, scratch, sizeof scratch) <= 0) input_closed_ = true;
    }
}

bool console::skip_white_space() {
    for (;;) {
        int ch = peek_byte(purpose::line);
        if (ch == key_end) {
            term_.use_keys();
            ended_ = true;
            return false;
        }
        if (!is_white_space(ch)) return true;
        ++in_pos_;
    }
}

read_status console::read_number(std::int16_t& value) {
    if (!skip_white_space()) return read_status::ended;
    // Within the line; at its end of input, nothing.
    auto peek = [this] { return peek_byte(purpose::line); };
    bool negative = false;
    int ch = peek();
    if (ch == '+' || ch == '-') {
        negative = ch == '-';
        ++in_pos_;
    }
    int base = 10;
    bool any_digit = false;
    if (peek() == '0') {
        ++in_pos_;
        any_digit = true;
        base = 8;
        if (peek() == 'x' || peek() == 'X') {
            ++in_pos_;
            base = 16;
        }
    }
    long magnitude = 0;
    for (int d = digit_value(peek()); d < base; d = digit_value(peek())) {
        any_digit = true;
        if (magnitude <= 32768) magnitude = magnitude * base + d;
        ++in_pos_;
    }
    finish_line();
    if (!any_digit) return read_status::no_number;
    long signed_value = negative ? -magnitude : magnitude;
    if (signed_value > 32767) signed_value = 32767;
    if (signed_value < -32768) signed_value = -32768;
    value = static_cast<std::int16_t>(signed_value);
    return read_status::ok;
}

read_status console::read_word(std::span<char> word) {
    if (!skip_white_space()) return read_status::ended;
    std::size_t kept = 0;
    if (code_page_ != code_page::bytes) {
        std::string typed;  // the whole word, to be converted
        for (int ch = peek_byte(purpose::line); ch != key_end && !is_white_space(ch);
             ch = peek_byte(purpose::line)) {
            typed += static_cast<char>(ch);
            if (kept + 1 < word.size()) word[kept++] = static_cast<char>(ch);
            ++in_pos_;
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
        ++in_pos_;
    }
    // Whole characters only: half of one would match nothing typed.
    kept = keys_.uncut_size({word.data(), kept}, {next, next_size});
    if (!word.empty()) word[kept] = '\0';
    finish_line();
    return read_status::ok;
}

read_status console::read_line(std::string& line, bool past_white_space) {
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
        ++in_pos_;
    }
    finish_line();
    return read_status::ok;
}

bool console::stored_text(std::string_view typed, std::string& stored) const {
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

int upper_case(int ch) {
    return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch;
}

}  // namespace league
