// SPDX-License-Identifier: MIT
// A command's standard output. Through a pipe or into a file it gets the
// bytes as they are, and a failed write is found; at a terminal, texts from
// the file or the command line go through the console, which shows them so
// that they cannot drive it.
#pragma once

#include <cstddef>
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
    // False, with errno, when standard output took less than all of it.
    bool finish();

private:
    static constexpr std::size_t flush_size = 65536;
    void flush();

    int fd_;
    std::optional<console> screen_;
    std::string buffer_;
    int failed_errno_ = 0;
};

}  // namespace league
