// SPDX-License-Identifier: MIT
// A command's standard output. Through a pipe or into a file it gets the
// bytes as they are, and a failed write is found; at a terminal, texts from
// the file or the command line go through the console, which shows them so
// that they cannot drive it.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/console.h"

namespace league {

class output {
public:
    explicit output(int fd);
    bool at_terminal() const { return screen_.has_value(); }

    // The command's own words.
    void put(std::string_view own);
    // A text that is not the command's own: an entry, a file's name.
    void put_text(std::string_view text);
    // Room for n bytes behind what is held, for a writer that fills it
    // itself: through a pipe or into a file only. took(end) keeps what it
    // wrote up to end.
    char* room(std::size_t n) {
        if (used_ + n > size_ || size_ == 0) make_room(n);
        return buffer_.get() + used_;
    }
    void took(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }
    // False, with errno, when standard output took less than all of it.
    bool finish();

private:
    static constexpr std::size_t flush_size = 65536;
    void make_room(std::size_t n);
    void flush();

    int fd_;
    std::optional<console> screen_;
    // Its first used_ of size_ bytes are held. Left unset, not zeroed: a
    // listing of a few entries would spend most of its time clearing it.
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0;
    std::size_t used_ = 0;
    int failed_errno_ = 0;
};

}  // namespace league
