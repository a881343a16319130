// SPDX-License-Identifier: MIT
// What a stored text looks like at a terminal, under the locales a user may
// have: shown as it is, in caret notation or as <XX>, and the columns it
// takes; what typed text may hold; and which locale the programs take.
// Widths are the C library's here: Linux's answer (Windows' table has its
// own test).
#include "terminal/screen_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "data/utf8.h"
#include "terminal/locale.h"
#include "tests/support/named_cases.h"

namespace league {
namespace {

// Runs texts through screen_text under a chosen locale and checks what is shown, how wide it is,
// where it may be cut and whether it may be stored. The locale belongs to the whole process, so
// guard objects set it and put it back to "C", and a test that needs one sets it before asking for
// the charset or a width. A row whose locale can't be set is skipped rather than failed. The last
// tests turn to the choice of locale itself, first from names alone and then from environment
// variables.
constexpr const char* utf8 = "C.UTF-8";
// The C standard promises this locale, so its rows never skip.
constexpr const char* plain_c = "C";
// Not on every machine: where it is missing its rows skip.
constexpr const char* latin1 = "de_DE.ISO-8859-1";

// LC_CTYPE set for the test's length, and given back to "C" after it.
class ctype_locale {
public:
    // When setlocale fails it returns null and leaves the old locale in force, so a caller must
    // look at ok() before relying on the new one.
    explicit ctype_locale(const char* name) : ok_(std::setlocale(LC_CTYPE, name) != nullptr) {}
    // Runs on a skip or a failed assertion too, since both leave the test by a return.
    ~ctype_locale() { static_cast<void>(std::setlocale(LC_CTYPE, "C")); }
    // A copy would put the locale back when it goes, while the first guard still needs it.
    ctype_locale(const ctype_locale&) = delete;
    ctype_locale& operator=(const ctype_locale&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

std::string missing(const char* name) {
    return std::string("the locale ") + name +
           " is not installed here (Debian package locales, then localedef)";
}

// Puts together what a terminal would get, unit by unit. The defaults stand for a text from a
// stored file that isn't an echo.
std::string shown(const screen_text& screen, std::string_view text, bool echo = false,
                  bool from_file = true) {
    std::string out;
    // Ends only because every unit takes at least one byte; a size of 0 would loop for ever.
    while (!text.empty()) {
        screen_unit u = screen.next_unit(text, echo, from_file);
        // A unit shown as it is takes its bytes from the text; otherwise they come from the unit,
        // with their length beside them, so no closing NUL is needed.
        out += u.as_is ? std::string(text.substr(0, u.size)) : std::string(u.shown, u.shown_size);
        text.remove_prefix(u.size);
    }
    return out;
}

struct shown_case : test::named_case {
    const char* locale;
    std::string text;
    std::string shown;
    // Terminal columns, not bytes: the row with two umlauts has 15 bytes and 13 columns, and two
    // wide characters take 4.
    std::size_t columns;
};

class text_on_screen : public ::testing::TestWithParam<shown_case> {};

TEST_P(text_on_screen, shows_and_counts_columns) {
    const shown_case& c = GetParam();
    // Must stand before the charset is asked for and stay until the widths are counted, as both
    // depend on LC_CTYPE.
    ctype_locale in_use(c.locale);
    if (!in_use.ok()) GTEST_SKIP() << missing(c.locale);
    const screen_text screen(current_charset());
    EXPECT_EQ(shown(screen, c.text), c.shown);
    // Counted by a separate call, so this also holds the two together: a text shown longer than it
    // is counted would upset a table's columns.
    EXPECT_EQ(screen.columns(c.text), c.columns);
}

// Caret notation takes two columns and <XX> four: "a\x01\x1b[2J\t" is 1 + 2 + 2 + 3 + 2 = 10. A
// broken or refused character shows each of its bytes, so three bytes make 12. Some literals are
// split because \x takes every hex digit after it: "\x9b" followed directly by B would be read as
// one number.
INSTANTIATE_TEST_SUITE_P(
    texts, text_on_screen,
    ::testing::Values(
        shown_case{"ascii", utf8, "Lions 1", "Lions 1", 7},
        shown_case{"latin_letters", utf8, "K\xc3\xb6lner Z\xc3\xbcrich",
                   "K\xc3\xb6lner Z\xc3\xbcrich", 13},
        shown_case{"cjk_wide", utf8, "\xe6\x9d\xb1\xe4\xba\xac", "\xe6\x9d\xb1\xe4\xba\xac", 4},
        shown_case{"fullwidth_letter", utf8, "\xef\xbc\xb9", "\xef\xbc\xb9", 2},
        shown_case{"combining_mark", utf8, "e\xcc\x81t\xc3\xa9", "e\xcc\x81t\xc3\xa9", 3},
        shown_case{"emoji", utf8, "\xf0\x9f\x98\x80!", "\xf0\x9f\x98\x80!", 3},
        shown_case{"c0_and_esc", utf8, "a\x01\x1b[2J\t", "a^A^[[2J^I", 10},
        shown_case{"del", utf8, "x\x7f", "x^?", 3},
        shown_case{"raw_c1", utf8,
                   "A\x9b"
                   "B\x85",
                   "A<9B>B<85>", 10},
        shown_case{"encoded_c1", utf8,
                   "\xc2\x9b"
                   "1m",
                   "<C2><9B>1m", 10},
        shown_case{"old_code_page_byte", utf8, "K\x94ln", "K<94>ln", 7},
        shown_case{"invalid_lead", utf8,
                   "\xff\xfe"
                   "a",
                   "<FF><FE>a", 9},
        shown_case{"truncated_at_the_end", utf8, "T\xe6\x9d", "T<E6><9D>", 9},
        shown_case{"truncated_inside", utf8, "\xe6\x9dx\xc3", "<E6><9D>x<C3>", 13},
        shown_case{"overlong_slash", utf8, "\xc0\xaf\xe0\x80\xaf", "<C0><AF><E0><80><AF>", 20},
        shown_case{"surrogate", utf8, "\xed\xa0\x80", "<ED><A0><80>", 12},
        shown_case{"noncharacters", utf8, "\xef\xbf\xbe\xef\xb7\x90", "<EF><BF><BE><EF><B7><90>",
                   24},
        shown_case{"beyond_the_last_code_point", utf8, "\xf4\x90\x80\x80", "<F4><90><80><80>", 16},
        // A byte that does not show as it is, wherever it stands in a text of
        // a few bytes, of four to seven, of eight and just past eight, or at
        // a slot's end; and the printable bytes at either end of ASCII.
        shown_case{"control_last_of_three", utf8, "ab\x01", "ab^A", 4},
        shown_case{"del_middle_of_three", utf8,
                   "a\x7f"
                   "b",
                   "a^?b", 4},
        shown_case{"esc_alone", utf8, "\x1b", "^[", 2},
        shown_case{"control_fifth_of_five", utf8, "abcd\x02", "abcd^B", 6},
        shown_case{"c1_second_of_six", utf8,
                   "a\x9b"
                   "cdef",
                   "a<9B>cdef", 9},
        shown_case{"del_eighth_of_eight", utf8, "abcdefg\x7f", "abcdefg^?", 9},
        shown_case{"control_ninth_of_nine", utf8, "abcdefgh\t", "abcdefgh^I", 10},
        shown_case{"high_last_of_twenty", utf8, "abcdefghijklmnopqrs\xff",
                   "abcdefghijklmnopqrs<FF>", 23},
        shown_case{"control_seventeenth_of_nineteen", utf8,
                   "abcdefghijklmnop\x1f"
                   "rs",
                   "abcdefghijklmnop^_rs", 20},
        shown_case{"ascii_ends_as_they_are", utf8, " ~ ~ ~ ~ ~ ~ ~ ~ ~ ~", " ~ ~ ~ ~ ~ ~ ~ ~ ~ ~",
                   20},
        shown_case{"c_ascii", plain_c, "Lions 1", "Lions 1", 7},
        shown_case{"c_latin_letters", plain_c, "K\xc3\xb6ln", "K<C3><B6>ln", 11},
        shown_case{"c_cjk", plain_c, "\xe6\x9d\xb1", "<E6><9D><B1>", 12},
        shown_case{"c_controls", plain_c, "\x1b[2J\x7f", "^[[2J^?", 7},
        shown_case{"c_raw_c1", plain_c,
                   "A\x9b"
                   "B",
                   "A<9B>B", 6},
        shown_case{"c_encoded_c1", plain_c, "\xc2\x9b", "<C2><9B>", 8},
        shown_case{"latin1_is_taken_as_single_byte", latin1, "Caf\xe9\x9b", "Caf<E9><9B>", 11}),
    test::case_name{});

TEST(text_on_screen, echo_keeps_the_moves_and_counts_no_column_for_them) {
    const screen_text screen;
    // A typed bell is no move: it shows, as every other control byte does.
    EXPECT_EQ(shown(screen, "a\b\r\n\a\x1b", true), "a\b\r\n^G^[");
    // The a takes one column and ^[ two; Backspace, CR and LF take none.
    EXPECT_EQ(screen.echo_columns("a\b\r\n\x1b"), 3U);
    // The bell shows as ^G, so it counts two columns beside the letter.
    EXPECT_EQ(screen.echo_columns("a\a"), 3U);
    // Without echo the Backspace is no move any more and shows as ^H.
    EXPECT_EQ(shown(screen, "a\b\a", false), "a^H^G");
}

TEST(text_on_screen, file_in_a_code_page_shows_its_characters_at_a_utf8_terminal) {
    ctype_locale in_use(utf8);
    if (!in_use.ok()) GTEST_SKIP() << missing(utf8);
    screen_text screen(charset::utf8);
    screen.use_code_page(code_page::cp437);
    // In this code page 0x81 is ü and 0xDB the full block, and both come out as UTF-8. The ESC
    // between them stays a control byte and shows as ^[.
    EXPECT_EQ(shown(screen, "M\x81lr\x1b\xdb"), "M\xc3\xbclr^[\xe2\x96\x88");
    // Four letters, two columns for ^[ and one for the block.
    EXPECT_EQ(screen.columns("M\x81lr\x1b\xdb"), 7U);
    // What was typed is the terminal's own text, never the code page's.
    EXPECT_EQ(screen.next_unit("\xc3\xbc", true, false).size, 2U);
    // Outside UTF-8 the code page is not used: its bytes show as <XX>.
    screen_text plain(charset::single_byte);
    plain.use_code_page(code_page::cp437);
    // Set in the same way as above, yet the page has no effect under this charset.
    EXPECT_EQ(shown(plain, "M\x81"), "M<81>");
}

struct typed_case : test::named_case {
    const char* locale;
    std::string text;
    std::size_t last_start;  // where Backspace cuts
    std::size_t whole_in_9;  // bytes kept of it in a 9-byte word
};

class typed_text : public ::testing::TestWithParam<typed_case> {};

TEST_P(typed_text, backspace_and_words_keep_whole_characters) {
    const typed_case& c = GetParam();
    // Cutting needs the locale as well: whether a mark belongs to the letter before it is asked
    // under LC_CTYPE.
    ctype_locale in_use(c.locale);
    if (!in_use.ok()) GTEST_SKIP() << missing(c.locale);
    const screen_text keys(current_charset());
    // The result is an offset into the text: for "K\xc3\xb6" it is 1, so cutting there leaves the
    // K and no half character.
    EXPECT_EQ(keys.last_character_start(c.text), c.last_start);
    // A word's first 9 bytes, told the 3 after them.
    const std::string_view text(c.text);
    // For a shorter text this is the whole of it, and the part after it below is then empty, which
    // substr allows at exactly the end.
    const std::string_view kept = text.substr(0, 9);
    // Three bytes are enough to look ahead: a UTF-8 character has at most four, and at least one
    // is already in the kept part.
    EXPECT_EQ(keys.uncut_size(kept, text.substr(kept.size(), 3)), c.whole_in_9);
}

// The limit cuts only where a real character would be split. In "12345678\xc3\xb6" the ninth byte
// begins a character that the next one completes, so 8 are kept; in "12345678\xc3x" nothing
// completes it, so the broken byte counts as one of its own and all 9 stay. A letter with two
// marks is taken back as one, from offset 1 in the row that begins "ae".
INSTANTIATE_TEST_SUITE_P(
    texts, typed_text,
    ::testing::Values(
        typed_case{"ascii", utf8, "Lions", 4, 5},
        typed_case{"two_byte_last", utf8, "K\xc3\xb6", 1, 3},
        typed_case{"wide_last", utf8, "\xe6\x9d\xb1\xe4\xba\xac", 3, 6},
        typed_case{"combining_marks_go_with_their_letter", utf8, "ae\xcc\x81\xcc\xa3", 1, 6},
        typed_case{"lone_combining_mark", utf8, "\xcc\x81", 0, 2},
        typed_case{"character_across_the_word_limit", utf8,
                   "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 8, 8},
        typed_case{"wide_across_the_word_limit", utf8, "\xe6\x9d\xb1\xe4\xba\xac\xe4\xba\xac", 6,
                   9},
        typed_case{"two_byte_across_the_word_limit", utf8, "12345678\xc3\xb6", 8, 8},
        typed_case{"invalid_bytes_one_each", utf8, "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 9,
                   9},
        typed_case{"broken_lead_at_the_limit_is_kept", utf8, "12345678\xc3x", 9, 9},
        typed_case{"unprintable_character_taken_back_whole", utf8, "A\xe2\x80\xa8", 1, 4},
        typed_case{"character_unknown_to_the_library_taken_back_whole", utf8, "\xf0\x9f\xab\xa8", 0,
                   4},
        typed_case{"unprintable_character_across_the_word_limit", utf8, "12345678\xe2\x80\xa8", 8,
                   8},
        typed_case{"c_locale_one_byte_each", plain_c, "K\xc3\xb6\xc3\xa9lnabc", 9, 9}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct key_case : test::named_case {
    // The bytes of one typed key; the row with two characters shows that more than one is refused.
    std::string bytes;
    bool storable;
};

class storable_key : public ::testing::TestWithParam<key_case> {};

TEST_P(storable_key, only_whole_characters_that_are_text) {
    const key_case& c = GetParam();
    ctype_locale in_use(utf8);
    if (!in_use.ok()) GTEST_SKIP() << missing(utf8);
    // The charset is given outright here, but the locale above is still set.
    EXPECT_EQ(screen_text(charset::utf8).storable(c.bytes), c.storable);
    // Outside UTF-8 every typed byte is kept, as it always was.
    if (c.bytes.size() == 1) {
        EXPECT_TRUE(screen_text(charset::single_byte).storable(c.bytes));
    }
}

// A control byte may be stored although it is not shown as it is; C1 controls, noncharacters and
// broken bytes may not.
INSTANTIATE_TEST_SUITE_P(
    keys, storable_key,
    ::testing::Values(key_case{"ascii_letter", "K", true}, key_case{"control", "\x01", true},
                      key_case{"latin_letter", "\xc3\xb6", true},
                      key_case{"wide", "\xe6\x9d\xb1", true},
                      key_case{"emoji", "\xf0\x9f\x98\x80", true},
                      key_case{"combining_mark", "\xcc\x81", true},
                      key_case{"invalid_byte", "\xc3", false}, key_case{"raw_c1", "\x9b", false},
                      key_case{"encoded_c1", "\xc2\x9b", false},
                      key_case{"noncharacter_fffe", "\xef\xbf\xbe", false},
                      key_case{"noncharacter_fdd0", "\xef\xb7\x90", false},
                      key_case{"noncharacter_in_plane_1", "\xf0\x9f\xbf\xbf", false},
                      key_case{"two_characters", "\xc3\xb6\xc3\xb6", false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Characters that reorder or hide the text around them show as <XX> per
// byte and cannot be typed; the joiners and variation selectors next to
// them show as they are, as scripts and emoji need them. Each range by its
// first and last code point.
struct hiding_case : test::named_case {
    char32_t code_point;
    // True means <XX> on the screen and refused when typed; one flag serves both, so the two rules
    // can't drift apart unnoticed.
    bool hides;
};

class hiding_character : public ::testing::TestWithParam<hiding_case> {};

TEST_P(hiding_character, shows_as_its_bytes_and_is_not_stored) {
    const hiding_case& c = GetParam();
    ctype_locale in_use(utf8);
    if (!in_use.ok()) GTEST_SKIP() << missing(utf8);
    char bytes[4];
    // utf8_bytes writes into the buffer and returns the count, which gives the string its length
    // without a closing NUL.
    const std::string character(bytes, utf8_bytes(c.code_point, bytes));
    std::string as_hex;
    for (char b : character) {
        static constexpr char digits[] = "0123456789ABCDEF";
        // Unsigned before the shift, or a negative char would give an index below zero. For 0xE2
        // the two digits are 14 and 2, which makes <E2>.
        const auto u = static_cast<unsigned char>(b);
        // Starts from a std::string so that + appends the digits; a bare "<" plus a char would
        // move a pointer.
        as_hex += std::string("<") + digits[u >> 4] + digits[u & 15] + ">";
    }
    const screen_text screen(charset::utf8);
    // A letter on each side shows that the neighbours stay as they are.
    const std::string text = "A" + character + "B";
    if (c.hides) {
        EXPECT_EQ(shown(screen, text), "A" + as_hex + "B");
        // One column for each letter and each sign of the hex form: U+200B has three bytes, so 2 +
        // 12 = 14.
        EXPECT_EQ(screen.columns(text), 2 + as_hex.size());
        // Typed text is held to the same rule as text from a file.
        EXPECT_EQ(shown(screen, text, false, false), "A" + as_hex + "B");
    } else {
        EXPECT_EQ(shown(screen, text), text);
        // A bound and not a number, since the width of these comes from the library. It still
        // tells the two forms apart: the shortest hex form here, of two bytes, would already make
        // 10.
        EXPECT_LE(screen.columns(text), 4U);
    }
    EXPECT_EQ(screen.storable(character), !c.hides);
}

// Neighbours on both sides of an edge are listed, so a range one too wide or too narrow fails:
// 0x200B hides, 0x200C and 0x200D don't, 0x200E does again; 0x202E hides and 0x202F doesn't.
INSTANTIATE_TEST_SUITE_P(
    code_points, hiding_character,
    ::testing::Values(
        hiding_case{"arabic_letter_mark", 0x061C, true},
        hiding_case{"zero_width_space", 0x200B, true},
        hiding_case{"left_to_right_mark", 0x200E, true},
        hiding_case{"right_to_left_mark", 0x200F, true},
        hiding_case{"left_to_right_embedding", 0x202A, true},
        hiding_case{"right_to_left_override", 0x202E, true},
        hiding_case{"word_joiner", 0x2060, true}, hiding_case{"invisible_plus", 0x2064, true},
        hiding_case{"left_to_right_isolate", 0x2066, true},
        hiding_case{"pop_directional_isolate", 0x2069, true},
        hiding_case{"byte_order_mark", 0xFEFF, true}, hiding_case{"first_tag", 0xE0000, true},
        hiding_case{"tag_letter_a", 0xE0061, true}, hiding_case{"cancel_tag", 0xE007F, true},
        hiding_case{"zero_width_non_joiner", 0x200C, false},
        hiding_case{"zero_width_joiner", 0x200D, false},
        hiding_case{"variation_selector_16", 0xFE0F, false},
        hiding_case{"variation_selector_17", 0xE0100, false},
        hiding_case{"arabic_semicolon_before_the_mark", 0x061B, false},
        hiding_case{"narrow_no_break_space_after_the_overrides", 0x202F, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct name_case {
    const char* name;
    bool utf8;
};

TEST(locale_names, say_utf8_in_every_spelling) {
    // Only the names are read, so none of these locales has to be installed. The case, the hyphen
    // and a modifier after @ make no difference, but "utf" alone is not enough.
    for (name_case c :
         {name_case{"en_US.UTF-8", true}, name_case{"de_DE.utf8", true}, name_case{"C.UTF-8", true},
          name_case{"sr_RS.UTF-8@latin", true}, name_case{"ja_JP.eucJP", false},
          name_case{"C", false}, name_case{"en_US", false}, name_case{"utf", false},
          name_case{"de_DE.ISO-8859-1", false}}) {
        EXPECT_EQ(names_utf8(c.name), c.utf8) << c.name;
    }
}

// The environment as a user sets it, for the test's length.
class environment {
public:
    // LC_CTYPE is removed first because it outranks LANG: one set on the machine would decide in
    // place of the row. Null for either argument means that the variable is not set at all.
    environment(const char* lang, const char* lc_all) {
        ::unsetenv("LC_CTYPE");
        set("LANG", lang);
        set("LC_ALL", lc_all);
    }
    // Leaves both variables unset, whatever they held before, so a later test must set what it
    // needs.
    ~environment() {
        ::unsetenv("LANG");
        ::unsetenv("LC_ALL");
        // The call under test changes the process's locale, so this guard puts that back too.
        static_cast<void>(std::setlocale(LC_CTYPE, "C"));
    }
    environment(const environment&) = delete;
    environment& operator=(const environment&) = delete;

private:
    // Unset and empty are kept apart: null removes the variable, while any string replaces the old
    // value.
    static void set(const char* variable, const char* value) {
        if (value == nullptr) {
            ::unsetenv(variable);
        } else {
            ::setenv(variable, value, 1);
        }
    }
};

struct locale_case {
    const char* name;
    const char* lang;
    const char* lc_all;
    charset expected;
};

TEST(terminal_locale, taken_from_the_environment_with_c_utf8_for_a_missing_utf8_one) {
    {
        // In a block of its own, so that the locale is back at "C" before the rows begin.
        ctype_locale probe(utf8);
        if (!probe.ok())
            GTEST_SKIP()
                << "C.UTF-8 is not installed here (Debian package locales, then localedef)";
    }
    const char* missing_utf8 = "xx_XX.UTF-8";
    // The fallback can be seen only if this name really fails; a failed call changes nothing.
    if (std::setlocale(LC_CTYPE, missing_utf8) != nullptr) {
        GTEST_SKIP() << missing_utf8 << " exists here, so nothing is missing";
    }
    // A missing UTF-8 locale still ends in UTF-8, while another missing one ends as a single-byte
    // terminal. LC_ALL decides over LANG in both directions, even where the locale it names is
    // missing.
    for (locale_case c :
         {locale_case{"utf8", utf8, nullptr, charset::utf8},
          locale_case{"plain_c", plain_c, nullptr, charset::single_byte},
          locale_case{"missing_utf8", missing_utf8, nullptr, charset::utf8},
          locale_case{"missing_other", "xx_XX.ISO-8859-1", nullptr, charset::single_byte},
          locale_case{"lc_all_wins", utf8, plain_c, charset::single_byte},
          locale_case{"missing_lc_all_wins", plain_c, missing_utf8, charset::utf8}}) {
        // Made anew for each row, so its destructor clears the variables and the locale before the
        // next one.
        environment env(c.lang, c.lc_all);
        EXPECT_EQ(use_environment_locale(), c.expected) << c.name;
        EXPECT_EQ(current_charset(), c.expected) << c.name;
        // Nothing but LC_CTYPE is touched.
        EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C") << c.name;
        EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "C") << c.name;
    }
}

}  // namespace
}  // namespace league
