// SPDX-License-Identifier: MIT
// The console's output: the program's texts and the file's through the safe
// writer, written out before every read; at a terminal also the last line
// (to show a prompt again after a stop) and the line that stands while the
// program waits. A failed write stops it; a terminal that hung up is gone.
// Internal to the console.
#pragma once

#include <cstddef>
#include <string_view>

#include "data/code_page.h"
#include "terminal/locale.h"
#include "terminal/screen_text.h"
#include "terminal/terminal_modes.h"
#include "terminal/text_writer.h"

namespace league {

class console_output {
public:
    // cs: what the terminal speaks, when fd is one. term: the modes of
    // standard input; with fd a terminal too, the screen is drawn on.
    console_output(int fd, charset cs, terminal_modes& term);
    console_output(const console_output&) = delete;
    console_output& operator=(const console_output&) = delete;

    void print(std::string_view own) {
        out_.put(own);
        if (out_.error() != 0) failed();
    }
    void print_entry(std::string_view text) {
        out_.put_text(text, shown_as::entry);
        if (out_.error() != 0) failed();
    }
    void print_then_entry(std::string_view own, std::string_view entry);
    // For bytes that go out as they are: see console::room.
    char* room(std::size_t n) { return out_.room(n); }
    void took(const char* end) {
        out_.took(end);
        if (out_.error() != 0) failed();
    }
    void echo(std::string_view bytes) {
        out_.put_text(bytes, shown_as::echo);
        if (out_.error() != 0) failed();
    }
    void flush();
    void stop(std::string_view reason);

    bool stopped() const { return stopped_; }
    // A terminal that has hung up: the user has gone.
    bool gone() const { return gone_; }
    // Nothing more is written, nor read.
    bool finished() const { return stopped_ || gone_; }
    std::string_view stop_reason() const { return {reason_, reason_size_}; }
    int output_error() const { return errno_; }
    bool shows_screen() const { return out_.shows_screen(); }
    // Input and output both at a terminal.
    bool at_terminal() const { return term_.is_terminal() && out_.shows_screen(); }

    void repeat_prompt();
    void show_passing_line(std::string_view own, std::string_view entry, std::string_view after);
    void erase_passing_line();
    std::size_t shown_size(std::string_view entry) const {
        // To a pipe a byte is a column, with nothing to look up.
        return shows_screen() ? out_.screen().columns(entry) : entry.size();
    }
    std::size_t echo_size(std::string_view stored) const {
        return shows_screen() ? out_.screen().echo_columns(stored) : stored.size();
    }
    void use_code_page(code_page page) { out_.screen().use_code_page(page); }

private:
    static void note_written(void* self, std::string_view bytes);
    // A write that failed, found at once: the console stops, or is gone.
    void failed();

    int fd_;
    terminal_modes& term_;
    text_writer out_;
    bool stopped_ = false;
    bool gone_ = false;
    int errno_ = 0;
    char reason_[160] = {};
    std::size_t reason_size_ = 0;
    // The columns of the passing line on the screen; 0 for none.
    std::size_t passing_columns_ = 0;
    std::size_t open_line_before_passing_ = 0;
    // At a terminal: the last whole line written, and the line after it so
    // far (both cut to their room).
    char last_line_[256] = {};
    std::size_t last_line_size_ = 0;
    char open_line_[256] = {};
    std::size_t open_line_size_ = 0;
};

}  // namespace league
