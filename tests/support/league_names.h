// SPDX-License-Identifier: MIT
// The team names of a real league's lists, in bulk, for the tests of large
// batches: some with the characters that csv must quote.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace league::test {

inline std::vector<std::string> league_names(int n) {
    std::vector<std::string> list;
    for (int i = 1; i <= n; ++i) {
        char text[32];
        const char* format = i % 3 == 0   ? "Club %04d, \"Ace\""
                             : i % 3 == 1 ? "FC %04d Lions"
                                          : "%04d";
        static_cast<void>(std::snprintf(text, sizeof text, format, i));
        list.emplace_back(text);
    }
    return list;
}

// The texts as lines of standard input.
inline std::string lines_of(const std::vector<std::string>& texts) {
    std::string bytes;
    for (const std::string& text : texts) bytes += text + "\n";
    return bytes;
}

}  // namespace league::test
