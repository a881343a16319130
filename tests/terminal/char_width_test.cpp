// SPDX-License-Identifier: MIT
// The width table of the Windows build, made from Unicode's data: what it
// must get right for the screen to line up, whatever the platform that runs
// the test. (The screen tests pin the C library's widths, Linux's answer.)
#include "terminal/char_width.h"

#include <gtest/gtest.h>

#include <string>

namespace league {
namespace {

struct width_case {
    const char* name;
    char32_t character;
    int width;
};

class table_width_test : public ::testing::TestWithParam<width_case> {};

TEST_P(table_width_test, gives_the_columns_a_terminal_uses) {
    const width_case& c = GetParam();
    EXPECT_EQ(unicode_table_width(c.character), c.width) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    characters, table_width_test,
    ::testing::Values(
        width_case{"ascii_letter", U'a', 1}, width_case{"latin_e_acute", U'\u00e9', 1},
        width_case{"combining_acute", U'\u0301', 0}, width_case{"soft_hyphen", U'\u00ad', 1},
        width_case{"zero_width_space", U'\u200b', 0}, width_case{"cjk_ideograph", U'\u6f22', 2},
        width_case{"cjk_extension_b", U'\U00020000', 2},
        width_case{"hangul_syllable", U'\uac00', 2}, width_case{"hangul_medial_jamo", U'\u1160', 0},
        width_case{"fullwidth_a", U'\uff21', 2}, width_case{"emoji", U'\U0001f600', 2},
        width_case{"private_use", U'\ue000', 1}, width_case{"c0_control", U'\x1b', -1},
        width_case{"c1_control", U'\u0085', -1}, width_case{"line_separator", U'\u2028', -1},
        width_case{"unassigned", U'\u0378', -1}, width_case{"last_code_point", U'\U0010ffff', -1},
        width_case{"beyond_unicode", char32_t{0x110000}, -1}),
    [](const auto& named) { return std::string(named.param.name); });

}  // namespace
}  // namespace league
