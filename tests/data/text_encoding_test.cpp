// SPDX-License-Identifier: MIT
// The input encodings decoded into UTF-8: each single-byte table against
// the C library's, UTF-16 and checked UTF-8 wherever a piece ends, and the
// lines that held what is no text.
#include "data/text_encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/emulator.h"
#include "tests/support/named_cases.h"

namespace league {
namespace {

// The C library's reading of bytes in from, as UTF-8; nullopt where it
// refuses them, or skipped when it has no such converter.
std::optional<std::string> by_iconv(const char* from, const std::string& bytes, bool& known) {
    // iconv_open takes the target encoding first and the source second. No descriptor exists when
    // it fails, so the early return below has nothing to close.
    iconv_t cd = iconv_open("UTF-8", from);
    // iconv_open's failure is the pointer of all ones.
    // NOLINTNEXTLINE(performance-no-int-to-ptr)
    known = cd != reinterpret_cast<iconv_t>(-1);
    if (!known) return std::nullopt;
    // iconv wants a pointer to non-const input, so it works on a copy.
    std::string in = bytes;
    // A code point takes at most 4 bytes in UTF-8, so the output cannot run out of room: one byte
    // in gets 12. An error from iconv therefore speaks of the input, not of a full buffer.
    std::string out(bytes.size() * 4 + 8, '\0');
    char* in_p = in.data();
    char* out_p = out.data();
    std::size_t in_left = in.size();
    std::size_t out_left = out.size();
    const std::size_t done = iconv(cd, &in_p, &in_left, &out_p, &out_left);
    iconv_close(cd);
    if (done == static_cast<std::size_t>(-1)) return std::nullopt;
    // iconv lowers out_left by what it wrote. Byte 0x80 of CP1252 gives the 3 bytes of the euro
    // sign: 12 - 9 leaves a string of 3.
    out.resize(out.size() - out_left);
    return out;
}

// What one run of the decoder gave: the UTF-8 text, and the numbers of the lines with undecodable
// input, counted from 1.
struct decoded {
    std::string text;
    std::vector<long> bad_lines;
};

// bytes decoded in pieces of at most piece bytes.
decoded decode(input_encoding encoding, const std::string& bytes, std::size_t piece) {
    // One decoder takes all the pieces, so a unit or sequence cut between two of them must be
    // carried over inside it.
    text_decoder d(encoding);
    decoded got;
    // piece must not be 0, or the loop would never advance. substr shortens the last piece: 12
    // bytes in pieces of 5 go in as 5, 5 and 2.
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        d.decode(std::string_view(bytes).substr(at, piece), got.text);
    }
    // Input that stops inside a character shows only here, so bad_lines is read afterwards. The
    // bytes a, NUL, b as UTF-16LE give the a first and the replacement for the odd byte at the
    // finish.
    d.finish(got.text);
    got.bad_lines = d.bad_lines();
    return got;
}

struct table_case : test::named_case {
    input_encoding encoding;
    const char* iconv_name;
};

class single_byte_table : public ::testing::TestWithParam<table_case> {};

TEST_P(single_byte_table, agrees_with_the_c_library_for_every_byte) {
    const table_case& c = GetParam();
    // An int counter can reach 256 and end the loop, where an unsigned char would wrap to 0. The
    // NUL byte is left out.
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        bool known = false;
        const std::optional<std::string> theirs = by_iconv(c.iconv_name, byte, known);
        // The skip returns from the whole test, so a missing converter ends this encoding's case
        // at its first byte.
        if (!known) GTEST_SKIP() << test::converter_missing(c.iconv_name);
        const decoded ours = decode(c.encoding, byte, 1);
        if (theirs) {
            EXPECT_EQ(ours.text, *theirs);
            EXPECT_TRUE(ours.bad_lines.empty());
        } else {
            // Undefined there: a bad line here.
            EXPECT_EQ(ours.text, "\xEF\xBF\xBD");
            // Each byte gets a fresh decoder, so the bad line is number 1 each time.
            EXPECT_EQ(ours.bad_lines, std::vector<long>{1});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(encodings, single_byte_table,
                         ::testing::Values(table_case{"cp1252", input_encoding::cp1252, "CP1252"},
                                           table_case{"latin1", input_encoding::latin1,
                                                      "ISO-8859-1"},
                                           table_case{"cp437", input_encoding::cp437, "CP437"},
                                           table_case{"cp850", input_encoding::cp850, "CP850"}),
                         test::case_name{});

// One input with its expected result. UTF-16 bytes are given with an explicit length, since a bare
// literal would end at its first NUL; that length must be changed along with the bytes.
struct stream_case {
    const char* name;
    input_encoding encoding;
    std::string bytes;
    std::string text;
    std::vector<long> bad_lines;
};

// U+FFFD in UTF-8, which stands in the text where input could not be decoded.
const std::string replacement = "\xEF\xBF\xBD";

// Whole or a byte at a time, or cut anywhere between: the same text.
TEST(text_decoder, decodes_the_same_wherever_the_pieces_end) {
    // A line is listed once however many replacements it holds: the surrogate form ED A0 80 gives
    // three of them but only {1}. The cut sequence E2 82 at the end gives a single one.
    const std::vector<stream_case> cases = {
        {"utf16le_letters_and_a_pair",
         input_encoding::utf16le,
         std::string("Z\0\xFC\0r\0\n\0=\xD8\x00\xDE", 12),
         "Z\xC3\xBCr\n\xF0\x9F\x98\x80",
         {}},
        {"utf16be_letters_and_a_pair",
         input_encoding::utf16be,
         std::string("\0Z\0\xFC\0r\0\n\xD8=\xDE\x00", 12),
         "Z\xC3\xBCr\n\xF0\x9F\x98\x80",
         {}},
        {"utf16le_lone_low_on_line_two",
         input_encoding::utf16le,
         std::string("a\0\n\0\x00\xDC"
                     "b\0",
                     8),
         "a\n" + replacement + "b",
         {2}},
        {"utf16le_high_without_low",
         input_encoding::utf16le,
         std::string("\x00\xD8"
                     "a\0\n\0",
                     6),
         replacement + "a\n",
         {1}},
        {"utf16le_high_at_the_end",
         input_encoding::utf16le,
         std::string("a\0\n\0\x00\xD8", 6),
         "a\n" + replacement,
         {2}},
        {"utf16le_odd_byte_at_the_end",
         input_encoding::utf16le,
         std::string("a\0b", 3),
         "a" + replacement,
         {1}},
        {"utf16le_ascii_lines_then_a_lone_high",
         input_encoding::utf16le,
         std::string("a\0b\0\n\0c\0d\0\n\0e\0f\0\n\0\x00\xD8\n\0", 22),
         "ab\ncd\nef\n" + replacement + "\n",
         {4}},
        {"utf16be_ascii_lines_then_a_lone_high",
         input_encoding::utf16be,
         std::string("\0a\0b\0\n\0c\0d\0\n\0e\0f\0\n\xD8\x00\0\n", 22),
         "ab\ncd\nef\n" + replacement + "\n",
         {4}},
        {"utf8_checked_and_kept",
         input_encoding::utf8,
         "G\xC3\xB6teborg\n\xE2\x82\xAC\n",
         "G\xC3\xB6teborg\n\xE2\x82\xAC\n",
         {}},
        {"utf8_stray_and_cut_bytes_on_lines_two_to_four",
         input_encoding::utf8,
         "ok\nZ\xFCrich\n\xC3\n\xE2\x82",
         "ok\nZ" + replacement + "rich\n" + replacement + "\n" + replacement,
         {2, 3, 4}},
        {"utf8_surrogate_form",
         input_encoding::utf8,
         "\xED\xA0\x80",
         replacement + replacement + replacement,
         {1}},
        {"cp1252_letters_and_the_euro",
         input_encoding::cp1252,
         "Z\xFCrich \x80\n\x8A",
         "Z\xC3\xBCrich \xE2\x82\xAC\n\xC5\xA0",
         {}},
        {"cp1252_undefined_byte", input_encoding::cp1252, "a\n\x81", "a\n" + replacement, {2}},
        {"latin1_every_high_byte_a_letter_or_sign",
         input_encoding::latin1,
         "\xE9\x80",
         "\xC3\xA9\xC2\x80",
         {}},
    };
    for (const stream_case& c : cases) {
        // A piece size of k puts the first cut after byte k, so each possible cut is met once as
        // the first one, and the last size passes the input whole.
        for (std::size_t piece = 1; piece <= c.bytes.size(); ++piece) {
            SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
            const decoded got = decode(c.encoding, c.bytes, piece);
            EXPECT_EQ(got.text, c.text);
            EXPECT_EQ(got.bad_lines, c.bad_lines);
        }
    }
}

// Long runs of ASCII are taken many units at a time: a unit that is not
// ASCII, wherever it stands in such a run, and the line it is on, come out
// as they do one unit at a time.
TEST(text_decoder, finds_what_stops_a_run_of_ascii_wherever_it_stands) {
    constexpr std::size_t units = 72;
    // Every fifth unit is a line feed, at 4, 9, 14 and so on; the others are letters that change
    // with the position, so a lost or moved unit shows in the text.
    auto ascii_at = [](std::size_t i) {
        return i % 5 == 4 ? '\n' : static_cast<char>('a' + i % 26);
    };
    struct odd_unit {
        const char* name;
        char16_t unit;
        std::string text;
        bool bad;
    };
    // 0x0141 has the low byte of an ASCII A, so a check of low bytes alone would let it through.
    // 0x0080 is the first value past ASCII, and only the lone surrogate makes a bad line.
    const std::vector<odd_unit> odd = {
        {"o_umlaut", 0x00F6, "\xC3\xB6", false},
        {"ascii_with_a_high_byte", 0x0141, "\xC5\x81", false},
        {"lone_low_surrogate", 0xDC00, replacement, true},
        {"byte_0x80", 0x0080, "\xC2\x80", false},
    };
    for (const odd_unit& o : odd) {
        for (std::size_t at = 0; at < units; ++at) {
            std::string le;
            std::string text;
            long line = 1;
            for (std::size_t i = 0; i < units; ++i) {
                const char16_t u = i == at ? o.unit : static_cast<char16_t>(ascii_at(i));
                le += static_cast<char>(u & 0xFF);
                le += static_cast<char>(u >> 8U);
                text += i == at ? o.text : std::string(1, ascii_at(i));
                // Only line feeds before the odd unit count, as one at its own place is replaced
                // by it. With at = 9 the feed at 4 counts and the line is 2; with at = 4 it is
                // still 1.
                if (i < at && ascii_at(i) == '\n') ++line;
            }
            std::string be = le;
            // The same units in big-endian order, so text and bad lines must match those of the
            // little-endian run.
            for (std::size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
            const std::vector<long> bad = o.bad ? std::vector<long>{line} : std::vector<long>{};
            // 7 and 33 are odd, so pieces end between the two bytes of a unit: the first piece of
            // 7 cuts unit 3, the first of 33 cuts unit 16.
            for (const std::size_t piece : {le.size(), std::size_t{7}, std::size_t{33}}) {
                SCOPED_TRACE(std::string(o.name) + " at unit " + std::to_string(at) +
                             " in pieces of " + std::to_string(piece));
                const decoded from_le = decode(input_encoding::utf16le, le, piece);
                EXPECT_EQ(from_le.text, text);
                EXPECT_EQ(from_le.bad_lines, bad);
                const decoded from_be = decode(input_encoding::utf16be, be, piece);
                EXPECT_EQ(from_be.text, text);
                EXPECT_EQ(from_be.bad_lines, bad);
            }
        }
    }
}

// The C library is an independent reading of UTF-16.
TEST(text_decoder, reads_utf16_as_the_c_library_does) {
    std::string le;
    for (char32_t c : {U'K', U'\u00F6', U'\u20AC', U'\u4E2D', U'\U0001F3C6', U'\n'}) {
        if (c >= 0x10000) {
            // Beyond 0xFFFF a code point becomes a surrogate pair, high half first. U+1F3C6 less
            // 0x10000 is 0xF3C6: its upper bits 0x3C give 0xD83C, its low ten bits 0x3C6 give
            // 0xDFC6.
            const char32_t v = c - 0x10000;
            for (const char32_t u : {0xD800 + (v >> 10U), 0xDC00 + (v & 0x3FFU)}) {
                le += static_cast<char>(u & 0xFF);
                le += static_cast<char>(u >> 8U);
            }
        } else {
            le += static_cast<char>(c & 0xFF);
            le += static_cast<char>(c >> 8U);
        }
    }
    std::string be = le;
    for (std::size_t i = 0; i + 1 < be.size(); i += 2) std::swap(be[i], be[i + 1]);
    bool known = false;
    // Naming the byte order spares the input a byte order mark. This one reading serves as the
    // expected text for both orders below.
    const std::optional<std::string> theirs = by_iconv("UTF-16LE", le, known);
    if (!known) GTEST_SKIP() << test::converter_missing("UTF-16LE");
    // Ends the test if the converter refused the input, since the comparisons below dereference
    // the result.
    ASSERT_TRUE(theirs);
    // Pieces of 3 bytes cut units in half, among them the high surrogate at bytes 8 and 9.
    EXPECT_EQ(decode(input_encoding::utf16le, le, 3).text, *theirs);
    EXPECT_EQ(decode(input_encoding::utf16be, be, 3).text, *theirs);
}

TEST(input_encoding, names_each_and_refuses_others) {
    for (const char* name :
         {"utf-8", "utf-16le", "utf-16be", "cp1252", "latin1", "cp437", "cp850", "bytes"}) {
        // Reset on each pass, so a value left by the name before cannot pass for this one's.
        input_encoding e = input_encoding::unnamed;
        ASSERT_TRUE(input_encoding_by_name(name, e)) << name;
        EXPECT_STREQ(input_encoding_name(e), name);
    }
    input_encoding e = input_encoding::unnamed;
    // Names must match exactly: capitals, a missing hyphen, another name for cp1252 and UTF-16
    // without its byte order are all refused, as is an empty name.
    for (const char* name : {"", "UTF-8", "utf8", "utf-16", "windows-1252"}) {
        EXPECT_FALSE(input_encoding_by_name(name, e)) << name;
    }
    // The list is compared as a whole phrase, so a new, renamed or reordered encoding changes this
    // text as well as the names above.
    EXPECT_EQ(input_encoding_names(),
              "utf-8, utf-16le, utf-16be, cp1252, latin1, cp437, cp850 or bytes");
}

}  // namespace
}  // namespace league
