// SPDX-License-Identifier: MIT
// An entry's number as the listings print it: counted up in decimal in
// place, so that a listing divides nothing per entry.
#pragma once

#include <cstddef>

namespace league {

// Blanks in front of the digits and one behind them: eight bytes read from
// digits() or padded() cover the number and that blank and never run past
// the buffer.
class entry_number {
public:
    // least: the columns the number takes at the least, right-aligned.
    explicit entry_number(std::size_t least = 1) : least_(least), size_(least) {}

    void next() {
        char* d = text_ + half - 1;
        while (*d == '9') *d-- = '0';
        if (*d == ' ') {
            *d = '1';
            ++digits_;
            size_ = digits_ > least_ ? digits_ : least_;
        } else {
            ++*d;
        }
    }
    // The number in size() columns: its digits, or least of them.
    std::size_t size() const { return size_; }
    const char* digits() const { return text_ + half - size_; }
    // The number right-aligned in width columns, no fewer than size().
    const char* padded(std::size_t width) const { return text_ + half - width; }
    static constexpr std::size_t half = 8;  // more digits than any 16-bit count has

private:
    char text_[2 * half] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::size_t least_;
    std::size_t digits_ = 0;
    std::size_t size_;
};

}  // namespace league
