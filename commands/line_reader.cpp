// SPDX-License-Identifier: MIT
#include "commands/line_reader.h"

#include "terminal/raw_io.h"

namespace league {

// Cuts a descriptor's bytes into lines: next looks for LF from pos_ on and has fill add a chunk
// until one turns up, input ends or the unfinished line outgrows longest_line.
bool line_reader::next(std::string& line) {
    line.clear();
    for (;;) {
        std::size_t lf = buffer_.find('\n', pos_);
        if (lf != std::string::npos) {
            line.assign(buffer_, pos_, lf - pos_);
            pos_ = lf + 1;
            break;
        }
        if (ended_ || buffer_.size() - pos_ > longest_line) {
            // After a final LF nothing is left, so "a\n" gives one line and no empty second.
            if (pos_ == buffer_.size()) return false;
            line.assign(buffer_, pos_);
            pos_ = buffer_.size();
            if (!ended_) {
                ++number_;
                return true;
            }
            break;
        }
        fill();
    }
    ++number_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    return true;
}

void line_reader::fill() {
    // Drops the lines already given; pos_ must go back to 0 with them.
    buffer_.erase(0, pos_);
    pos_ = 0;
    char chunk[65536];
    const long n = read_some(fd_, chunk, sizeof chunk);
    if (n < 0) failed_ = true;
    // A failed read also ends the input: next still gives the bytes held, then false.
    if (n <= 0) {
        ended_ = true;
        return;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
}

}  // namespace league
