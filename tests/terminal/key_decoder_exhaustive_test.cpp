// SPDX-License-Identifier: MIT
// Every lead byte with every byte after it: slow, so a label of its own
// ("exhaustive"), outside the quick unit round and inside every full run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/utf8.h"
#include "terminal/key_decoder.h"
#include "tests/terminal/decode_keys.h"

namespace league {
namespace {

// Typed keys and stored texts are read by the same rules: whatever a lead
// byte and the bytes after it are, the key decoder gives one key for what
// decode_utf8 takes as one character, and the lead byte alone otherwise.
TEST(key_decoder, takes_as_a_character_exactly_what_stored_texts_do) {
    const unsigned char later[] = {0x7F, 0x80, 0xBF, 0xC0};
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int second = 0; second <= 0xFF; ++second) {
            for (unsigned char third : later) {
                for (unsigned char fourth : later) {
                    const std::string bytes = {static_cast<char>(lead), static_cast<char>(second),
                                               static_cast<char>(third), static_cast<char>(fourth)};
                    const utf8_sequence s = decode_utf8(bytes);
                    const int expected =
                        s.length > 1 ? character_key_base + static_cast<int>(s.character) : lead;
                    const std::vector<int> keys = decode({bytes}, -1, true);
                    ASSERT_FALSE(keys.empty());
                    ASSERT_EQ(keys.front(), expected) << std::hex << lead << ' ' << second << ' '
                                                      << int{third} << ' ' << int{fourth};
                }
            }
        }
    }
}

}  // namespace
}  // namespace league
