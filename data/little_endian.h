// SPDX-License-Identifier: MIT
// Machine words read from and written to bytes in little-endian order on
// every machine, so that a word-at-a-time scan finds a text's first byte in
// the word's lowest one, on big-endian s390x as on x86.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace league {

template <typename Word>
Word swapped_on_big_endian(Word w) {
    static_assert(sizeof(Word) == 8 || sizeof(Word) == 4);
    if constexpr (std::endian::native == std::endian::big) {
        if constexpr (sizeof(Word) == 8) {
            return __builtin_bswap64(w);
        } else {
            return __builtin_bswap32(w);
        }
    }
    return w;
}

// The sizeof(Word) bytes at at, the first of them lowest.
template <typename Word>
Word load_little_endian(const char* at) {
    Word w = 0;
    std::memcpy(&w, at, sizeof w);
    return swapped_on_big_endian(w);
}

// w's bytes at to, its lowest first.
template <typename Word>
void store_little_endian(char* to, Word w) {
    w = swapped_on_big_endian(w);
    std::memcpy(to, &w, sizeof w);
}

}  // namespace league
