// SPDX-License-Identifier: MIT
// The bytes JSON is made of, as the two halves of json_reader read them:
// hex digits, blanks, and the bytes of a number or a literal. Internal to
// the readers of add -.
#pragma once

#include <array>
#include <cstddef>

namespace league::json_bytes {

inline constexpr std::array<signed char, 256> hex_values = [] {
    std::array<signed char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        t[static_cast<std::size_t>(b)] =
            static_cast<signed char>(b >= '0' && b <= '9'   ? b - '0'
                                     : b >= 'a' && b <= 'f' ? b - 'a' + 10
                                     : b >= 'A' && b <= 'F' ? b - 'A' + 10
                                                            : -1);
    }
    return t;
}();

inline int hex_value(char c) {
    return hex_values[static_cast<unsigned char>(c)];
}

// JSON's blanks; the bytes of a number or a literal, as far as they are
// read before the next token.
constexpr std::array<bool, 256> byte_set(bool (*in)(int)) {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = in(b);
    return t;
}
inline constexpr std::array<bool, 256> blank =
    byte_set([](int b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r'; });
inline constexpr std::array<bool, 256> in_literal = byte_set([](int b) {
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '-' ||
           b == '+' || b == '.';
});

}  // namespace league::json_bytes
