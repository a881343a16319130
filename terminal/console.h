// SPDX-License-Identifier: MIT
// The console: the only way the dialogue meets the user, over standard input
// and standard output.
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
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/code_page.h"
#include "terminal/key_decoder.h"
#include "terminal/locale.h"
#include "terminal/screen_text.h"
#include "terminal/terminal_modes.h"

namespace league {

inline constexpr int key_end = -1;  // input has ended: the user has gone
inline constexpr int key_backspace = 8;
inline constexpr int key_line_feed = 10;
inline constexpr int key_enter = 13;
inline constexpr int key_esc = 27;
inline constexpr int key_ctrl_l = 12;
// Events, at a terminal only; key_alt comes from the key decoder.
inline constexpr int key_paste = -6;
inline constexpr int key_resumed = -7;

enum class read_status { ok, no_number, ended };

class console {
public:
    // cs: what the terminal speaks, when in_fd or out_fd is one.
    console(int in_fd, int out_fd, charset cs = charset::single_byte);
    ~console();
    console(const console&) = delete;
    console& operator=(const console&) = delete;

    // The program's own texts.
    void print(std::string_view text);
    // A text that comes from the data file.
    void print_entry(std::string_view text);
    // print(own), then print_entry(entry), in one call: List's two texts per
    // entry at a terminal.
    void print_then_entry(std::string_view own, std::string_view entry);

    // The next key: a byte, a character key (at a terminal in UTF-8), an
    // event (at a terminal), or key_end.
    int read_key();
    // read_key(), and the key's echo; an event shows nothing.
    int read_key_with_echo();
    // The keys of the last paste up to its first line end, that included,
    // as read_key() gives keys; at most paste_room of them.
    static constexpr std::size_t paste_room = 256;
    std::span<const int> pasted() const { return {pasted_, pasted_size_}; }
    // Input and output both at a terminal: keys may be events, and the
    // screen can be drawn on.
    bool at_terminal() const { return term_.is_terminal() && show_controls_; }
    // At a terminal: a clear screen, the cursor at its top.
    void clear_screen();
    // A line end, then the last whole line written again: a prompt after a
    // stop.
    void repeat_prompt();
    // At a terminal: free underscores after the cursor and nothing beyond
    // them on the line, the cursor staying where it is.
    void show_free_room(std::size_t free);
    // Typed bytes shown back as they were typed.
    void echo(std::string_view bytes);
    // "%i": skips white space across lines; optional sign, then 0x hex,
    // leading-0 octal or decimal, clamped to the 16-bit range. Takes the
    // whole line, however long.
    read_status read_number(std::int16_t& value);
    // "%s": skips white space, keeps at most word.size() - 1 bytes and a NUL;
    // takes the whole line, however long.
    read_status read_word(std::span<char> word);
    // The next line as typed, its end left out, an empty one too; at most
    // line_room bytes of it kept. For the terminal's own rules of a line.
    // past_white_space: white space is skipped first, across lines, as
    // read_word skips it, so an empty line waits for the next one.
    static constexpr std::size_t line_room = 4096;
    read_status read_line(std::string& line, bool past_white_space = false);
    // A typed text as the file stores it: in its code page, when it has one.
    // False when the page cannot hold it, or a terminal of one byte a
    // character typed a byte from 0x80 up.
    bool stored_text(std::string_view typed, std::string& stored) const;
    // What a stored text's bytes are read as, to fold their case: the
    // terminal's charset, or one byte a character for a code page's.
    charset text_charset() const {
        return code_page_ == code_page::bytes ? keys_.terminal_charset() : charset::single_byte;
    }

    // True once a read has found that input has ended, or the console has
    // stopped.
    bool ended() const { return ended_; }
    // The errno of the read of standard input that failed, or 0: input that
    // ended so is no end the user chose. A terminal that has hung up is an
    // end.
    int input_error() const { return in_errno_; }
    void flush();

    // Writes out what is pending, then stops reading and writing for good;
    // reason (cut to a line) is what the program ends with. The first reason
    // is kept. A failed write to standard output stops the console itself.
    void stop(std::string_view reason);
    bool stopped() const { return stopped_; }
    std::string_view stop_reason() const { return {reason_, reason_size_}; }
    // The errno of the write to standard output that failed (EIO when the
    // terminal hung up), or 0: what a caller that must not report success
    // over lost output checks.
    int output_error() const { return out_errno_; }

    // True when an entry's text goes out as its bytes, a byte a column: not
    // at a terminal. List then makes its rows itself.
    bool prints_bytes() const { return !show_controls_; }
    // Output is a terminal: a person watches the screen.
    bool shows_screen() const { return show_controls_; }
    // On the screen only, written out at once: a line that stands while the
    // program waits, own then entry (as print_entry shows it) then after,
    // until erase_passing_line takes it away again.
    void show_passing_line(std::string_view own, std::string_view entry, std::string_view after);
    // Also forgets a stop and resume that came while the line stood: the
    // wait it stood for is over, and what follows is printed afresh.
    void erase_passing_line();
    // The columns an entry's text takes once printed.
    std::size_t shown_size(std::string_view entry) const;
    // The columns the echo of a stored text took.
    std::size_t echo_size(std::string_view stored) const;
    // Where the last character of a stored text begins, combining marks with
    // it: what one Backspace takes back.
    std::size_t last_typed_character(std::string_view stored) const;
    // Whether a key's bytes may be stored (by the keys' charset). Never a
    // NUL; at a terminal no control byte either, and of one byte a
    // character nothing from 0x80 up.
    bool storable_key(std::string_view bytes) const;
    // The bytes a typed character is stored as; none when the file's code
    // page lacks it.
    std::size_t stored_form(std::string_view typed, char (&stored)[4]) const;

    // Entry texts in a code page, at a UTF-8 terminal: shown and typed as
    // UTF-8, one byte a character in the file; a character that the page
    // lacks rings the bell instead. At a terminal of one byte a character
    // only ASCII can be typed. Nothing changes through a pipe.
    void use_code_page(code_page page);

private:
    static constexpr std::size_t output_buffer_size = 65536;

    enum class purpose { key, line };
    int peek_byte(purpose why);  // from the read buffer, or key_end
    int next_byte(purpose why);
    int next_terminal_key();
    int next_decoded_key();
    void take_paste();
    void note_written(std::string_view bytes);
    bool is_line_end(int ch) const;
    // Takes the rest of the line, its end included; then single keys again.
    void finish_line();
    void drop_what_keeps_coming();
    bool skip_white_space();
    void write_out(std::string_view bytes);
    void write_out_past_buffer(std::string_view bytes);
    void write_now(std::string_view bytes);
    // Control bytes in caret notation when the screen is a terminal; an echo
    // keeps the moves of backspace, carriage return and line feed.
    void write_shown(std::string_view bytes, bool echo);
    // The slow part of it: unit by unit, for a text that is not plain ASCII.
    void write_units(std::string_view bytes, bool echo);

    int in_fd_;
    int out_fd_;
    code_page code_page_ = code_page::bytes;
    terminal_modes term_;
    screen_text keys_;    // the rules for what is typed
    screen_text screen_;  // the rules for what is shown
    key_decoder decoder_;
    bool show_controls_;
    bool ended_ = false;
    bool input_closed_ = false;
    bool output_gone_ = false;  // a terminal that has hung up
    int out_errno_ = 0;
    int in_errno_ = 0;
    // The columns of the passing line on the screen; 0 for none.
    std::size_t passing_columns_ = 0;
    std::size_t open_line_before_passing_ = 0;
    bool stopped_ = false;
    char reason_[160] = {};
    std::size_t reason_size_ = 0;

    std::vector<char> in_buf_;
    std::size_t in_pos_ = 0;
    std::size_t in_len_ = 0;

    std::unique_ptr<char[]> out_buf_;  // the first out_len_ bytes are unwritten
    std::size_t out_len_ = 0;

    int pasted_[paste_room] = {};
    std::size_t pasted_size_ = 0;
    // At a terminal: the last whole line written, and the line after it so
    // far (both cut to their room).
    char last_line_[256] = {};
    std::size_t last_line_size_ = 0;
    char open_line_[256] = {};
    std::size_t open_line_size_ = 0;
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
