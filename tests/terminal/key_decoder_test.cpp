// SPDX-License-Identifier: MIT
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/named_cases.h"
#include "tests/terminal/decode_keys.h"

namespace league {
namespace {

// Feeds rows of terminal reads through decode and compares the keys that come out with the ones
// the row expects. Three tables cover three set-ups: plain bytes, UTF-8, and UTF-8 with Alt and
// paste known. Single tests add what a table can't hold, such as the way back from key to bytes
// and the decoder's state between two bytes. An empty string among the reads stands for the wait
// running out, and the end of the list for the end of input. The helper here spells expected keys
// as a string, one key per byte.
std::vector<int> codes(const std::string& bytes) {
    std::vector<int> keys(bytes.size());
    // The cast keeps a high byte positive: \xe4 becomes 228, where a signed char would give -28
    // and match no key.
    std::transform(bytes.begin(), bytes.end(), keys.begin(),
                   [](char c) { return static_cast<unsigned char>(c); });
    return keys;
}

struct decoder_case : test::named_case {
    // Each string is one read, so a row chooses where a sequence is split: {"\x1b", "[A", "x"}
    // must give the same as one read of all four bytes.
    std::vector<std::string> reads;
    std::string keys;  // the keys that come out, one byte each
    // Minus one equals no byte, so rows that leave it out have no erase character of their own;
    // DEL and Ctrl-H are Backspace even then.
    int erase_char = -1;
};

class key_decoder_test : public ::testing::TestWithParam<decoder_case> {};

TEST_P(key_decoder_test, gives_the_keys_behind_the_bytes) {
    const decoder_case& c = GetParam();
    EXPECT_EQ(decode(c.reads, c.erase_char), codes(c.keys));
}

// The row with a NUL gives its length, as a string made from the bare literal would end at once.
// The two wait rows differ in what is lost: after a lone ESC the wait gives back ESC, and "[A"
// then comes as two plain keys; inside "\x1b[1" the head is dropped and only the later "A" comes
// out.
INSTANTIATE_TEST_SUITE_P(
    sequences, key_decoder_test,
    ::testing::Values(decoder_case{"plain_keys_pass", {"aZ5 \t\r\n"}, "aZ5 \t\r\n"},
                      decoder_case{"nul_and_high_bytes_pass",
                                   {std::string("\0\xe4\xff\x9b", 4)},
                                   std::string("\0\xe4\xff\x9b", 4)},
                      decoder_case{"del_is_backspace", {"P\x7f"}, "P\b"},
                      decoder_case{"ctrl_h_is_backspace", {"P\b"}, "P\b"},
                      decoder_case{"erase_character_is_backspace", {"P\x17"}, "P\b", 0x17},
                      decoder_case{"without_that_erase_it_is_a_key", {"P\x17"}, "P\x17"},
                      decoder_case{"cursor_keys", {"a\x1b[A\x1b[B\x1b[C\x1b[Db"}, "ab"},
                      decoder_case{
                          "csi_with_parameters", {"\x1b[1;5C\x1b[3~\x1b[15;2~\x1b[200~x"}, "x"},
                      decoder_case{"ss3_keys", {"\x1bOP\x1bOA\x1bO5Sx"}, "x"},
                      decoder_case{"linux_console_function_keys", {"\x1b[[A\x1b[[Ex"}, "x"},
                      decoder_case{"unknown_sequences_too",
                                   {"\x1b[?1;2c\x1b[99Z\x1b[ q"
                                    "x"},
                                   "x"},
                      decoder_case{"lone_esc_once_the_wait_runs_out", {"\x1b", "", "x"}, "\x1bx"},
                      decoder_case{"lone_esc_at_the_end_of_input", {"a\x1b"}, "a\x1b"},
                      decoder_case{"esc_esc_is_two_esc_keys", {"\x1b\x1b", ""}, "\x1b\x1b"},
                      decoder_case{"esc_before_a_plain_key", {"\x1bx"}, "\x1bx"},
                      decoder_case{"esc_before_enter", {"\x1b\r"}, "\x1b\r"},
                      decoder_case{"esc_before_del", {"\x1b\x7f"}, "\x1b\b"},
                      decoder_case{"split_after_esc", {"\x1b", "[A", "x"}, "x"},
                      decoder_case{"split_inside_the_parameters", {"\x1b[1;", "5", "C", "x"}, "x"},
                      decoder_case{"split_after_ss3", {"\x1bO", "P", "x"}, "x"},
                      decoder_case{"split_in_linux_function_key", {"\x1b[", "[", "B", "x"}, "x"},
                      decoder_case{"wait_runs_out_after_esc", {"\x1b", "", "[A"}, "\x1b[A"},
                      decoder_case{"wait_runs_out_inside_csi", {"\x1b[1", "", "A"}, "A"},
                      decoder_case{"control_byte_breaks_a_sequence", {"\x1b[1\r"}, "\r"},
                      decoder_case{"esc_inside_a_sequence_starts_another", {"\x1b[1\x1b[Bx"}, "x"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A character of several bytes as the key the decoder gives for it.
int character(int code_point) {
    // The base keeps characters apart from raw bytes: byte 0xe9 alone is key 0xe9, while the
    // character U+00E9 is the base plus 0xe9.
    return character_key_base + code_point;
}

struct utf8_case : test::named_case {
    std::vector<std::string> reads;
    // Numbers here and not a string, since a character's key doesn't fit in one byte.
    std::vector<int> keys;
};

class utf8_key_decoder : public ::testing::TestWithParam<utf8_case> {};

TEST_P(utf8_key_decoder, gives_a_character_as_one_key_and_a_broken_one_byte_by_byte) {
    const utf8_case& c = GetParam();
    // DEL is handed in as the erase character, and the third argument turns UTF-8 on.
    EXPECT_EQ(decode(c.reads, 0x7f, true), c.keys);
}

// The bytes e6 9d b1 carry 6, 0x1d and 0x31, which join to 0x6771. When a character breaks, its
// bytes come out first, and the byte that broke it is then read afresh: c3 c3 b6 gives key 0xc3
// and then the character 0xf6, and an ESC or DEL in that place keeps its own meaning.
INSTANTIATE_TEST_SUITE_P(
    characters, utf8_key_decoder,
    ::testing::Values(
        utf8_case{"ascii_as_before", {"aZ\r"}, {'a', 'Z', '\r'}},
        utf8_case{"two_three_and_four_bytes",
                  {"\xc3\xb6\xe6\x9d\xb1\xf0\x9f\x98\x80"},
                  {character(0xf6), character(0x6771), character(0x1f600)}},
        utf8_case{"split_across_reads", {"\xe6", "\x9d", "\xb1x"}, {character(0x6771), 'x'}},
        utf8_case{"cut_off_by_the_wait", {"\xe6\x9d", "", "x"}, {0xe6, 0x9d, 'x'}},
        utf8_case{"cut_off_by_the_end_of_input", {"a\xc3"}, {'a', 0xc3}},
        utf8_case{"broken_by_a_plain_key", {"\xe6\x9dx"}, {0xe6, 0x9d, 'x'}},
        utf8_case{"broken_by_esc_which_still_starts_a_sequence", {"\xc3\x1b[Ax"}, {0xc3, 'x'}},
        utf8_case{"broken_by_del_which_is_still_backspace", {"\xc3\x7f"}, {0xc3, '\b'}},
        utf8_case{"lone_continuation_and_bytes_that_lead_nothing",
                  {"\x80\xbf\xc0\xc1\xf5\xff"},
                  {0x80, 0xbf, 0xc0, 0xc1, 0xf5, 0xff}},
        utf8_case{"overlong_forms", {"\xe0\x80\xaf\xf0\x80"}, {0xe0, 0x80, 0xaf, 0xf0, 0x80}},
        utf8_case{"surrogate", {"\xed\xa0\x80"}, {0xed, 0xa0, 0x80}},
        utf8_case{"beyond_the_last_code_point", {"\xf4\x90\x80\x80"}, {0xf4, 0x90, 0x80, 0x80}},
        utf8_case{"last_code_point_and_c1_are_characters_here",
                  {"\xf4\x8f\xbf\xbf\xc2\x9b"},
                  {character(0x10ffff), character(0x9b)}},
        utf8_case{
            "new_lead_byte_breaks_the_one_before", {"\xc3\xc3\xb6"}, {0xc3, character(0xf6)}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(key_decoder, character_keys_give_back_their_bytes) {
    // Besides ordinary characters these are the edges of the UTF-8 lengths: U+07FF is the last of
    // two bytes, U+0800 and U+FFFF the first and last of three, U+10000 the first of four.
    for (std::string bytes : {"\xc3\xb6", "\xe6\x9d\xb1", "\xf0\x9f\x98\x80", "\xdf\xbf",
                              "\xe0\xa0\x80", "\xef\xbf\xbf", "\xf0\x90\x80\x80"}) {
        std::vector<int> keys = decode({bytes}, -1, true);
        // Stops here on a wrong count, as keys[0] is read below.
        ASSERT_EQ(keys.size(), 1U) << bytes;
        char back[4];
        // key_bytes fills the buffer and returns how many bytes it wrote. Both arguments are
        // worked out before the string copies from the buffer, so their order doesn't matter.
        EXPECT_EQ(std::string(back, key_bytes(keys[0], back)), bytes);
    }
    char back[4];
    // A key without the base is a raw byte and goes back as that one byte, not as the two of
    // U+00E9.
    EXPECT_EQ(std::string(back, key_bytes(0xe9, back)), "\xe9");
}

TEST(key_decoder, outside_utf8_every_byte_is_a_key) {
    EXPECT_EQ(decode({"\xc3\xb6"}, -1, false), (std::vector<int>{0xc3, 0xb6}));
}

TEST(key_decoder, runaway_sequence_lets_the_keys_behind_it_through) {
    // An x can itself end a CSI sequence, so it would vanish if the decoder were still inside this
    // one after 200 digits. That it comes out shows the sequence was given up before.
    std::vector<int> keys = decode({"\x1b[" + std::string(200, '1') + "x"}, -1);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), 'x');
    EXPECT_LT(keys.size(), 200U);  // the head of it is still swallowed
}

// Drives the decoder byte by byte, since the list of keys from decode can't show whether a
// sequence is open in between.
TEST(key_decoder, tells_when_a_sequence_is_open) {
    key_decoder decoder;
    EXPECT_FALSE(decoder.in_sequence());
    decoder.feed(27);
    EXPECT_TRUE(decoder.in_sequence());
    decoder.feed('[');
    EXPECT_TRUE(decoder.in_sequence());
    decoder.feed('A');
    EXPECT_FALSE(decoder.in_sequence());
    decoder.feed(27);
    // Running out of time after a lone ESC hands back the ESC itself and closes the sequence.
    EXPECT_EQ(decoder.expire(), 27);
    EXPECT_FALSE(decoder.in_sequence());
}

// Where Alt and the paste markers are known (in UTF-8, DEL as Backspace).
struct event_case : test::named_case {
    std::vector<std::string> reads;
    std::vector<int> keys;
};

class alt_and_paste_decoder : public ::testing::TestWithParam<event_case> {};

TEST_P(alt_and_paste_decoder, gives_alt_and_the_paste_as_named_keys) {
    const event_case& c = GetParam();
    // The last argument turns on Alt and the paste markers; the rest is as in the UTF-8 table.
    EXPECT_EQ(decode(c.reads, 0x7f, true, true), c.keys);
}

// Alt with a key is key_alt alone, and the key behind it isn't told: "\x1bxd" gives key_alt and
// then d. If the character behind ESC is broken, its bytes come out and neither ESC nor key_alt
// does. Inside a paste DEL stays 0x7f, so pasted text can't erase. A marker must match whole:
// 200;1 and 2000 are swallowed like other sequences.
INSTANTIATE_TEST_SUITE_P(
    events, alt_and_paste_decoder,
    ::testing::Values(
        event_case{"alt_letter_is_one_key", {"\x1bxd"}, {key_alt, 'd'}},
        event_case{"alt_enter_and_alt_del", {"\x1b\r\x1b\x7f"}, {key_alt, key_alt}},
        event_case{"alt_with_a_character_of_several_bytes", {"\x1b\xc3\xa9y"}, {key_alt, 'y'}},
        event_case{"alt_with_a_broken_character", {"\x1b\xc3x"}, {0xc3, 'x'}},
        event_case{"alt_bracket_and_alt_o_alone",
                   {"\x1b[", "", "\x1bO", "", "a"},
                   {key_alt, key_alt, 'a'}},
        event_case{"lone_esc_keeps_its_meaning", {"\x1b", "", "x"}, {27, 'x'}},
        event_case{"esc_esc_then_a_cursor_key", {"\x1b\x1b[Ax"}, {key_alt, 'x'}},
        event_case{"cursor_keys_still_swallowed", {"\x1b[A\x1bOPx"}, {'x'}},
        event_case{"paste_markers_around_text",
                   {"\x1b[200~d\ry\x1b[201~"},
                   {key_paste_start, 'd', '\r', 'y', key_paste_end}},
        event_case{"in_a_paste_del_is_no_backspace_and_esc_no_key",
                   {"\x1b[200~\x7f\x1bx\x1b[A\xc3\xa9\x1b", "", "\x1b[201~"},
                   {key_paste_start, 0x7f, 'x', character(0xe9), key_paste_end}},
        event_case{"markers_split_across_reads",
                   {"\x1b[2", "00~a\x1b", "[201", "~b"},
                   {key_paste_start, 'a', key_paste_end, 'b'}},
        event_case{"an_end_without_a_start_is_swallowed", {"\x1b[201~\x1b[200;1~x"}, {'x'}},
        event_case{"other_parameters_are_keys_swallowed", {"\x1b[2000~\x1b[20~x"}, {'x'}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(key_decoder, without_alt_and_paste_esc_and_the_key_come_apart) {
    // The same bytes with the last argument left out: ESC and x are two keys, the paste marker is
    // swallowed as an ordinary sequence, and with no paste open DEL is Backspace.
    EXPECT_EQ(decode({"\x1bx\x1b[200~d\x7f"}, 0x7f, true), codes("\x1bxd\b"));
}

}  // namespace
}  // namespace league
