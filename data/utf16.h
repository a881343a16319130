// SPDX-License-Identifier: MIT
// UTF-16 in either byte order, decoded into UTF-8 a piece at a time as it
// is read: a code unit or a surrogate pair that the end of one piece cuts
// waits for the next. What is no UTF-16 (a lone surrogate, an odd byte at
// the end) becomes U+FFFD and is said to be.
#pragma once

#include <string>
#include <string_view>

#include "data/utf8.h"

namespace league {

class utf16_decoder {
public:
    explicit utf16_decoder(bool big_endian) : big_endian_(big_endian) {}

    // The UTF-8 of bytes appended to out. on_fault(line_feeds) is called
    // for each lone surrogate, with the line feeds decoded before it.
    template <class OnFault>
    void decode(std::string_view bytes, std::string& out, OnFault on_fault);
    // The end of the input: what is left open is no UTF-16.
    template <class OnFault>
    void finish(std::string& out, OnFault on_fault);

private:
    template <class OnFault>
    void unit(char16_t u, std::string& out, OnFault& on_fault);
    void put(char32_t c, std::string& out);

    bool big_endian_;
    // The first byte of a unit cut in two, or -1.
    int odd_byte_ = -1;
    // A high surrogate waiting for its low one, or 0.
    char16_t high_ = 0;
    long line_feeds_ = 0;
};

inline void utf16_decoder::put(char32_t c, std::string& out) {
    if (c == '\n') ++line_feeds_;
    char bytes[4];
    out.append(bytes, utf8_bytes(c, bytes));
}

template <class OnFault>
void utf16_decoder::unit(char16_t u, std::string& out, OnFault& on_fault) {
    constexpr char32_t replacement = 0xFFFD;
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    if (high_ != 0) {
        const char16_t first = high_;
        high_ = 0;
        if (low) {
            put(0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10U) + (u - 0xDC00U), out);
            return;
        }
        on_fault(line_feeds_);
        put(replacement, out);
    }
    if (high) {
        high_ = u;
    } else if (low) {
        on_fault(line_feeds_);
        put(replacement, out);
    } else {
        put(u, out);
    }
}

template <class OnFault>
void utf16_decoder::decode(std::string_view bytes, std::string& out, OnFault on_fault) {
    std::size_t i = 0;
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    auto unit_of = [this](unsigned a, unsigned b) {
        return static_cast<char16_t>(big_endian_ ? a << 8U | b : b << 8U | a);
    };
    if (odd_byte_ >= 0 && !bytes.empty()) {
        unit(unit_of(static_cast<unsigned>(odd_byte_), byte(0)), out, on_fault);
        odd_byte_ = -1;
        i = 1;
    }
    for (; i + 1 < bytes.size(); i += 2) unit(unit_of(byte(i), byte(i + 1)), out, on_fault);
    if (i < bytes.size()) odd_byte_ = byte(i);
}

template <class OnFault>
void utf16_decoder::finish(std::string& out, OnFault on_fault) {
    if (high_ != 0 || odd_byte_ >= 0) {
        on_fault(line_feeds_);
        put(0xFFFD, out);
    }
    high_ = 0;
    odd_byte_ = -1;
}

}  // namespace league
