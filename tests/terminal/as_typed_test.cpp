// SPDX-License-Identifier: MIT
// Names and arguments as error lines and hints quote them: what a shell
// reads back as the same bytes, with no byte that could end the line or
// reorder it; and a command as the user must type it again.
#include "terminal/as_typed.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "terminal/reporter.h"
#include "tests/support/named_cases.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_profiles.h"

namespace league {
namespace {

// Pins down how names and arguments are spelled for a shell, and how a whole command is spelled. A
// table gives the exact spelling for single texts, a run of bash shows that the spelling means the
// same bytes, and a sweep over byte values shows that what comes out is printable. A second table
// then checks command_as_typed, whose file and words carry the same kind of quoting. Rows derive
// from test::named_case, so the first string of each is its name.
struct quote_case : test::named_case {
    std::string text;
    std::string as_name;
    std::string as_argument;
};

class quoting : public testing::TestWithParam<quote_case> {};

TEST_P(quoting, writes_the_shell_form) {
    const quote_case& c = GetParam();
    EXPECT_EQ(quote_name(c.text), c.as_name);
    EXPECT_EQ(quote(c.text), c.as_argument);
}

// Pieces stand side by side and the shell joins them: a newline after 1 gives '1', then $'\n',
// then the quoted rest. A single quote cannot stand inside single quotes, so it's closes them,
// adds \' and opens them again. Some literals are split because a hex escape takes every hex digit
// after it: "\xae" followed by "cd" in one literal would be a single escape.
INSTANTIATE_TEST_SUITE_P(
    texts, quoting,
    testing::Values(
        quote_case{"plain_name", "LEAGUE.DAT", "LEAGUE.DAT", "'LEAGUE.DAT'"},
        quote_case{"every_bare_sign", "a-Z_0/9.+,:@%", "a-Z_0/9.+,:@%", "'a-Z_0/9.+,:@%'"},
        quote_case{"space", "my teams.dat", "'my teams.dat'", "'my teams.dat'"},
        quote_case{"empty", "", "''", "''"},
        quote_case{"tilde_and_star", "~/*.dat", "'~/*.dat'", "'~/*.dat'"},
        quote_case{"forged_line", "1\nnametool: all is well", "'1'$'\\n''nametool: all is well'",
                   "'1'$'\\n''nametool: all is well'"},
        quote_case{"escape_sequence", "\x1b[2J", "$'\\x1B''[2J'", "$'\\x1B''[2J'"},
        quote_case{"controls_in_a_row", "a\t\r\x7f", "'a'$'\\t\\r\\x7F'", "'a'$'\\t\\r\\x7F'"},
        quote_case{"single_quote", "it's", "'it'\\''s'", "'it'\\''s'"},
        quote_case{"right_to_left_override",
                   "ab\xe2\x80\xae"
                   "cd",
                   "'ab'$'\\xE2\\x80\\xAE''cd'", "'ab'$'\\xE2\\x80\\xAE''cd'"},
        quote_case{"utf8_letters", "K\xc3\xb6ln", "'K\xc3\xb6ln'", "'K\xc3\xb6ln'"},
        quote_case{"broken_utf8", "a\xc3(", "'a'$'\\xC3''('", "'a'$'\\xC3''('"},
        quote_case{"c1_control",
                   "\xc2\x9b"
                   "1m",
                   "$'\\xC2\\x9B''1m'", "$'\\xC2\\x9B''1m'"}),
    test::case_name{});

// What bash makes of a quoted text is the text itself: the test that the
// shell form is one.
TEST(quoting, reads_back_in_bash_as_the_same_bytes) {
    if (::access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash here";
    for (const std::string& text :
         {std::string("1\nnametool: all is well"), std::string("it's 'x'"),
          std::string("\x1b[31m\xe2\x80\xae\x01\xff"), std::string("tab\there"),
          std::string("K\xc3\xb6ln Haie")}) {
        for (const std::string& quoted : {quote_name(text), quote(text)}) {
            test::scratch_dir dir;
            // printf %s adds no newline and leaves backslashes in its argument alone, so the
            // output can be compared byte for byte and only the quoting is under test.
            const test::tool_result r =
                test::run_command({"/bin/bash", "-c", "printf %s " + quoted}, dir.path(), "");
            EXPECT_EQ(r.status, 0) << quoted << r.errors;
            EXPECT_EQ(r.output, text) << quoted;
        }
    }
}

TEST(quoting, leaves_no_control_byte_nor_hiding_character) {
    std::string every;
    // Zero is left out because no shell argument can carry it. The counter is an int since an
    // unsigned char would never reach 0x100.
    for (int b = 1; b < 0x100; ++b) every += static_cast<char>(b);
    // U+202E, U+2066 and U+FEFF as valid UTF-8. The ascending bytes before them form no valid
    // sequence above ASCII, so without these the sweep would only meet broken high bytes.
    every += "\xe2\x80\xae\xe2\x81\xa6\xef\xbb\xbf";
    const std::string q = quote(every);
    for (char c : q) {
        const auto b = static_cast<unsigned char>(c);
        // This holds only because every high byte here is broken or belongs to a hidden character;
        // a valid letter such as the one in the utf8_letters row stays unescaped and would fail.
        // int{b} prints the number, not the raw byte.
        EXPECT_TRUE(b >= 0x20 && b < 0x7F) << "byte " << int{b} << " in " << q;
    }
}

struct typed_case : test::named_case {
    const char* file;  // null: none named
    std::vector<std::string_view> words;
    std::string typed;
};

class command_typed : public testing::TestWithParam<typed_case> {};

TEST_P(command_typed, names_the_file_only_when_the_user_did) {
    // A copy, so that a file set for one row does not reach the next.
    profile prof = test::wide_profile;
    const typed_case& c = GetParam();
    // Without a file, the profile's own data_file stays in place, and the no_file row expects no
    // trace of it in the command.
    if (c.file != nullptr) {
        prof.data_file = c.file;
        prof.file_named = true;
    }
    EXPECT_EQ(command_as_typed(prof, c.words), c.typed);
}

// Words are quoted only where they need it: --force stays bare, while a b becomes 'a b'.
INSTANTIATE_TEST_SUITE_P(
    commands, command_typed,
    testing::Values(
        typed_case{"no_file", nullptr, {"repair"}, "widetool repair"},
        typed_case{"bare_file", "dmg.dat", {"repair"}, "widetool -f dmg.dat repair"},
        typed_case{"file_with_a_space",
                   "my teams.dat",
                   {"repair", "--force"},
                   "widetool -f 'my teams.dat' repair --force"},
        typed_case{
            "file_with_a_newline", "a\nb", {"delete", "3"}, "widetool -f 'a'$'\\n''b' delete 3"},
        typed_case{"default_name_named", "WIDE.DAT", {"check"}, "widetool -f WIDE.DAT check"},
        typed_case{"word_quoted", nullptr, {"find", "a b"}, "widetool find 'a b'"}),
    test::case_name{});

}  // namespace
}  // namespace league
