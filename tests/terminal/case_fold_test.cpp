// SPDX-License-Identifier: MIT
// The one rule for comparing texts ignoring case: which characters fold to
// which (the simple folding, never several characters, never Turkic), how
// a text holds a piece under it, and that a one-byte locale folds ASCII
// alone.
#include "terminal/case_fold.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/utf8.h"
#include "tests/support/named_cases.h"

namespace league {
namespace {

struct fold_case_case : test::named_case {
    char32_t character;
    char32_t folds_to;
};

class character_fold_test : public ::testing::TestWithParam<fold_case_case> {};

TEST_P(character_fold_test, folds_to_its_simple_folding) {
    const fold_case_case& c = GetParam();
    EXPECT_EQ(static_cast<std::uint32_t>(fold_case(c.character)),
              static_cast<std::uint32_t>(c.folds_to));
}

INSTANTIATE_TEST_SUITE_P(
    characters, character_fold_test,
    ::testing::Values(fold_case_case{"ascii_capital", U'Q', U'q'},
                      fold_case_case{"ascii_small", U'q', U'q'},
                      fold_case_case{"ascii_digit", U'7', U'7'},
                      fold_case_case{"nul", U'\0', U'\0'},
                      fold_case_case{"o_diaeresis", U'\u00d6', U'\u00f6'},
                      fold_case_case{"e_acute", U'\u00c9', U'\u00e9'},
                      // Only the full folding makes "ss" of it, and that is left out.
                      fold_case_case{"sharp_s_stays", U'\u00df', U'\u00df'},
                      fold_case_case{"capital_sharp_s", U'\u1e9e', U'\u00df'},
                      fold_case_case{"final_sigma", U'\u03c2', U'\u03c3'},
                      fold_case_case{"capital_sigma", U'\u03a3', U'\u03c3'},
                      fold_case_case{"long_s", U'\u017f', U's'},
                      fold_case_case{"micro_sign", U'\u00b5', U'\u03bc'},
                      fold_case_case{"cyrillic_zhe", U'\u0416', U'\u0436'},
                      // Turkic foldings are not taken: I is i, and the dotted capital I
                      // has only a full and a Turkic folding.
                      fold_case_case{"latin_capital_i", U'I', U'i'},
                      fold_case_case{"dotted_capital_i_stays", U'\u0130', U'\u0130'},
                      fold_case_case{"dotless_small_i_stays", U'\u0131', U'\u0131'},
                      fold_case_case{"kelvin_sign", U'\u212a', U'k'},
                      // Three bytes from two, and one from three.
                      fold_case_case{"a_with_stroke", U'\u023a', U'\u2c65'},
                      fold_case_case{"ohm_sign", U'\u2126', U'\u03c9'},
                      fold_case_case{"deseret_capital", U'\U00010400', U'\U00010428'},
                      fold_case_case{"adlam_capital", U'\U0001e900', U'\U0001e922'},
                      fold_case_case{"beyond_the_table", U'\U0001f600', U'\U0001f600'},
                      fold_case_case{"last_code_point", U'\U0010ffff', U'\U0010ffff'},
                      fold_case_case{"beyond_unicode", char32_t{0x110000}, char32_t{0x110000}}),
    test::case_name{});

// Folding what is folded changes nothing, and a folded text never needs
// more room than folded_room: over every character.
TEST(character_fold, is_settled_after_one_fold_and_fits_its_room) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const char32_t f = fold_case(c);
        ASSERT_EQ(static_cast<std::uint32_t>(fold_case(f)), static_cast<std::uint32_t>(f))
            << std::hex << static_cast<std::uint32_t>(c);
        char bytes[4];
        const std::size_t n = utf8_bytes(c, bytes);
        char out[8];
        const char* end = fold_text({bytes, n}, charset::utf8, out);
        ASSERT_LE(static_cast<std::size_t>(end - out), folded_room(n))
            << std::hex << static_cast<std::uint32_t>(c);
        ASSERT_EQ(decode_utf8({out, static_cast<std::size_t>(end - out)}).character, f)
            << std::hex << static_cast<std::uint32_t>(c);
    }
}

// Every byte in every place of a word folds as the byte table says, whatever
// stands beside it.
TEST(ascii_word_fold, folds_each_byte_as_the_byte_table) {
    for (unsigned b = 0; b < 256; ++b) {
        for (unsigned place = 0; place < 8; ++place) {
            for (const unsigned beside : {0x00U, 0x40U, 0x41U, 0x5AU, 0x5BU, 0x7FU, 0xC1U, 0xFFU}) {
                unsigned char word[8];
                std::memset(word, static_cast<int>(beside), sizeof word);
                word[place] = static_cast<unsigned char>(b);
                std::uint64_t w = 0;
                std::memcpy(&w, word, sizeof w);
                w = fold_ascii_word(w);
                unsigned char out[8];
                std::memcpy(out, &w, sizeof out);
                for (unsigned i = 0; i < 8; ++i) {
                    ASSERT_EQ(out[i], ascii_folded[word[i]])
                        << "byte " << b << " at " << place << " beside " << beside;
                }
            }
        }
    }
}

struct holds_case : test::named_case {
    charset cs;
    std::string text;
    std::string piece;
    bool holds;
};

class holds_ignoring_case_test : public ::testing::TestWithParam<holds_case> {};

TEST_P(holds_ignoring_case_test, finds_the_piece_in_either_case) {
    const holds_case& c = GetParam();
    EXPECT_EQ(holds_ignoring_case(c.text, c.piece, c.cs), c.holds);
}

constexpr charset u8 = charset::utf8;
constexpr charset one_byte = charset::single_byte;

INSTANTIATE_TEST_SUITE_P(
    texts, holds_ignoring_case_test,
    ::testing::Values(
        holds_case{"ascii_either_way", u8, "Tigers", "tIG", true},
        holds_case{"a_plain_substring", u8, "AAB", "ab", true},
        holds_case{"not_there", u8, "Tigers", "tigre", false},
        holds_case{"empty_piece_is_everywhere", u8, "Bears", "", true},
        holds_case{"piece_longer_than_text", u8, "FC", "fcb", false},
        holds_case{"umlaut", u8, "K\xC3\xB6lner Haie", "K\xC3\x96L", true},
        holds_case{"acute_at_the_start", u8, "\xC3\x89mirats", "\xC3\xA9mir", true},
        holds_case{"cyrillic", u8, "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
                   "\xD0\xBC\xD0\x9E\xD0\xA1", true},
        holds_case{"zhe", u8, "\xD0\x96", "\xD0\xB6", true},
        holds_case{"final_and_capital_sigma_meet", u8, "\xCF\x87\xCE\xB1\xCE\xBF\xCF\x82",
                   "\xCE\xA7\xCE\x91\xCE\x9F\xCE\xA3", true},
        holds_case{"sharp_s_is_no_ss", u8,
                   "Stra\xC3\x9F"
                   "e",
                   "STRASSE", false},
        holds_case{"capital_sharp_s_is_sharp_s", u8,
                   "Stra\xC3\x9F"
                   "e",
                   "STRA\xE1\xBA\x9E"
                   "E",
                   true},
        holds_case{"long_s_is_s", u8, "Gasse", "ga\xC5\xBF", true},
        holds_case{"micro_is_mu", u8, "5 \xCE\xBCm", "\xC2\xB5", true},
        holds_case{"dotted_capital_i_is_no_i", u8, "istanbul", "\xC4\xB0", false},
        holds_case{"i_is_no_dotted_capital_i", u8, "\xC4\xB0stanbul", "istanbul", false},
        holds_case{"dotted_capital_i_finds_itself", u8, "\xC4\xB0stanbul", "\xC4\xB0S", true},
        holds_case{"capital_i_is_no_dotless_i", u8, "d\xC4\xB1\xC5\x9F", "DI", false},
        holds_case{"kelvin_in_ascii", u8, "Kalmar",
                   "\xE2\x84\xAA"
                   "AL",
                   true},
        // A byte of no character matches only itself: not the lead byte
        // of a character, nor a character that a stray byte comes before.
        holds_case{"stray_byte_finds_itself", u8, "ab\xC3", "B\xC3", true},
        holds_case{"stray_byte_is_no_lead", u8, "\xC3\xB6", "\xC3", false},
        holds_case{"stray_byte_then_a_character", u8, "\xFF\xC3\xB6", "\xC3", false},
        holds_case{"character_is_no_cut_sequence", u8,
                   "\xC3"
                   "x",
                   "\xC3\xB6", false},
        // One byte a character: ASCII folds, every other byte is itself.
        holds_case{"one_byte_folds_ascii", one_byte, "K\xC3\xB6lner", "k\xC3\xB6L", true},
        holds_case{"one_byte_keeps_the_rest", one_byte, "K\xC3\xB6lner", "K\xC3\x96L", false},
        holds_case{"one_byte_latin1_umlaut_stays", one_byte, "\xD6rebro", "\xF6r", false},
        holds_case{"one_byte_byte_of_a_sequence", one_byte, "\xC3\xB6", "\xC3", true}),
    test::case_name{});

}  // namespace
}  // namespace league
