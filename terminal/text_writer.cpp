// SPDX-License-Identifier: MIT
#include "terminal/text_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "terminal/raw_io.h"
#include "terminal/word_tricks.h"

namespace league {

text_writer::text_writer(int fd, std::optional<charset> screen)
    : fd_(fd), shows_screen_(screen.has_value()), screen_(screen.value_or(charset::single_byte)) {}

void text_writer::put(std::string_view own) {
    // A plain copy: a listing is many short texts, and this is its hot path.
    char* to = room(own.size());
    words::copy(to, own.data(), own.size());
    used_ += own.size();
}

void text_writer::put_text(std::string_view text, shown_as as) {
    if (!shows_screen_ || words::plain_ascii(text)) {
        put(text);
    } else {
        put_units(text, as);
    }
}

void text_writer::put_then_text(std::string_view own, std::string_view text, shown_as as) {
    if (shows_screen_ && !words::plain_ascii(text)) {
        put(own);
        put_units(text, as);
        return;
    }
    char* to = room(own.size() + text.size());
    words::copy(to, own.data(), own.size());
    words::copy(to + own.size(), text.data(), text.size());
    used_ += own.size() + text.size();
}

void text_writer::put_units(std::string_view text, shown_as as) {
    // An echo is what was typed, in the terminal's charset; an entry is the
    // file's text, in the file's code page.
    const bool echo = as == shown_as::echo;
    const bool from_file = as == shown_as::entry;
    while (!text.empty()) {
        const screen_unit u = screen_.next_unit(text, echo, from_file);
        put(u.as_is ? text.substr(0, u.size) : std::string_view(u.shown, u.shown_size));
        text.remove_prefix(u.size);
    }
}

void text_writer::make_room(std::size_t n) {
    if (used_ > 0 && used_ + n > flush_size) flush();
    if (used_ + n <= size_ && size_ > 0) return;
    // (new, as older libc++ has no make_unique_for_overwrite.)
    const std::size_t size = std::max(flush_size, used_ + n);
    std::unique_ptr<char[]> grown(new char[size]);
    if (used_ > 0) std::memcpy(grown.get(), buffer_.get(), used_);
    buffer_ = std::move(grown);
    size_ = size;
}

bool text_writer::flush() {
    const std::string_view held(buffer_.get(), used_);
    used_ = 0;
    if (stopped_ || error_ != 0) return false;
    if (held.empty()) return true;
    if (watch_ != nullptr) watch_(owner_, held);
    if (write_all(fd_, held)) return true;
    error_ = errno;
    return false;
}

}  // namespace league
