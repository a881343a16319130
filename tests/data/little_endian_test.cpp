// SPDX-License-Identifier: MIT
// Words read from bytes take the first byte as their lowest on every
// machine, as the scans that find a text's first special byte by its lowest
// set bit need; on a big-endian machine that takes a swap.
#include "data/little_endian.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace league {
namespace {

constexpr char bytes[] = "\x01\x02\x03\x04\x05\x06\x07\x08";

TEST(little_endian_word, has_the_first_byte_lowest) {
    EXPECT_EQ(load_little_endian<std::uint64_t>(bytes), 0x0807060504030201U);
    EXPECT_EQ(load_little_endian<std::uint32_t>(bytes + 4), 0x08070605U);
}

TEST(little_endian_word, is_stored_lowest_byte_first) {
    char eight[8] = {};
    store_little_endian<std::uint64_t>(eight, 0x0807060504030201U);
    EXPECT_EQ(std::memcmp(eight, bytes, 8), 0);
    char four[4] = {};
    store_little_endian<std::uint32_t>(four, 0x04030201U);
    EXPECT_EQ(std::memcmp(four, bytes, 4), 0);
}

}  // namespace
}  // namespace league
