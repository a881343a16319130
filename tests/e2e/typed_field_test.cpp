// SPDX-License-Identifier: MIT
// The field at a terminal in UTF-8, end to end: what typed keys store in the
// file and how the field echoes them, whole characters only.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/named_cases.h"
#include "tests/support/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

constexpr const char* utf8_locale = "C.UTF-8";

std::string on_screen(const std::string& printed) {
    std::string shown;
    for (char c : printed) shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return shown;
}

struct field_case : test::named_case {
    const tool& t;
    std::string typed;   // keys as a UTF-8 terminal sends them; DEL is Backspace
    std::string echo;    // what the field shows back, up to the program's line end
    std::string stored;  // the new entry's text in the file
    std::vector<std::string> arguments = {};
};

class typed_field : public ::testing::TestWithParam<field_case> {};

TEST_P(typed_field, stores_whole_characters_and_echoes_them) {
    const field_case& c = GetParam();
    if (std::setlocale(LC_CTYPE, utf8_locale) == nullptr) {
        GTEST_SKIP() << "the locale " << utf8_locale
                     << " is not installed here (Debian package locales, then localedef)";
    }
    static_cast<void>(std::setlocale(LC_CTYPE, "C"));
    scratch_dir dir;
    const std::string path = dir.file(c.t.prof.data_file);
    write_file(path, data_file(0, ""));
    pty_session s(c.t.path, dir.path(), {.lang = utf8_locale, .arguments = c.arguments});
    pseudo_terminal& tty = s.tty();
    ASSERT_TRUE(tty.wait_for(on_screen(top(c.t, 0))));
    tty.type("a");
    ASSERT_TRUE(tty.wait_for(field(c.t)));
    const std::size_t from = tty.seen();
    tty.type(c.typed);
    // Appended, not "\n" + text: GCC 12 at -O3 sees a false overlap
    // (-Wrestrict) in a literal put before a string.
    const std::string after = on_screen(std::string("\n").append(top(c.t, 1)));
    ASSERT_TRUE(tty.wait_for(after)) << tty.screen();
    EXPECT_EQ(tty.screen().substr(from, tty.seen() - from - after.size()), c.echo);
    tty.type("x");
    EXPECT_EQ(s.wait_end(), 0);
    EXPECT_EQ(read_file(path), data_file(1, slot(c.stored, c.t.prof.slot_width)));
    EXPECT_EQ(s.errors(), "");
}

// After a character of more bytes than columns: the underscores for the
// bytes still free, the rest of the line cleared, the cursor back.
std::string room(std::size_t free) {
    return std::string(free, '_') + "\x1b[K" + std::string(free, '\b');
}

INSTANTIATE_TEST_SUITE_P(
    utf8, typed_field,
    ::testing::Values(
        field_case{"backspace_takes_the_whole_character", names, "K\xc3\xb6\x7f\r",
                   "K\xc3\xb6" + room(16) + "\b" + room(18) + "\r", "K"},
        field_case{"character_that_does_not_fit_rings", abbr, "\xc3\x96\xc3\x96\xc3\x96\r",
                   "\xc3\x96" + room(3) + "\xc3\x96" + room(1) + "\a\r", "\xc3\x96\xc3\x96"},
        field_case{"after_the_bell_a_key_that_fits_fills_the_field", abbr,
                   "\xc3\x96\xc3\x96\xc3\x96"
                   "a\r",
                   "\xc3\x96" + room(3) + "\xc3\x96" + room(1) + "\aa\r",
                   "\xc3\x96\xc3\x96"
                   "a"},
        field_case{"field_filled_exactly_by_a_two_byte_character", abbr, "abc\xc3\xa9\r",
                   "abc\xc3\xa9" + room(0) + "\r", "abc\xc3\xa9"},
        field_case{"long_field_with_wide_characters", names,
                   "\xe6\x9d\xb1\xe4\xba\xac\xe3\x83\xa4\xe3\x82\xaf\xe3\x83\xab\xe3\x83\x88"
                   "\xc3\xb6q\r",
                   "\xe6\x9d\xb1" + room(16) + "\xe4\xba\xac" + room(13) + "\xe3\x83\xa4" +
                       room(10) + "\xe3\x82\xaf" + room(7) + "\xe3\x83\xab" + room(4) +
                       "\xe3\x83\x88" + room(1) + "\aq\r",
                   "\xe6\x9d\xb1\xe4\xba\xac\xe3\x83\xa4\xe3\x82\xaf\xe3\x83\xab\xe3\x83\x88q"},
        field_case{
            "backspace_over_a_wide_character_goes_back_two_columns", names,
            "\xe6\x9d\xb1\xe4\xba\xac\x7fx\r",
            "\xe6\x9d\xb1" + room(16) + "\xe4\xba\xac" + room(13) + "\b\b" + room(16) + "x\r",
            "\xe6\x9d\xb1x"},
        field_case{"backspace_takes_the_combining_mark_with_its_letter", names, "ae\xcc\x81\x7f\r",
                   "ae\xcc\x81" + room(15) + "\b" + room(18) + "\r", "a"},
        // Esc and a key at once is Alt held down: no text.
        field_case{"alt_with_a_key_rings_and_stores_nothing", abbr, "A\x1b\x7f\x1bq\x1b\xc3\xa9\r",
                   "A\a\a\a\r", "A"},
        field_case{"invalid_bytes_c1_and_noncharacters_ring", names,
                   "a\xff\xc3(\xc2\x9b\xef\xbf\xbe"
                   "b\r",
                   "a\a\a(\a\ab\r", "a(b"},
        field_case{"code_page_character_is_one_byte_and_one_backspace",
                   names,
                   "M\xc3\xbc\x7f\xc3\xb6\xe2\x82\xac\r",
                   "M\xc3\xbc\b" + room(18) + "\xc3\xb6\a\r",
                   "M\x94",
                   {"--encoding=cp437"}},
        // U+2028 is valid but no printable character: shown as three <XX>,
        // taken back whole, over its twelve columns.
        field_case{"backspace_takes_an_unprintable_character_whole", names, "A\xe2\x80\xa8\x7f\r",
                   "A<E2><80><A8>" + room(15) + std::string(12, '\b') + room(18) + "\r", "A"},
        field_case{"backspace_on_an_empty_field_stores_nothing", names, "\x7f\xc3\xa9\r",
                   "\b\xc3\xa9" + room(17) + "\r", "\xc3\xa9"}),
    test::case_name{});

}  // namespace
}  // namespace league
