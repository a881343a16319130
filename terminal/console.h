// SPDX-License-Identifier: MIT
// The console: the only way the dialogue meets the user, over standard input
// and standard output. Its output and its input are rooms of their own
// (console_output.h, console_input.h); this is what the dialogue sees.
//
// What it promises:
// - Output is buffered and goes out in the order given: before every read,
//   on flush() and when the console goes away, so that each prompt shows
//   before the key or line it asks for is read.
// - print() writes the program's own texts as they are. print_entry() writes
//   a text from the data file: at a terminal so that it cannot drive it
//   (controls in caret notation, bytes that are no character as <XX>, a code
//   page's characters in the terminal's charset); elsewhere as its bytes.
// - Keys and lines come from one read buffer, in the order they were typed.
//   A key is read without echo and without Enter; at a terminal, cursor and
//   function keys are swallowed whole, Backspace is 8 however it is sent,
//   and in UTF-8 a character of several bytes is one key. A number or a
//   word takes its whole line, its end included: no rest of the line is ever
//   read as keys.
// - At a terminal it switches between the mode for keys and the mode for
//   lines, and gives the terminal back as it found it on every way out.
// - At a terminal (input and output both one), keys also come as events:
//   key_alt (Esc and a key at once), key_paste (a bracketed paste, its text
//   in pasted()) and key_resumed (the program was stopped and is back: what
//   the screen showed may be gone). A line read there prints its prompt, the
//   last whole line written, again after a stop; once the line is in, what
//   was typed ahead behind it is thrown away. Elsewhere keys are bytes only.
// - Once input has ended, ended() is true and every read gives key_end or
//   read_status::ended; a terminal that has hung up ends it too. Any other
//   write that fails stops the console; once stopped, it writes and reads
//   nothing more, and stop_reason() says why.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "data/code_page.h"
#include "terminal/console_input.h"
#include "terminal/console_output.h"
#include "terminal/locale.h"
#include "terminal/terminal_modes.h"

namespace league {

class console {
public:
    // cs: what the terminal speaks, when in_fd or out_fd is one.
    console(int in_fd, int out_fd, charset cs = charset::single_byte);
    ~console();
    console(const console&) = delete;
    console& operator=(const console&) = delete;

    // The program's own texts.
    void print(std::string_view text) { out_.print(text); }
    // A text that comes from the data file.
    void print_entry(std::string_view text) { out_.print_entry(text); }
    // print(own), then print_entry(entry), in one call: List's two texts per
    // entry at a terminal.
    void print_then_entry(std::string_view own, std::string_view entry) {
        out_.print_then_entry(own, entry);
    }

    // The next key: a byte, a character key (at a terminal in UTF-8), an
    // event (at a terminal), or key_end.
    int read_key() { return in_.read_key(); }
    // read_key(), and the key's echo; an event shows nothing.
    int read_key_with_echo();
    // The keys of the last paste up to its first line end, that included,
    // as read_key() gives keys; at most paste_room of them.
    static constexpr std::size_t paste_room = console_input::paste_room;
    std::span<const int> pasted() const { return in_.pasted(); }
    // The last paste held more than its first line: a list, perhaps.
    bool pasted_more_lines() const { return in_.pasted_more_lines(); }
    // Input and output both at a terminal: keys may be events, and the
    // screen can be drawn on.
    bool at_terminal() const { return out_.at_terminal(); }
    // At a terminal: a clear screen, the cursor at its top.
    void clear_screen();
    // A line end, then the last whole line written again: a prompt after a
    // stop.
    void repeat_prompt() { out_.repeat_prompt(); }
    // At a terminal: free underscores after the cursor and nothing beyond
    // them on the line, the cursor staying where it is.
    void show_free_room(std::size_t free);
    // Typed bytes shown back as they were typed.
    void echo(std::string_view bytes) { out_.echo(bytes); }
    // "%i": skips white space across lines; optional sign, then 0x hex,
    // leading-0 octal or decimal, clamped to the 16-bit range. Takes the
    // whole line, however long.
    read_status read_number(std::int16_t& value) { return in_.read_number(value); }
    // "%s": skips white space, keeps at most word.size() - 1 bytes and a NUL;
    // takes the whole line, however long.
    read_status read_word(std::span<char> word) { return in_.read_word(word); }
    // The next line as typed, its end left out, an empty one too; at most
    // line_room bytes of it kept. For the terminal's own rules of a line.
    // past_white_space: white space is skipped first, across lines, as
    // read_word skips it, so an empty line waits for the next one.
    static constexpr std::size_t line_room = console_input::line_room;
    read_status read_line(std::string& line, bool past_white_space = false) {
        return in_.read_line(line, past_white_space);
    }
    // A typed text as the file stores it: in its code page, when it has one.
    // False when the page cannot hold it, or a terminal of one byte a
    // character typed a byte from 0x80 up.
    bool stored_text(std::string_view typed, std::string& stored) const {
        return in_.stored_text(typed, stored);
    }
    // Whether a stored text holds a stored piece ignoring case, as find -i
    // judges it: a code page's bytes as the characters they stand for at a
    // UTF-8 terminal, else by the terminal's charset.
    bool holds_ignoring_case(std::string_view text, std::string_view piece) const {
        return in_.holds_ignoring_case(text, piece);
    }

    // True once a read has found that input has ended, or the console has
    // stopped.
    bool ended() const { return in_.ended(); }
    // The errno of the read of standard input that failed, or 0: input that
    // ended so is no end the user chose. A terminal that has hung up is an
    // end.
    int input_error() const { return in_.input_error(); }
    void flush() { out_.flush(); }

    // Writes out what is pending, then stops reading and writing for good;
    // reason (cut to a line) is what the program ends with. The first reason
    // is kept. A failed write to standard output stops the console itself.
    void stop(std::string_view reason) { out_.stop(reason); }
    bool stopped() const { return out_.stopped(); }
    std::string_view stop_reason() const { return out_.stop_reason(); }
    // The errno of the write to standard output that failed (EIO when the
    // terminal hung up), or 0: what a caller that must not report success
    // over lost output checks.
    int output_error() const { return out_.output_error(); }

    // True when an entry's text goes out as its bytes, a byte a column: not
    // at a terminal. List then makes its rows itself.
    bool prints_bytes() const { return !out_.shows_screen(); }
    // Then List writes its rows in place: room for n bytes behind what is
    // held, and took(end) keeps what was written up to end.
    char* room(std::size_t n) { return out_.room(n); }
    void took(const char* end) { out_.took(end); }
    // Output is a terminal: a person watches the screen.
    bool shows_screen() const { return out_.shows_screen(); }
    // On the screen only, written out at once: a line that stands while the
    // program waits, own then entry (as print_entry shows it) then after,
    // until erase_passing_line takes it away again.
    void show_passing_line(std::string_view own, std::string_view entry, std::string_view after) {
        out_.show_passing_line(own, entry, after);
    }
    // Also forgets a stop and resume that came while the line stood: the
    // wait it stood for is over, and what follows is printed afresh.
    void erase_passing_line() { out_.erase_passing_line(); }
    // The columns an entry's text takes once printed.
    std::size_t shown_size(std::string_view entry) const { return out_.shown_size(entry); }
    // The columns the echo of a stored text took.
    std::size_t echo_size(std::string_view stored) const { return out_.echo_size(stored); }
    // Where the last character of a stored text begins, combining marks with
    // it: what one Backspace takes back.
    std::size_t last_typed_character(std::string_view stored) const {
        return in_.last_typed_character(stored);
    }
    // Whether a key's bytes may be stored (by the keys' charset). Never a
    // NUL; at a terminal no control byte either, and of one byte a
    // character nothing from 0x80 up.
    bool storable_key(std::string_view bytes) const { return in_.storable_key(bytes); }
    // The bytes a typed character is stored as; none when the file's code
    // page lacks it.
    std::size_t stored_form(std::string_view typed, char (&stored)[4]) const {
        return in_.stored_form(typed, stored);
    }

    // Entry texts in a code page, at a UTF-8 terminal: shown and typed as
    // UTF-8, one byte a character in the file; a character that the page
    // lacks rings the bell instead. At a terminal of one byte a character
    // only ASCII can be typed. Nothing changes through a pipe.
    void use_code_page(code_page page);

private:
    terminal_modes term_;
    console_output out_;
    console_input in_;
};

// Maps a to z onto A to Z; every other code is returned unchanged.
int upper_case(int ch);

// Room for any int in decimal, its sign included.
inline constexpr std::size_t decimal_digits = 12;
// value in decimal, written into digits.
inline std::string_view decimal(int value, std::span<char, decimal_digits> digits) {
    auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return {digits.data(), static_cast<std::size_t>(result.ptr - digits.data())};
}

}  // namespace league
