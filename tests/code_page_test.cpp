// SPDX-License-Identifier: MIT
// The code pages' tables and the UTF-8 on either side of them.
#include "data/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace league {
namespace {

struct page {
    code_page which;
    const char* iconv_name;
};

class code_page_table : public ::testing::TestWithParam<page> {};

// The C library's converter is an independent reading of the same tables.
TEST_P(code_page_table, agrees_with_the_c_library_for_every_byte) {
    const page& pg = GetParam();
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
        std::size_t in_left = 1;
        std::size_t out_left = sizeof out;
        ASSERT_NE(iconv(cd, &in_p, &in_left, &out_p, &out_left), static_cast<std::size_t>(-1));
        std::string ours;
        from_code_page(pg.which, std::string(1, static_cast<char>(b)), ours);
        EXPECT_EQ(ours, std::string(out, static_cast<std::size_t>(out_p - out))) << "byte " << b;
    }
    iconv_close(cd);
}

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
                                           page{code_page::cp850, "IBM850"}));

struct refusal {
    const char* name;
    code_page page;
    std::string utf8;
    std::size_t at;
};

class code_page_refusal : public ::testing::TestWithParam<refusal> {};

TEST_P(code_page_refusal, names_where_the_text_cannot_be_stored) {
    const refusal& r = GetParam();
    std::string out;
    std::size_t at = 99;
    EXPECT_FALSE(to_code_page(r.page, r.utf8, out, at)) << r.name;
    EXPECT_EQ(at, r.at);
}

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

}  // namespace
}  // namespace league
