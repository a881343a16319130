// SPDX-License-Identifier: MIT
// Test names for table cases that carry no name of their own, made from
// the bytes that the case is about.
#pragma once

#include <string>
#include <string_view>

namespace league::test {

// text as a test name may spell it: letters and digits as they are, a space
// as _, a few signs and controls by name, any other byte as _XX_. Two texts
// of one table that come out alike make GoogleTest refuse the table.
inline std::string identifier_of(std::string_view text) {
    constexpr char hex[] = "0123456789ABCDEF";
    std::string name;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
            name += c;
            continue;
        }
        switch (c) {
            case ' ': name += '_'; break;
            case '\n': name += "_LF_"; break;
            case '\r': name += "_CR_"; break;
            case '\t': name += "_TAB_"; break;
            case '-': name += "minus"; break;
            case '+': name += "plus"; break;
            case '%': name += "pct"; break;
            default:
                name += '_';
                name += hex[b >> 4];
                name += hex[b & 15];
                name += '_';
                break;
        }
    }
    return name.empty() ? "empty" : name;
}

}  // namespace league::test
