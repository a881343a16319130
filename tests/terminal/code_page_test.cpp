// SPDX-License-Identifier: MIT
// The code pages' tables, the UTF-8 on either side of them, and the one
// UTF-8 decoder.
#include "data/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "data/utf8.h"
#include "tests/support/emulator.h"

namespace league {
namespace {

// Compares the tables for cp437 and cp850 with iconv byte by byte, then sends all 256 bytes to
// UTF-8 and back. After that come texts that to_code_page must refuse, with the place it reports,
// and last the edges of decode_utf8, which are checked without any code page. The first two tests
// run once for each page, and only the first needs the C library's converter.
struct page {
    code_page which;
    const char* iconv_name;
};

class code_page_table : public ::testing::TestWithParam<page> {};

// The C library's converter is an independent reading of the same tables.
TEST_P(code_page_table, agrees_with_the_c_library_for_every_byte) {
    const page& pg = GetParam();
    // iconv_open takes the target first and the source second, so this converts from the page to
    // UTF-8.
    iconv_t cd = iconv_open("UTF-8", pg.iconv_name);
    // iconv_open's failure is the pointer of all ones.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // The skip leaves the test here, so the failed descriptor never reaches iconv or
        // iconv_close.
        GTEST_SKIP() << test::converter_missing(pg.iconv_name);
    }
    for (int b = 0; b < 256; ++b) {
        // iconv moves both pointers and lowers both counts as it converts, so all of them are set
        // up afresh for each byte.
        char in[1] = {static_cast<char>(b)};
        char out[8] = {};
        char* in_p = in;
        char* out_p = out;
        std::size_t in_left = 1;
        std::size_t out_left = sizeof out;
        ASSERT_NE(iconv(cd, &in_p, &in_left, &out_p, &out_left), static_cast<std::size_t>(-1));
        std::string ours;
        from_code_page(pg.which, std::string(1, static_cast<char>(b)), ours);
        // The length comes from how far out_p moved, not from a terminator, so byte 0 compares as
        // a string holding one NUL.
        EXPECT_EQ(ours, std::string(out, static_cast<std::size_t>(out_p - out))) << "byte " << b;
    }
    iconv_close(cd);
}

// Equality over all 256 values also shows that no two bytes of a page share a character, since one
// of them would then come back as the other.
TEST_P(code_page_table, every_byte_comes_back_through_utf8) {
    const page& pg = GetParam();
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string utf8;
    from_code_page(pg.which, all, utf8);
    std::string back;
    std::size_t at = 0;
    ASSERT_TRUE(to_code_page(pg.which, utf8, back, at)) << "at " << at;
    EXPECT_EQ(back, all);
}

INSTANTIATE_TEST_SUITE_P(pages, code_page_table,
                         ::testing::Values(page{code_page::cp437, "IBM437"},
                                           page{code_page::cp850, "IBM850"}),
                         [](const auto& param_info) {
                             return std::string(param_info.param.iconv_name);
                         });

struct refusal {
    const char* name;
    code_page page;
    std::string utf8;
    // Index of the first byte of the character or broken sequence that is refused: 2 for the euro
    // sign after "ab", and 2 for the lone lead byte after "ok".
    std::size_t at;
};

class code_page_refusal : public ::testing::TestWithParam<refusal> {};

TEST_P(code_page_refusal, names_where_the_text_cannot_be_stored) {
    const refusal& r = GetParam();
    std::string out;
    // No row expects 99, so a refusal that left the place unset would fail, even where the
    // expected place is 0.
    std::size_t at = 99;
    EXPECT_FALSE(to_code_page(r.page, r.utf8, out, at)) << r.name;
    EXPECT_EQ(at, r.at);
}

// Two kinds of refusal: the first three rows are valid characters that the page lacks, the others
// are bytes that are not valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    texts, code_page_refusal,
    ::testing::Values(refusal{"euro_sign", code_page::cp437, "ab\xe2\x82\xac", 2},
                      // The page that has box drawing lacks the other's letters.
                      refusal{"o_slash_in_437", code_page::cp437, "\xc3\xb8", 0},
                      refusal{"omega_in_850", code_page::cp850, "x\xce\xa9", 1},
                      refusal{"stray_continuation", code_page::cp850, "a\x80", 1},
                      refusal{"overlong_slash", code_page::cp437, "\xc0\xaf", 0},
                      refusal{"surrogate", code_page::cp437, "\xed\xa0\x80", 0},
                      refusal{"cut_short", code_page::cp437, "ok\xc3", 2}),
    [](const ::testing::TestParamInfo<refusal>& param_info) { return param_info.param.name; });

struct sequence_case {
    const char* name;
    std::string bytes;
    char32_t character;
    // With 0, the character is not compared.
    std::size_t length;  // 0: no valid sequence
};

class utf8_decoder : public ::testing::TestWithParam<sequence_case> {};

TEST_P(utf8_decoder, takes_only_the_shortest_form_of_a_scalar_value) {
    const sequence_case& c = GetParam();
    const utf8_sequence s = decode_utf8(c.bytes);
    EXPECT_EQ(s.length, c.length) << c.name;
    if (c.length != 0) {
        EXPECT_EQ(s.character, c.character);
        // Four bytes hold the longest sequence. No terminator is counted on, as the string takes
        // its length from what utf8_bytes returns.
        char back[4];
        // Encoding the character again must give the bytes that were read. Only the first length
        // bytes count, because a row may go on after its character: "A\x80" decodes as A with
        // length 1.
        EXPECT_EQ(std::string(back, utf8_bytes(s.character, back)), c.bytes.substr(0, c.length));
    }
}

// Valid rows sit at both ends of each length's range, and invalid ones just outside. The overlong
// rows spell the value just below the first that their length is for: \xc1\xbf would be 0x7F,
// \xe0\x9f\xbf 0x7FF and \xf0\x8f\xbf\xbf 0xFFFF. At the top, \xf4\x90\x80\x80 would be 0x110000,
// one past the last code point.
INSTANTIATE_TEST_SUITE_P(
    edges, utf8_decoder,
    ::testing::Values(sequence_case{"ascii", "A\x80", U'A', 1},
                      sequence_case{"first_of_two_bytes", "\xc2\x80", 0x80, 2},
                      sequence_case{"last_of_two_bytes", "\xdf\xbf", 0x7FF, 2},
                      sequence_case{"first_of_three_bytes", "\xe0\xa0\x80", 0x800, 3},
                      sequence_case{"last_before_the_surrogates", "\xed\x9f\xbf", 0xD7FF, 3},
                      sequence_case{"first_after_the_surrogates", "\xee\x80\x80", 0xE000, 3},
                      sequence_case{"first_of_four_bytes", "\xf0\x90\x80\x80", 0x10000, 4},
                      sequence_case{"last_code_point", "\xf4\x8f\xbf\xbf", 0x10FFFF, 4},
                      sequence_case{"empty", "", 0, 0},
                      sequence_case{"overlong_two", "\xc1\xbf", 0, 0},
                      sequence_case{"overlong_three", "\xe0\x9f\xbf", 0, 0},
                      sequence_case{"overlong_four", "\xf0\x8f\xbf\xbf", 0, 0},
                      sequence_case{"surrogate", "\xed\xa0\x80", 0, 0},
                      sequence_case{"beyond_the_last_code_point", "\xf4\x90\x80\x80", 0, 0},
                      sequence_case{"lead_beyond_f4", "\xf5\x80\x80\x80", 0, 0},
                      sequence_case{"lone_continuation", "\x80", 0, 0},
                      sequence_case{"third_byte_no_continuation",
                                    "\xe2\x82"
                                    "A",
                                    0, 0},
                      sequence_case{"cut_short", "\xf0\x9f\x98", 0, 0}),
    [](const ::testing::TestParamInfo<sequence_case>& param_info) {
        return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace league
