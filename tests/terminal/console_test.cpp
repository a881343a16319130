// SPDX-License-Identifier: MIT
#include "terminal/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/slot_layout.h"
#include "tests/support/case_name.h"
#include "tests/support/scripted_console.h"

namespace league {
namespace {

using scripted = test::scripted_console;

struct number_case {
    const char* input;
    read_status status;
    std::int16_t value;  // what the destination holds afterwards (it starts at 77)
    int next_key;        // the key that follows
};

class read_number_test : public ::testing::TestWithParam<number_case> {};

TEST_P(read_number_test, reads_value_and_takes_the_rest_of_the_line) {
    const number_case& c = GetParam();
    scripted s(c.input);
    std::int16_t value = 77;
    EXPECT_EQ(s.con().read_number(value), c.status);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(s.con().read_key(), c.next_key);
}

INSTANTIATE_TEST_SUITE_P(
    inputs, read_number_test,
    ::testing::Values(number_case{"2\nk", read_status::ok, 2, 'k'},
                      number_case{"  -15\nk", read_status::ok, -15, 'k'},
                      number_case{"+7\nk", read_status::ok, 7, 'k'},
                      number_case{"0x1A\nk", read_status::ok, 26, 'k'},
                      number_case{"0X1a\nk", read_status::ok, 26, 'k'},
                      number_case{"010\nk", read_status::ok, 8, 'k'},
                      number_case{"08\nk", read_status::ok, 0, 'k'},
                      number_case{"0x\nk", read_status::ok, 0, 'k'},
                      number_case{"0xg\nk", read_status::ok, 0, 'k'},
                      number_case{"2x\nk", read_status::ok, 2, 'k'},
                      number_case{"\n\n \t3\nk", read_status::ok, 3, 'k'},
                      number_case{"\r\v\f4\nk", read_status::ok, 4, 'k'},
                      number_case{"99999\nk", read_status::ok, 32767, 'k'},
                      number_case{"-99999\nk", read_status::ok, -32768, 'k'},
                      number_case{"32767\nk", read_status::ok, 32767, 'k'},
                      number_case{"-32768\nk", read_status::ok, -32768, 'k'},
                      number_case{"0x7fffffffffff\nk", read_status::ok, 32767, 'k'},
                      number_case{"x\nk", read_status::no_number, 77, 'k'},
                      number_case{"-\nk", read_status::no_number, 77, 'k'},
                      number_case{"5", read_status::ok, 5, key_end},
                      number_case{"", read_status::ended, 77, key_end},
                      number_case{"\n  \n", read_status::ended, 77, key_end}),
    [](const auto& param_info) { return test::identifier_of(param_info.param.input); });

// Lines longer than the read buffer (4 KiB): white space, digits and the
// rest of the line all cross its end.
TEST(console_input, long_lines_are_read_whole_across_the_read_buffer) {
    struct long_case {
        std::string input;
        std::int16_t value;
    };
    const long_case cases[] = {
        {std::string(5000, ' ') + "7\nk", 7},
        {std::string(4095, ' ') + "12\nk", 12},
        {std::string(4095, '\n') + "0x1A\nk", 26},
        // Appended, not "0" + text: GCC 12 at -O3 sees a false overlap
        // (-Wrestrict) in a literal put before a string.
        {std::string(9001, '0') + "17\nk", 15},
        {std::string("3").append(9000, '1') + "\nk", 32767},
        {std::string("4 ").append(9000, 'y') + "\nk", 4},
    };
    for (const long_case& c : cases) {
        SCOPED_TRACE(c.input.size());
        scripted s(c.input);
        std::int16_t value = 0;
        ASSERT_EQ(s.con().read_number(value), read_status::ok);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(s.con().read_key(), 'k');
    }
    scripted s(std::string(4090, '\t') + "ABCDEFGHIJKL " + std::string(9000, 'n') + "\ny");
    char word[10];
    ASSERT_EQ(s.con().read_word(word), read_status::ok);
    EXPECT_STREQ(word, "ABCDEFGHI");
    EXPECT_EQ(s.con().read_key(), 'y');
}

struct word_case {
    const char* input;
    read_status status;
    const char* word;
    int next_key;  // the key read straight after the word
};

class read_word_test : public ::testing::TestWithParam<word_case> {};

TEST_P(read_word_test, keeps_at_most_nine_bytes_and_leaves_the_line) {
    const word_case& c = GetParam();
    scripted s(c.input);
    char word[10];
    std::fill(std::begin(word), std::end(word), '#');
    EXPECT_EQ(s.con().read_word(word), c.status);
    if (c.status == read_status::ok) {
        EXPECT_STREQ(word, c.word);
    }
    EXPECT_EQ(s.con().read_key(), c.next_key);
}

INSTANTIATE_TEST_SUITE_P(
    inputs, read_word_test,
    ::testing::Values(word_case{"AB\ny", read_status::ok, "AB", 'y'},
                      word_case{"  AB rest of line\ny", read_status::ok, "AB", 'y'},
                      word_case{"\n\n\tAB\ny", read_status::ok, "AB", 'y'},
                      word_case{"ABCDEFGHIJKLMN\ny", read_status::ok, "ABCDEFGHI", 'y'},
                      word_case{"last", read_status::ok, "last", key_end},
                      word_case{"\n \n", read_status::ended, "", key_end}),
    [](const auto& param_info) { return test::identifier_of(param_info.param.input); });

TEST(console_input, keys_and_lines_share_one_stream) {
    scripted s("e2\nAB\r");
    console& con = s.con();
    EXPECT_EQ(con.read_key(), 'e');
    std::int16_t n = 0;
    EXPECT_EQ(con.read_number(n), read_status::ok);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(con.read_key(), 'A');
    EXPECT_EQ(con.read_key(), 'B');
    EXPECT_EQ(con.read_key(), key_enter);
    EXPECT_FALSE(con.ended());
    EXPECT_EQ(con.read_key(), key_end);
    EXPECT_TRUE(con.ended());
}

TEST(console_input, key_after_word_comes_from_behind_the_words_line) {
    scripted s("AB more\nyz");
    char word[10];
    ASSERT_EQ(s.con().read_word(word), read_status::ok);
    EXPECT_EQ(s.con().read_key(), 'y');
    EXPECT_EQ(s.con().read_key(), 'z');
}

TEST(console_input, every_byte_value_is_a_key_and_is_echoed_as_itself) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    scripted s(all);
    for (int b = 0; b < 256; ++b) ASSERT_EQ(s.con().read_key_with_echo(), b);
    EXPECT_EQ(s.output(), all);
}

TEST(console_output, prompt_is_written_before_the_key_is_read) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int out = ::memfd_create("out", MFD_CLOEXEC);
    {
        console con(fds[0], out);
        con.print("prompt");
        ASSERT_EQ(::write(fds[1], "k", 1), 1);
        EXPECT_EQ(con.read_key(), 'k');
        char seen[16] = {};
        EXPECT_EQ(::pread(out, seen, sizeof seen, 0), 6);
        EXPECT_STREQ(seen, "prompt");
    }
    ::close(fds[0]);
    ::close(fds[1]);
    ::close(out);
}

TEST(console_output, texts_of_any_size_come_out_whole_and_in_order) {
    // Around and beyond the output buffer's 64 KiB: a text that fills it up,
    // one that crosses its end, one larger than the whole buffer.
    std::string expected;
    scripted s("");
    for (std::size_t size : {40000U, 30000U, 100U, 200000U, 65536U, 1U}) {
        std::string text(size, static_cast<char>('a' + expected.size() % 26));
        s.con().print(text);
        expected += text;
    }
    EXPECT_EQ(s.output(), expected);
}

// Output that cannot be written stops the console: no more reads, no more
// writes, and the reason is kept for the program's last line.
TEST(console_output, a_failed_write_stops_reads_and_writes) {
    int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "no /dev/full here to fail the writes";
    int in = ::memfd_create("in", MFD_CLOEXEC);
    EXPECT_EQ(::write(in, "aX", 2), 2);
    ::lseek(in, 0, SEEK_SET);
    {
        console con(in, full);
        con.print("prompt");
        EXPECT_FALSE(con.stopped());
        EXPECT_EQ(con.read_key(), key_end);  // the prompt is flushed first
        EXPECT_TRUE(con.stopped());
        EXPECT_TRUE(con.ended());
        EXPECT_EQ(con.stop_reason(), "write error: No space left on device");
        std::int16_t n = 5;
        EXPECT_EQ(con.read_number(n), read_status::ended);
        con.stop("a later reason");
        EXPECT_EQ(con.stop_reason(), "write error: No space left on device");
    }
    ::close(in);
    ::close(full);
}

TEST(console_output, stop_writes_out_what_is_pending_and_keeps_its_reason) {
    scripted s("k");
    s.con().print("told");
    s.con().stop("why");
    s.con().print("never shown");
    EXPECT_EQ(s.con().read_key(), key_end);
    EXPECT_EQ(s.output(), "told");
    EXPECT_EQ(s.con().stop_reason(), "why");
}

TEST(entry_text, ends_at_first_nul_or_takes_the_whole_slot) {
    EXPECT_EQ(entry_text("AB\0CD\0", 6), "AB");
    EXPECT_EQ(entry_text("\0\0\0\0\0\0", 6), "");
    EXPECT_EQ(entry_text("ABCDEF", 6), "ABCDEF");
}

// The slot is read a word at a time: every width, the first NUL at every
// place or none, among bytes that a word-wise test for zero could take for
// one (0x01 and 0x80 next to each other, 0xff), and a NUL after the first.
// Each slot is a heap block of exactly its width, so that AddressSanitizer
// sees a read past it.
TEST(entry_text, finds_the_first_nul_at_every_place_in_slots_of_every_width) {
    const char filler[] = {'\x01', '\x80', 'a', '\xff', '\x01', '\x01', '\x80', '\x7f'};
    for (std::size_t width = 1; width <= 40; ++width) {
        for (std::size_t nul = 0; nul <= width; ++nul) {
            std::vector<char> slot(width);
            for (std::size_t k = 0; k < width; ++k) slot[k] = filler[(k + width) % sizeof filler];
            if (nul < width) slot[nul] = '\0';
            if (nul + 2 < width) slot[nul + 2] = '\0';
            std::string_view text = entry_text(slot.data(), static_cast<int>(width));
            EXPECT_EQ(text.data(), slot.data());
            EXPECT_EQ(text.size(), nul) << "width " << width << ", first NUL at " << nul;
        }
    }
}

// Short texts are copied in pieces that overlap: every length up to past
// the largest piece, alone and after another text, and across the end of
// the output buffer.
TEST(console_output, short_texts_of_every_length_come_out_exact) {
    auto text_of = [](std::size_t size, char first) {
        std::string text;
        for (std::size_t k = 0; k < size; ++k)
            text += static_cast<char>(first + static_cast<int>(k % 23));
        return text;
    };
    scripted s("");
    std::string expected;
    for (std::size_t own = 0; own <= 40; ++own) {
        for (std::size_t entry = 0; entry <= 40; ++entry) {
            s.con().print_then_entry(text_of(own, 'A'), text_of(entry, 'a'));
            expected += text_of(own, 'A') + text_of(entry, 'a');
            s.con().print(text_of(entry, '0'));
            expected += text_of(entry, '0');
            s.con().print_entry(text_of(own, 'a'));
            expected += text_of(own, 'a');
        }
    }
    ASSERT_GT(expected.size(), 65536U) << "the texts must cross the output buffer's end";
    EXPECT_EQ(s.output(), expected);
}

// Not a terminal: a byte is a column, whatever the byte.
TEST(console_output, shown_size_to_a_pipe_counts_bytes) {
    scripted s("");
    for (std::string_view text :
         {"", "Lions", "Z\xc3\xbcrich", "A\x01\x02", "\x7f\x80\xff", "ABCDEFGHIJKLMNOPQRS",
          "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789\x80"}) {
        EXPECT_EQ(s.con().shown_size(text), text.size()) << text;
    }
}

TEST(upper_case, maps_only_ascii_lower_case_letters) {
    EXPECT_EQ(upper_case('a'), 'A');
    EXPECT_EQ(upper_case('z'), 'Z');
    EXPECT_EQ(upper_case('A'), 'A');
    EXPECT_EQ(upper_case('`'), '`');
    EXPECT_EQ(upper_case('{'), '{');
    EXPECT_EQ(upper_case(0xe4), 0xe4);
    EXPECT_EQ(upper_case(key_esc), key_esc);
}

}  // namespace
}  // namespace league
