// SPDX-License-Identifier: MIT
// The lines of standard input as add - reads them. One text a line: a line
// ends at LF and one CR before it is dropped; a last line without LF counts;
// a byte order mark before the first line is no part of it.
#pragma once

#include <cstddef>
#include <string>

namespace league {

class line_reader {
public:
    explicit line_reader(int fd) : fd_(fd) {}
    // False at the end of input; errno set when a read failed.
    bool next(std::string& line);
    // The number of the line next gave last, from 1.
    long number() const { return number_; }
    bool failed() const { return failed_; }

private:
    // A line this long fits no field, so the rest of it need not be held:
    // what is here is enough to refuse it.
    static constexpr std::size_t longest_line = 65536;
    void fill();

    int fd_;
    std::string buffer_;
    std::size_t pos_ = 0;
    bool ended_ = false;
    bool failed_ = false;
    long number_ = 0;
};

}  // namespace league
