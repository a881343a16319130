// SPDX-License-Identifier: MIT
// The output's hot path, a machine word at a time: copies of the short texts
// a listing is made of, and the test that a text is plain ASCII. Internal to
// the terminal layer: only its own .cpp files include this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace league::words {

// The first and the last size bytes of n (size <= n <= 2 * size), each in
// one move: two copies of one size that may overlap.
template <std::size_t size>
inline void copy_ends(char* to, const char* from, std::size_t n) {
    char first[size];
    char last[size];
    std::memcpy(first, from, size);
    std::memcpy(last, from + n - size, size);
    std::memcpy(to, first, size);
    std::memcpy(to + n - size, last, size);
}

// Up to 32 bytes as copy_ends, inline: the texts of a listing are that
// short, and a call costs more than they do.
inline void copy(char* to, const char* from, std::size_t n) {
    if (n <= 16) {
        if (n >= 8) {
            copy_ends<8>(to, from, n);
        } else if (n >= 4) {
            copy_ends<4>(to, from, n);
        } else if (n > 0) {
            to[0] = from[0];
            to[n / 2] = from[n / 2];
            to[n - 1] = from[n - 1];
        }
    } else if (n <= 32) {
        copy_ends<16>(to, from, n);
    } else {
        std::memcpy(to, from, n);
    }
}

// True when every byte is printable ASCII (0x20 to 0x7E), which shows as it
// is, one column each: the common case, checked eight bytes at a time, the
// last eight (or four, or the few) read again where they overlap, so that
// it costs next to nothing beside the copy.
inline bool plain_ascii(std::string_view text) {
    constexpr std::uint64_t high = 0x8080808080808080U;
    constexpr std::uint64_t ones = 0x0101010101010101U;
    // Each byte on its own, in whatever order the word holds them: once no
    // high bit is set no byte carries, + 0x60 sets the high bit from 0x20
    // up, + 0x01 sets it at 0x7F.
    auto plain = [](std::uint64_t w) {
        return ((w | ~(w + 0x60 * ones) | (w + ones)) & high) == 0;
    };
    const char* const p = text.data();
    const std::size_t n = text.size();
    std::uint64_t w = 0;
    if (n >= 8) {
        for (std::size_t at = 0; at + 8 < n; at += 8) {
            std::memcpy(&w, p + at, 8);
            if (!plain(w)) return false;
        }
        std::memcpy(&w, p + n - 8, 8);
        return plain(w);
    }
    if (n >= 4) {
        std::uint32_t head = 0;
        std::uint32_t tail = 0;
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, p + n - 4, 4);
        return plain(std::uint64_t{head} << 32 | tail);
    }
    // Up to three bytes, among 'a's.
    w = 0x6161616161616161U;
    if (n > 0) {
        auto byte = [p](std::size_t i) { return std::uint64_t{static_cast<unsigned char>(p[i])}; };
        w = (w & ~std::uint64_t{0xFFFFFF}) | byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16;
    }
    return plain(w);
}

}  // namespace league::words
