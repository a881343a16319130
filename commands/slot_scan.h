// SPDX-License-Identifier: MIT
// Bytes found many at a time, with SSE2 sixteen at a step, elsewhere one at
// a time: where any of a few bytes stands in a slot (one alone: see
// data/byte_finder.h), and where a field or a JSON string of standard input
// may end.
#pragma once

#include <bit>
#include <cstdint>

#include "data/byte_finder.h"

// What a loop over the entries or records does for each, made inside it,
// whatever the compiler would choose.
#if defined(__GNUC__) || defined(__clang__)
#define LEAGUE_ROW_INLINE [[gnu::always_inline]] inline
#else
#define LEAGUE_ROW_INLINE inline
#endif

#if defined(__GNUC__)
#define LEAGUE_SCAN_INLINE [[gnu::always_inline]] inline
#else
#define LEAGUE_SCAN_INLINE inline
#endif

namespace league {

// Where any of four bytes stands among 32 readable ones: those that make a
// csv field quoted, for one.
class four_byte_finder {
public:
    four_byte_finder(char a, char b, char c, char d)
#if defined(LEAGUE_SLOT_SCAN_SSE2)
        : a_(_mm_set1_epi8(a)),
          b_(_mm_set1_epi8(b)),
          c_(_mm_set1_epi8(c)),
          d_(_mm_set1_epi8(d))
#else
        : bytes_{a, b, c, d}
#endif
    {
    }

    // Bit i set where q[i] is one of them. Inline in the rows' loops,
    // which it is most of.
    LEAGUE_SCAN_INLINE std::uint32_t in32(const char* q) const {
#if defined(LEAGUE_SLOT_SCAN_SSE2)
        auto block = [this](const char* at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i hit =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a_), _mm_cmpeq_epi8(v, b_)),
                             _mm_or_si128(_mm_cmpeq_epi8(v, c_), _mm_cmpeq_epi8(v, d_)));
            return static_cast<std::uint32_t>(_mm_movemask_epi8(hit));
        };
        return block(q) | block(q + 16) << 16;
#else
        std::uint32_t found = 0;
        for (int i = 0; i < 32; ++i) {
            const char c = q[i];
            found |= static_cast<std::uint32_t>(c == bytes_[0] || c == bytes_[1] ||
                                                c == bytes_[2] || c == bytes_[3])
                     << i;
        }
        return found;
#endif
    }

private:
#if defined(LEAGUE_SLOT_SCAN_SSE2)
    __m128i a_;
    __m128i b_;
    __m128i c_;
    __m128i d_;
#else
    char bytes_[4];
#endif
};

// Where a field of standard input may end: at the first byte from q on that
// is below 14 (every control byte that a field cannot store or that ends a
// line is), the separator or the escape.
class stop_finder {
public:
    stop_finder(char separator, char escape)
#if defined(LEAGUE_SLOT_SCAN_SSE2)
        : thirteen_(_mm_set1_epi8(13)),
          separator_(_mm_set1_epi8(separator)),
          escape_(_mm_set1_epi8(escape))
#else
        : separator_(separator),
          escape_(escape)
#endif
    {
    }

    // The same for 16 bytes, all readable: a short record needs no more.
    std::uint32_t in16(const char* q) const {
#if defined(LEAGUE_SLOT_SCAN_SSE2)
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, thirteen_), v);
        const __m128i hit = _mm_or_si128(
            low, _mm_or_si128(_mm_cmpeq_epi8(v, separator_), _mm_cmpeq_epi8(v, escape_)));
        return static_cast<std::uint32_t>(_mm_movemask_epi8(hit));
#else
        std::uint32_t found = 0;
        for (int i = 0; i < 16; ++i) {
            const char c = q[i];
            found |= static_cast<std::uint32_t>(static_cast<unsigned char>(c) <= 13 ||
                                                c == separator_ || c == escape_)
                     << i;
        }
        return found;
#endif
    }

    // Bit i set where q[i] is such a byte, for 32 bytes, all readable.
    std::uint32_t in32(const char* q) const {
        return in16(q) | in16(q + 16) << 16;
    }

    // Such a byte must come, and 15 bytes after it must be readable.
    const char* next(const char* q) const {
#if defined(LEAGUE_SLOT_SCAN_SSE2)
        for (;; q += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
            const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, thirteen_), v);
            const __m128i hit = _mm_or_si128(
                low, _mm_or_si128(_mm_cmpeq_epi8(v, separator_), _mm_cmpeq_epi8(v, escape_)));
            const int mask = _mm_movemask_epi8(hit);
            if (mask != 0) return q + std::countr_zero(static_cast<unsigned>(mask));
        }
#else
        while (static_cast<unsigned char>(*q) > 13 && *q != separator_ && *q != escape_) ++q;
        return q;
#endif
    }

private:
#if defined(LEAGUE_SLOT_SCAN_SSE2)
    __m128i thirteen_;
    __m128i separator_;
    __m128i escape_;
#else
    char separator_;
    char escape_;
#endif
};

// Where a JSON string's run of plain bytes ends: at its closing quote, an
// escape, or a control byte, which a string cannot hold and which the NUL
// behind the bytes read is. Such a byte must come, and 15 bytes after it
// must be readable.
inline const char* json_string_stop(const char* q) {
#if defined(LEAGUE_SLOT_SCAN_SSE2)
    const __m128i quote_mark = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i below_space = _mm_set1_epi8(0x1F);
    for (;; q += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, below_space), v);
        const __m128i hit = _mm_or_si128(
            low, _mm_or_si128(_mm_cmpeq_epi8(v, quote_mark), _mm_cmpeq_epi8(v, backslash)));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) return q + std::countr_zero(static_cast<unsigned>(mask));
    }
#else
    while (static_cast<unsigned char>(*q) >= 0x20 && *q != '"' && *q != '\\') ++q;
    return q;
#endif
}

}  // namespace league
