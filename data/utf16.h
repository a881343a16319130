// SPDX-License-Identifier: MIT
// UTF-16 in either byte order, decoded into UTF-8 a piece at a time as it
// is read: a code unit or a surrogate pair that the end of one piece cuts
// waits for the next. What is no UTF-16 (a lone surrogate, an odd byte at
// the end) becomes U+FFFD and is said to be.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "data/utf8.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LEAGUE_UTF16_SSE2 1
#endif

namespace league {

class utf16_decoder {
public:
    explicit utf16_decoder(bool big_endian) : big_endian_(big_endian) {}

    // The most bytes that decode writes for n bytes, and finish.
    static constexpr std::size_t room_for(std::size_t n) { return 3 * (n / 2 + 2); }
    // The UTF-8 of bytes written at to, which has room_for them; its end.
    // on_fault(line_feeds) is called for each lone surrogate, with the line
    // feeds decoded before it (at the end, for finish's).
    template <class OnFault>
    char* decode(std::string_view bytes, char* to, OnFault on_fault);
    // The end of the input: what is left open is no UTF-16.
    template <class OnFault>
    char* finish(char* to, OnFault on_fault);

private:
    template <class OnFault>
    char* unit(char16_t u, char* to, OnFault& on_fault);
    // Units from p, of n bytes, that are ASCII, written at to; how many.
    std::size_t ascii_run(const unsigned char* p, std::size_t n, char* to);
    char* put(char32_t c, char* to);

    bool big_endian_;
    // The first byte of a unit cut in two, or -1.
    int odd_byte_ = -1;
    // A high surrogate waiting for its low one, or 0.
    char16_t high_ = 0;
    long line_feeds_ = 0;
};

inline char* utf16_decoder::put(char32_t c, char* to) {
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
        on_fault(to);
        to = put(replacement, to);
    }
    if (high) {
        high_ = u;
        return to;
    }
    if (low) {
        on_fault(to);
        return put(replacement, to);
    }
    line_feeds_ += u == '\n';
    return put(u, to);
}

template <class OnFault>
char* utf16_decoder::decode(std::string_view bytes, char* to, OnFault on_fault) {
    // Line feeds are counted as they are written: a fault names its line.
    auto fault_at = [&](const char*) { on_fault(line_feeds_); };
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* const end = p + bytes.size();
    const bool big = big_endian_;
    auto unit_at = [big](const unsigned char* q) {
        return static_cast<char16_t>(big ? q[0] << 8U | q[1] : q[1] << 8U | q[0]);
    };
    if (odd_byte_ >= 0 && p != end) {
        const unsigned char pair[2] = {static_cast<unsigned char>(odd_byte_), *p++};
        odd_byte_ = -1;
        to = unit(unit_at(pair), to, fault_at);
    }
    while (end - p >= 2) {
        // ASCII, most of what is read, many units a step: each unit's high
        // byte zero and its low byte below 0x80.
        if (high_ == 0) {
            const std::size_t done = ascii_run(p, static_cast<std::size_t>(end - p), to);
            p += 2 * done;
            to += done;
            if (end - p < 2) break;
        }
        // The units that stopped the run, and those near them, one at a time.
        for (auto units = std::min<std::ptrdiff_t>((end - p) / 2, 16); units > 0; --units) {
            const char16_t u = unit_at(p);
            p += 2;
            if (u < 0x80 && high_ == 0) {
                line_feeds_ += u == '\n';
                *to++ = static_cast<char>(u);
                continue;
            }
            to = unit(u, to, fault_at);
        }
    }
    if (p != end) odd_byte_ = *p;
    return to;
}

inline std::size_t utf16_decoder::ascii_run(const unsigned char* p, std::size_t n, char* to) {
    std::size_t done = 0;
#if defined(LEAGUE_UTF16_SSE2)
    const __m128i not_ascii = big_endian_ ? _mm_set1_epi16(static_cast<short>(0x80FF))
                                          : _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i line_feed = _mm_set1_epi8('\n');
    for (; 2 * done + 32 <= n; done += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * done));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * done + 16));
        const __m128i either = _mm_and_si128(_mm_or_si128(a, b), not_ascii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(either, _mm_setzero_si128())) != 0xFFFF) break;
        if (big_endian_) {
            a = _mm_srli_epi16(a, 8);
            b = _mm_srli_epi16(b, 8);
        }
        const __m128i text = _mm_packus_epi16(a, b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + done), text);
        // A bit a line feed, and few of them: cleared one by one, which
        // costs less than a population count without its instruction.
        for (auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(text, line_feed)));
             feeds != 0; feeds &= feeds - 1) {
            ++line_feeds_;
        }
    }
#else
    // Four units a word where the machine loads a word little-endian.
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t not_ascii = big_endian_ ? 0x80FF80FF80FF80FFU : 0xFF80FF80FF80FF80U;
        for (; 2 * done + 8 <= n; done += 4) {
            std::uint64_t w = 0;
            std::memcpy(&w, p + 2 * done, sizeof w);
            if ((w & not_ascii) != 0) break;
            std::uint64_t lows = (big_endian_ ? w >> 8U : w) & 0x00FF00FF00FF00FFU;
            lows = (lows | lows >> 8U) & 0x0000FFFF0000FFFFU;
            const auto four = static_cast<std::uint32_t>(lows | lows >> 16U);
            std::memcpy(to + done, &four, sizeof four);
            for (int i = 0; i < 4; ++i)
                line_feeds_ += to[done + static_cast<std::size_t>(i)] == '\n';
        }
    }
#endif
    return done;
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
