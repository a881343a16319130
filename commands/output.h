// SPDX-License-Identifier: MIT
// A command's standard output. Through a pipe or into a file it gets the
// bytes as they are, and a failed write is found; at a terminal, texts from
// the file or the command line are shown so that they cannot drive it.
#pragma once

#include <cstddef>
#include <string_view>

#include "terminal/text_writer.h"

namespace league {

class output {
public:
    explicit output(int fd);
    bool at_terminal() const { return out_.shows_screen(); }

    // The command's own words.
    void put(std::string_view own) { out_.put(own); }
    // A text that is not the command's own: an entry, a file's name.
    void put_text(std::string_view text) { out_.put_text(text); }
    // Room for n bytes behind what is held, for a writer that fills it
    // itself: through a pipe or into a file only. took(end) keeps what it
    // wrote up to end.
    char* room(std::size_t n) { return out_.room(n); }
    void took(const char* end) { out_.took(end); }
    // False, with errno, when standard output took less than all of it.
    bool finish();

private:
    text_writer out_;
};

}  // namespace league
