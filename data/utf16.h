// SPDX-License-Identifier: MIT
// UTF-16 in either byte order, decoded into UTF-8 a piece at a time as it
// is read: a code unit or a surrogate pair that the end of one piece cuts
// waits for the next. What is no UTF-16 (a lone surrogate, an odd byte at
// the end) becomes U+FFFD and is said to be.
#pragma once

#include <cstddef>
#include <string_view>

#include "data/utf8.h"

namespace league {

class utf16_decoder {
public:
    explicit utf16_decoder(bool big_endian) : big_endian_(big_endian) {}

    // The most bytes that decode writes for n bytes, and finish.
    static constexpr std::size_t room_for(std::size_t n) { return 3 * (n / 2 + 2); }
    // The UTF-8 of bytes written at to, which has room_for them; its end.
    // on_fault(line_feeds) is called for each lone surrogate, with the line
    // feeds decoded before it.
    template <class OnFault>
    char* decode(std::string_view bytes, char* to, OnFault on_fault);
    // The end of the input: what is left open is no UTF-16.
    template <class OnFault>
    char* finish(char* to, OnFault on_fault);

private:
    template <class OnFault>
    char* unit(char16_t u, char* to, OnFault& on_fault);
    char* put(char32_t c, char* to);

    bool big_endian_;
    // The first byte of a unit cut in two, or -1.
    int odd_byte_ = -1;
    // A high surrogate waiting for its low one, or 0.
    char16_t high_ = 0;
    long line_feeds_ = 0;
};

inline char* utf16_decoder::put(char32_t c, char* to) {
    if (c == '\n') ++line_feeds_;
    char bytes[4];
    const std::size_t n = utf8_bytes(c, bytes);
    for (std::size_t i = 0; i < n; ++i) to[i] = bytes[i];
    return to + n;
}

template <class OnFault>
char* utf16_decoder::unit(char16_t u, char* to, OnFault& on_fault) {
    constexpr char32_t replacement = 0xFFFD;
    const bool high = u >= 0xD800 && u <= 0xDBFF;
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    if (high_ != 0) {
        const char16_t first = high_;
        high_ = 0;
        if (low) {
            return put(0x10000 + ((static_cast<char32_t>(first) - 0xD800) << 10U) + (u - 0xDC00U),
                       to);
        }
        on_fault(line_feeds_);
        to = put(replacement, to);
    }
    if (high) {
        high_ = u;
        return to;
    }
    if (low) {
        on_fault(line_feeds_);
        return put(replacement, to);
    }
    return put(u, to);
}

template <class OnFault>
char* utf16_decoder::decode(std::string_view bytes, char* to, OnFault on_fault) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = p + bytes.size();
    const bool big = big_endian_;
    auto unit_at = [big](const unsigned char* q) {
        return static_cast<char16_t>(big ? q[0] << 8U | q[1] : q[1] << 8U | q[0]);
    };
    if (odd_byte_ >= 0 && p != end) {
        const unsigned char pair[2] = {static_cast<unsigned char>(odd_byte_), *p++};
        odd_byte_ = -1;
        to = unit(unit_at(pair), to, on_fault);
    }
    // ASCII, most of what is read, a unit at a time in locals: a store
    // through to may alias any member.
    long feeds = line_feeds_;
    while (end - p >= 2) {
        const char16_t u = unit_at(p);
        p += 2;
        if (u < 0x80 && high_ == 0) {
            feeds += u == '\n' ? 1 : 0;
            *to++ = static_cast<char>(u);
            continue;
        }
        line_feeds_ = feeds;
        to = unit(u, to, on_fault);
        feeds = line_feeds_;
    }
    line_feeds_ = feeds;
    if (p != end) odd_byte_ = *p;
    return to;
}

template <class OnFault>
char* utf16_decoder::finish(char* to, OnFault on_fault) {
    if (high_ != 0 || odd_byte_ >= 0) {
        on_fault(line_feeds_);
        to = put(0xFFFD, to);
    }
    high_ = 0;
    odd_byte_ = -1;
    return to;
}

}  // namespace league
