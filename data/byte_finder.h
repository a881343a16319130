// SPDX-License-Identifier: MIT
// Where a byte stands in a slot of up to 32 bytes, found with SSE2 sixteen
// bytes at a step, elsewhere one at a time: below the layers that scan
// slots, the dialogue's List and the commands' listings alike.
#pragma once

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define LEAGUE_SLOT_SCAN_SSE2 1
#endif

namespace league {

inline constexpr int widest_scanned_slot = 32;

class byte_finder {
public:
    explicit byte_finder(char sought)
#if defined(LEAGUE_SLOT_SCAN_SSE2)
        : pattern_(_mm_set1_epi8(sought))
#else
        : byte_(sought)
#endif
    {
    }

    // Bit i set where byte i of the slot's first width bytes (at most 32)
    // is the byte. Reads 32 bytes from slot.
    std::uint32_t in(const char* slot, int width) const {
        std::uint32_t found = 0;
#if defined(LEAGUE_SLOT_SCAN_SSE2)
        found = static_cast<std::uint32_t>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(slot)), pattern_)));
        if (width > 16) {
            const auto high = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(slot + 16)), pattern_)));
            found |= high << 16;
        }
#else
        for (int i = 0; i < width; ++i) found |= static_cast<std::uint32_t>(slot[i] == byte_) << i;
#endif
        return width < 32 ? found & ((std::uint32_t{1} << width) - 1) : found;
    }

private:
#if defined(LEAGUE_SLOT_SCAN_SSE2)
    __m128i pattern_;
#else
    char byte_;
#endif
};

}  // namespace league
