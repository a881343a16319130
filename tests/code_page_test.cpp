// SPDX-License-Identifier: MIT
// The code pages' tables and the UTF-8 on either side of them.
#include "data/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "terminal/screen_text.h"

namespace league {
namespace {

// Checks the conversions between the code pages and UTF-8 in both directions, and the choice of
// UTF-8 from the locale settings. Both pages go through the same two table tests: single bytes are
// decoded and compared with iconv's result, then all 256 go out to UTF-8 and back. The refusals
// exercise to_code_page alone, for its false result and for the offset it reports. The locale
// cases hand their settings over as arguments, so the environment the test runs in plays no part.
struct page {
    text_encoding encoding;
    const char* iconv_name;
};

class code_page_table : public ::testing::TestWithParam<page> {};

// The C library's converter is an independent reading of the same tables.
TEST_P(code_page_table, agrees_with_the_c_library_for_every_byte) {
    const page& pg = GetParam();
    // iconv_open takes the target first and the source second: this converts from the page to
    // UTF-8.
    iconv_t cd = iconv_open("UTF-8", pg.iconv_name);
    // iconv_open's failure is the pointer of all ones.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        GTEST_SKIP() << "the C library here cannot convert from " << pg.iconv_name;
    }
    for (int b = 0; b < 256; ++b) {
        char in[1] = {static_cast<char>(b)};
        char out[8] = {};
        char* in_p = in;
        char* out_p = out;
        // iconv moves both pointers and lowers both counts, so all four are set up anew for the
        // next byte.
        std::size_t in_left = 1;
        std::size_t out_left = sizeof out;
        ASSERT_NE(iconv(cd, &in_p, &in_left, &out_p, &out_left), static_cast<std::size_t>(-1));
        std::string ours;
        from_code_page(pg.encoding, std::string(1, static_cast<char>(b)), ours);
        // The length comes from how far out_p moved: byte 0x80 of cp437 is U+00C7, C3 87 in UTF-8,
        // so 2. Byte 0 becomes a NUL, which a length found by strlen would lose.
        EXPECT_EQ(ours, std::string(out, static_cast<std::size_t>(out_p - out))) << "byte " << b;
    }
    iconv_close(cd);
}

TEST_P(code_page_table, every_byte_comes_back_through_utf8) {
    const page& pg = GetParam();
    std::string all;
    // The text holds a NUL at its front, so it must travel with its size and not as a C string.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string utf8;
    from_code_page(pg.encoding, all, utf8);
    std::string back;
    std::size_t at = 0;
    ASSERT_TRUE(to_code_page(pg.encoding, utf8, back, at)) << "at " << at;
    // Equality also shows that no two bytes of a page share a character: one of them would come
    // back as the other.
    EXPECT_EQ(back, all);
}

INSTANTIATE_TEST_SUITE_P(pages, code_page_table,
                         ::testing::Values(page{text_encoding::cp437, "IBM437"},
                                           page{text_encoding::cp850, "IBM850"}),
                         [](const auto& param_info) {
                             // The name becomes part of the test's name, where gtest takes
                             // letters, digits and underscores.
                             return std::string(param_info.param.iconv_name);
                         });

struct refusal {
    const char* name;
    text_encoding encoding;
    std::string utf8;
    // Counted in bytes of the UTF-8 text, at the start of the character that is refused.
    std::size_t at;
};

class code_page_refusal : public ::testing::TestWithParam<refusal> {};

TEST_P(code_page_refusal, names_where_the_text_cannot_be_stored) {
    const refusal& r = GetParam();
    std::string out;
    // 99 lies beyond the end of all the texts below, so an offset that was left unset cannot pass
    // for a right one, not even where 0 is expected.
    std::size_t at = 99;
    EXPECT_FALSE(to_code_page(r.encoding, r.utf8, out, at)) << r.name;
    EXPECT_EQ(at, r.at);
}

// In euro_sign "ab" takes bytes 0 and 1, so the refusal is at 2. In cut_short it is at 2 as well,
// where the lone lead byte stands, and not at the end of the text, 3.
INSTANTIATE_TEST_SUITE_P(
    texts, code_page_refusal,
    ::testing::Values(refusal{"euro_sign", text_encoding::cp437, "ab\xe2\x82\xac", 2},
                      // The page that has box drawing lacks the other's letters.
                      refusal{"o_slash_in_437", text_encoding::cp437, "\xc3\xb8", 0},
                      refusal{"omega_in_850", text_encoding::cp850, "x\xce\xa9", 1},
                      refusal{"stray_continuation", text_encoding::cp850, "a\x80", 1},
                      refusal{"overlong_slash", text_encoding::cp437, "\xc0\xaf", 0},
                      refusal{"surrogate", text_encoding::cp437, "\xed\xa0\x80", 0},
                      refusal{"cut_short", text_encoding::cp437, "ok\xc3", 2}),
    [](const ::testing::TestParamInfo<refusal>& param_info) { return param_info.param.name; });

// A null pointer stands for a variable that is not set, as getenv gives it; the empty string is a
// case of its own and counts as unset too.
struct locale_case {
    const char* name;
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
};

class locale_charset : public ::testing::TestWithParam<locale_case> {};

TEST_P(locale_charset, follows_the_first_setting_that_is_set) {
    const locale_case& c = GetParam();
    EXPECT_EQ(locale_uses_utf8(c.lc_all, c.lc_ctype, c.lang), c.utf8) << c.name;
}

// The order is lc_all, lc_ctype, lang, and the first one set decides alone: in lc_all_wins "C"
// gives false though both others name UTF-8.
INSTANTIATE_TEST_SUITE_P(
    settings, locale_charset,
    ::testing::Values(locale_case{"lang_utf8", nullptr, nullptr, "de_DE.UTF-8", true},
                      locale_case{"lang_utf8_lower", nullptr, nullptr, "C.utf8", true},
                      locale_case{"lang_with_modifier", nullptr, nullptr, "sr_RS.UTF-8@latin",
                                  true},
                      locale_case{"lang_latin1", nullptr, nullptr, "de_DE.ISO-8859-1", false},
                      locale_case{"lang_c", nullptr, nullptr, "C", false},
                      locale_case{"nothing_set", nullptr, nullptr, nullptr, false},
                      locale_case{"lc_all_wins", "C", "C.UTF-8", "C.UTF-8", false},
                      locale_case{"empty_lc_all_is_unset", "", "en_GB.UTF-8", "C", true},
                      locale_case{"lc_ctype_before_lang", nullptr, "POSIX", "C.UTF-8", false},
                      // What a Mac's terminal sends over ssh; the dialogue
                      // takes it as C.UTF-8.
                      locale_case{"bare_codeset", nullptr, "UTF-8", "C", true}),
    [](const ::testing::TestParamInfo<locale_case>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace league
