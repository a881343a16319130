// SPDX-License-Identifier: MIT
// The safe writer: bytes as they are where no screen is, the screen rule
// where one is (for entries, typed texts and echoes alike), texts larger
// than its buffer whole and in order, and a failed write that stops it.
#include "terminal/text_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "tests/support/named_cases.h"

namespace league {
namespace {

// What write(writer) sent through a pipe, read as it comes.
template <typename Write>
std::string written(std::optional<charset> screen, Write write) {
    // The writer gets the second descriptor and the thread reads from the first.
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    std::string got;
    // The reading has to run beside the writing: a pipe holds only so much, and a test that sends
    // hundreds of thousands of bytes would block for ever if they were read afterwards.
    std::thread reader([&] {
        char chunk[4096];
        // A read gives 0 once the write end is closed and the pipe is empty, which ends the loop;
        // a failed read ends it too.
        for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) got.append(chunk, chunk + n);
    });
    {
        // The inner block ends the writer while its descriptor is still open, so whatever it does
        // on the way out still reaches the pipe.
        text_writer out(fds[1], screen);
        write(out);
    }
    // Has to come before the join: with the write end open the reader would wait for more and
    // never finish.
    close(fds[1]);
    // Until here the string belongs to the reader; after the join it can be returned without a
    // race.
    reader.join();
    close(fds[0]);
    return got;
}

struct shown_case : test::named_case {
    // Without a value there is no screen, and the text goes out byte for byte.
    std::optional<charset> screen;
    // Set in every row; code_page::bytes is the choice that turns no byte into a character.
    code_page page;
    shown_as as;
    std::string text;
    std::string expected;
};

class text_writer_shows : public ::testing::TestWithParam<shown_case> {};

TEST_P(text_writer_shows, a_text_by_the_screen_rule_and_its_own_words_as_they_are) {
    const shown_case& c = GetParam();
    // The hiding characters and widths need a UTF-8 LC_CTYPE.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    const std::string got = written(c.screen, [&](text_writer& out) {
        // Chosen before the text is put, as it decides how the bytes of an entry are read.
        out.screen().use_code_page(c.page);
        // The program's own words bypass the screen rule: this ESC comes out raw, while one inside
        // put_text would show as ^[ on a screen.
        out.put("\x1b[1m");
        out.put_text(c.text, c.as);
        EXPECT_TRUE(out.flush());
    });
    // The same as one row: the own words, then the text.
    const std::string row = written(c.screen, [&](text_writer& out) {
        out.screen().use_code_page(c.page);
        // Has to match the two calls above byte for byte, so that a caller may use either.
        out.put_then_text("\x1b[1m", c.text, c.as);
        EXPECT_TRUE(out.flush());
    });
    // Put back before the comparisons, so later tests find "C" whatever these say.
    static_cast<void>(std::setlocale(LC_CTYPE, "C"));
    EXPECT_EQ(got, "\x1b[1m" + c.expected);
    EXPECT_EQ(row, "\x1b[1m" + c.expected);
}

// The same byte 0x81 under cp437 tells the kinds apart: as an entry it becomes ü, as typed text it
// shows as <81>. Backspace does so too: ^H in an entry, but a real move in an echo. The inner
// braces around each name fill the base struct.
INSTANTIATE_TEST_SUITE_P(texts, text_writer_shows,
                         ::testing::Values(shown_case{{"no_screen_bytes_as_they_are"},
                                                      std::nullopt,
                                                      code_page::bytes,
                                                      shown_as::entry,
                                                      "a\x1b]0;x\a\x9b\xe2\x80\xae",
                                                      "a\x1b]0;x\a\x9b\xe2\x80\xae"},
                                           shown_case{{"entry_controls_in_caret_notation"},
                                                      charset::utf8,
                                                      code_page::bytes,
                                                      shown_as::entry,
                                                      "a\x1b[2J\b\n",
                                                      "a^[[2J^H^J"},
                                           shown_case{{"typed_text_hiding_characters_as_hex"},
                                                      charset::utf8,
                                                      code_page::bytes,
                                                      shown_as::typed,
                                                      "A\xe2\x80\xae"
                                                      "B\xc2\x9b",
                                                      "A<E2><80><AE>B<C2><9B>"},
                                           shown_case{{"echo_keeps_the_moves"},
                                                      charset::utf8,
                                                      code_page::bytes,
                                                      shown_as::echo,
                                                      "a\b\r\n\a\x1b",
                                                      "a\b\r\n^G^["},
                                           shown_case{{"plain_ascii_as_it_is"},
                                                      charset::utf8,
                                                      code_page::bytes,
                                                      shown_as::entry,
                                                      "Lions 1887 ~",
                                                      "Lions 1887 ~"},
                                           shown_case{{"utf8_letters_as_they_are"},
                                                      charset::utf8,
                                                      code_page::bytes,
                                                      shown_as::entry,
                                                      "K\xc3\xb6lner Haie",
                                                      "K\xc3\xb6lner Haie"},
                                           shown_case{{"single_byte_terminal_upper_half_as_hex"},
                                                      charset::single_byte,
                                                      code_page::bytes,
                                                      shown_as::entry,
                                                      "K\xc3\xb6ln",
                                                      "K<C3><B6>ln"},
                                           shown_case{{"entry_in_a_code_page_as_its_character"},
                                                      charset::utf8,
                                                      code_page::cp437,
                                                      shown_as::entry,
                                                      "M\x81nchen",
                                                      "M\xc3\xbcnchen"},
                                           shown_case{{"typed_text_takes_no_code_page"},
                                                      charset::utf8,
                                                      code_page::cp437,
                                                      shown_as::typed,
                                                      "M\x81nchen",
                                                      "M<81>nchen"}),
                         test::case_name{});

TEST(text_writer, texts_beyond_its_buffer_come_out_whole_and_in_order) {
    std::string expected;
    const std::string got = written(std::nullopt, [&](text_writer& out) {
        // Each piece is its number and 0 to 96 letters, so the ends fall at ever different places
        // and a lost, doubled or swapped piece changes the result.
        for (int i = 0; i < 3000; ++i) {
            const std::string piece =
                std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x');
            out.put(piece);
            expected += piece;
            // True for 0, 1000 and 2000, which puts a run of 200000 a's, b's and c's among the
            // small pieces. Each must come after what was put before it and ahead of what follows.
            if (i % 1000 == 0) {
                const std::string big(200000, static_cast<char>('a' + i / 1000));
                out.put_text(big);
                expected += big;
            }
        }
        // Filled in place, as a listing does.
        char* to = out.room(5);
        const std::string_view tail = "tail\n";
        std::copy(tail.begin(), tail.end(), to);
        // Takes the end of what was filled in, not a count; here that is all five bytes asked for.
        out.took(to + 5);
        expected += "tail\n";
        EXPECT_TRUE(out.flush());
    });
    // The size is compared first because it makes a short message. The texts are compared inside
    // EXPECT_TRUE, which doesn't print over 600000 bytes when they differ.
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

TEST(text_writer, a_failed_write_is_told_and_nothing_more_is_written) {
    // On Linux every write to this device fails with ENOSPC, as on a full disk.
    const int full = open("/dev/full", O_WRONLY);
    if (full < 0) GTEST_SKIP() << "no /dev/full";
    text_writer out(full, std::nullopt);
    out.put("lost\n");
    // The failure is told by flush, and error() keeps the errno of it.
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.error(), ENOSPC);
    out.put("more\n");
    // The writer stays failed: a later put and flush neither succeed nor replace the first error.
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.error(), ENOSPC);
    close(full);
}

TEST(text_writer, a_stopped_writer_writes_nothing_held_or_put) {
    const std::string got = written(std::nullopt, [](text_writer& out) {
        out.put("said\n");
        // Sent before the stop, so this line must arrive.
        EXPECT_TRUE(out.flush());
        out.put("held\n");
        // From here on nothing may go out, neither the line still held nor the one put next, and
        // flush answers false.
        out.stop_writing();
        out.put("put\n");
        EXPECT_FALSE(out.flush());
    });
    // Read until the pipe closed, after the writer was gone, so a held line written by its
    // destructor would show here too.
    EXPECT_EQ(got, "said\n");
}

}  // namespace
}  // namespace league
