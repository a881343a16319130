// SPDX-License-Identifier: MIT
// The one safe writer of texts to a descriptor: through a buffer, and at a
// terminal by the screen rule, so that a text that is not the program's own
// (an entry, a name, an argument) cannot drive the terminal.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "terminal/locale.h"
#include "terminal/screen_text.h"

namespace league {

// How a text that is not the program's own is shown at a terminal.
enum class shown_as {
    entry,  // a stored text, in the file's code page if it has one
    typed,  // a text in the terminal's charset: a name, an argument
    echo,   // what was typed, its moves (backspace, line ends, bell) kept
};

class text_writer {
public:
    // screen: the charset of the terminal that fd is; none when fd is no
    // terminal, and every text goes out as its bytes.
    text_writer(int fd, std::optional<charset> screen);
    text_writer(const text_writer&) = delete;
    text_writer& operator=(const text_writer&) = delete;

    bool shows_screen() const { return shows_screen_; }
    const screen_text& screen() const { return screen_; }
    screen_text& screen() { return screen_; }

    // The program's own words, as they are.
    void put(std::string_view own);
    // A text that is not: at a terminal by the screen rule.
    void put_text(std::string_view text, shown_as as = shown_as::entry);
    // Both, the one then the other: a row of a listing, copied whole when
    // the text is plain.
    void put_then_text(std::string_view own, std::string_view text, shown_as as);
    // Room for n bytes behind what is held, for a writer that fills it
    // itself with what put could take; took(end) keeps what it wrote up to
    // end.
    char* room(std::size_t n) {
        if (used_ + n > size_ || size_ == 0) make_room(n);
        return buffer_.get() + used_;
    }
    void took(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
    // Bytes that room and put can take without a write.
    std::size_t room_left() const { return size_ - used_; }

    // Told every run of bytes just before it is written: a console keeps
    // the line it may have to show again.
    using watch = void (*)(void* owner, std::string_view bytes);
    void watch_writes(watch w, void* owner) {
        watch_ = w;
        owner_ = owner;
    }
    // Writes out what is held. False once a write has failed (error() says
    // why) or writing was stopped: nothing more is written then.
    bool flush();
    // Nothing held or put afterwards is written.
    void stop_writing() {
        stopped_ = true;
        used_ = 0;
    }
    int error() const { return error_; }

private:
    static constexpr std::size_t flush_size = 65536;
    void make_room(std::size_t n);
    void put_units(std::string_view text, shown_as as);

    int fd_;
    bool shows_screen_;
    screen_text screen_;
    // Not cleared: only what was written is read. Its first used_ bytes are
    // held.
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
    bool stopped_ = false;
    int error_ = 0;
    watch watch_ = nullptr;
    void* owner_ = nullptr;
};

}  // namespace league
