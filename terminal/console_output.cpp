// SPDX-License-Identifier: MIT
#include "terminal/console_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "terminal/raw_io.h"

namespace league {

// Passes text to out_ and turns the first failed write into a lasting state, gone_ or stopped_,
// after which flush() does nothing. With input and output both at a terminal, note_written copies
// what is written into last_line_ and open_line_, which repeat_prompt and the passing line rely
// on. A passing line stands while passing_columns_ is not 0, and is erased before another is
// shown.
console_output::console_output(int fd, charset cs, terminal_modes& term)
    : fd_(fd), term_(term), out_(fd, is_terminal(fd) ? std::optional<charset>(cs) : std::nullopt) {
    if (at_terminal()) out_.watch_writes(note_written, this);
}

void console_output::print_then_entry(std::string_view own, std::string_view entry) {
    out_.put_then_text(own, entry, shown_as::entry);
    if (out_.error() != 0) failed();
}

// With "Na" open, "me?\n> " makes "Name?\n" the last line and leaves "> " open; "me?\nOK\n> "
// makes it "OK\n", and the old open line is dropped.
void console_output::note_written(void* self, std::string_view bytes) {
    auto& o = *static_cast<console_output*>(self);
    auto append = [](char* line, std::size_t& size, std::size_t room, std::string_view more) {
        const std::size_t n = std::min(room - size, more.size());
        std::memcpy(line + size, more.data(), n);
        size += n;
    };
    const std::size_t last = bytes.rfind('\n');
    if (last == std::string_view::npos) {
        append(o.open_line_, o.open_line_size_, sizeof o.open_line_, bytes);
        return;
    }
    // With the newline at 0, last - 1 would wrap to npos and find that same newline again.
    const std::size_t before = last == 0 ? std::string_view::npos : bytes.rfind('\n', last - 1);
    if (before == std::string_view::npos) {
        std::memcpy(o.last_line_, o.open_line_, o.open_line_size_);
        o.last_line_size_ = o.open_line_size_;
        append(o.last_line_, o.last_line_size_, sizeof o.last_line_, bytes.substr(0, last + 1));
    } else {
        o.last_line_size_ = 0;
        append(o.last_line_, o.last_line_size_, sizeof o.last_line_,
               bytes.substr(before + 1, last - before));
    }
    o.open_line_size_ = 0;
    append(o.open_line_, o.open_line_size_, sizeof o.open_line_, bytes.substr(last + 1));
}

void console_output::flush() {
    if (finished()) return;
    if (!out_.flush()) failed();
}

void console_output::failed() {
    if (finished()) return;
    const int error = out_.error();
    errno_ = error;
    out_.stop_writing();
    // Being gone leaves no reason; any other error, or EIO away from a screen, is a stop with one.
    if (error == EIO && out_.shows_screen()) {
        // The terminal has hung up: the user has gone, as at the end of input.
        gone_ = true;
        return;
    }
    // Nobody may be told what happens next: nothing more must happen.
    constexpr std::string_view prefix = "write error: ";
    std::memcpy(reason_, prefix.data(), prefix.size());
    const std::string_view why = std::strerror(error);
    // The prefix takes 13 of the 160 bytes, so at most 147 are left; no zero ends the text, its
    // size does.
    const std::size_t n = std::min(why.size(), sizeof reason_ - prefix.size());
    std::memcpy(reason_ + prefix.size(), why.data(), n);
    reason_size_ = prefix.size() + n;
    stopped_ = true;
}

void console_output::stop(std::string_view reason) {
    flush();
    // If the flush failed and stopped the console, its write error stays the reason.
    if (stopped_) return;
    stopped_ = true;
    out_.stop_writing();
    reason_size_ = std::min(reason.size(), sizeof reason_);
    std::memcpy(reason_, reason.data(), reason_size_);
}

void console_output::repeat_prompt() {
    // The cursor may stand anywhere on the line left behind.
    print("\n");
    print({last_line_, last_line_size_});
}

void console_output::show_passing_line(std::string_view own, std::string_view entry,
                                       std::string_view after) {
    if (!shows_screen() || finished()) return;
    erase_passing_line();
    // note_written adds the passing text to open_line_ too; this size lets the erase cut it off
    // again.
    open_line_before_passing_ = open_line_size_;
    print(own);
    print_entry(entry);
    print(after);
    flush();
    const screen_text& screen = out_.screen();
    passing_columns_ = screen.columns(own) + screen.columns(entry) + screen.columns(after);
}

void console_output::erase_passing_line() {
    if (passing_columns_ == 0) return;
    term_.forget_resume();
    // A line wider than the window took more than one row: each goes.
    const int width = terminal_window_size(fd_).columns;
    // At width 80, 80 columns give 0 further rows and 81 give 1. An unknown width clears only the
    // cursor's row.
    std::size_t rows = width > 0 ? (passing_columns_ - 1) / static_cast<std::size_t>(width) : 0;
    print("\r\x1b[K");
    for (; rows > 0; --rows) print("\x1b[A\x1b[K");
    flush();
    passing_columns_ = 0;
    // Comes after the flush, so that the erasing bytes just noted are cut off too.
    open_line_size_ = open_line_before_passing_;
}

}  // namespace league
