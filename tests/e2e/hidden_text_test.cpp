// SPDX-License-Identifier: MIT
// Texts that reorder or hide what stands around them (direction overrides,
// isolates and marks, zero-width spaces, the byte order mark, tags) at a
// UTF-8 terminal: List and the list command show their bytes as <XX>, so an
// entry can neither look empty, reversed nor like another one; the field
// refuses them. The joiners and variation selectors of emoji stay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/named_cases.h"
#include "tests/support/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

struct hidden_entry {
    std::string stored;
    std::string shown;
};

const std::vector<hidden_entry> entries = {
    {"ab\xe2\x80\xae"
     "dc",
     "ab<E2><80><AE>dc"},                        // right-to-left override
    {"\xe2\x80\x8b", "<E2><80><8B>"},            // zero-width space: looks empty
    {"\xef\xbb\xbfLions", "<EF><BB><BF>Lions"},  // byte order mark: looks like Lions
    {"Lions", "Lions"},                          // the one it would look like
    {"x\xe2\x81\xa6y\xe2\x81\xa9", "x<E2><81><A6>y<E2><81><A9>"},  // an isolate
    {"\xd8\x9cT\xe2\x80\x8f", "<D8><9C>T<E2><80><8F>"},            // Arabic and RTL marks
    {"\xf3\xa0\x81\x81", "<F3><A0><81><81>"},                      // a tag letter
    // A family joined by ZWJ, and a heart with its emoji variation selector.
    {"\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9",
     "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9"},
    {"\xe2\x9d\xa4\xef\xb8\x8f", "\xe2\x9d\xa4\xef\xb8\x8f"},
};

std::string league_file() {
    std::string bytes;
    for (const hidden_entry& e : entries) bytes += slot(e.stored, names.prof.slot_width);
    return data_file(static_cast<int>(entries.size()), bytes);
}

// The raw bytes of the hiding characters, which must never reach the screen.
const std::vector<std::string> hiding_bytes = {"\xe2\x80\xae", "\xe2\x80\x8b",    "\xef\xbb\xbf",
                                               "\xe2\x81\xa6", "\xe2\x81\xa9",    "\xd8\x9c",
                                               "\xe2\x80\x8f", "\xf3\xa0\x81\x81"};

void expect_nothing_hidden(const std::string& screen) {
    for (const std::string& raw : hiding_bytes) {
        EXPECT_EQ(screen.find(raw), std::string::npos) << "shown raw:\n" << screen;
    }
}

struct listing_case : test::named_case {
    std::vector<std::string> arguments;  // the list command, or none for the dialogue's List
    const char* keys;
    // An entry's number and text as the screen shows them.
    std::string (*entry_line)(std::size_t number, const std::string& shown);
};

class hidden_text_listed : public ::testing::TestWithParam<listing_case> {};

TEST_P(hidden_text_listed, shows_the_hiding_characters_as_bytes) {
    const listing_case& c = GetParam();
    scratch_dir dir;
    write_file(dir.file(names.prof.data_file), league_file());
    session_options options{.lang = "C.UTF-8"};
    options.arguments = c.arguments;
    pty_session s(names.path, dir.path(), options);
    pseudo_terminal& tty = s.tty();
    if (*c.keys != '\0') {
        ASSERT_TRUE(tty.wait_for("e(X)it")) << tty.screen();
        tty.type(c.keys);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ASSERT_TRUE(tty.wait_for(c.entry_line(i + 1, entries[i].shown))) << tty.screen();
    }
    if (*c.keys != '\0') tty.type("x");
    EXPECT_EQ(s.wait_end(), 0) << tty.screen();
    expect_nothing_hidden(tty.screen());
}

INSTANTIATE_TEST_SUITE_P(
    listings, hidden_text_listed,
    ::testing::Values(listing_case{"dialogue_list",
                                   {},
                                   "l",
                                   [](std::size_t n, const std::string& shown) {
                                       // Appended: GCC 12 at -O3 warns of an
                                       // overlapping copy in "x" + string.
                                       std::string line(n < 10 ? " " : "");
                                       line += std::to_string(n);
                                       line += ' ';
                                       line += shown;
                                       return line;
                                   }},
                      listing_case{"list_command",
                                   {"list"},
                                   "",
                                   [](std::size_t n, const std::string& shown) {
                                       std::string line = std::to_string(n);
                                       line += ' ';
                                       line += shown;
                                       line += "\r\n";
                                       return line;
                                   }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Typed into the field, a hiding character rings the bell and is not
// stored; a joiner is.
TEST(hidden_text_typed, is_refused_in_the_field) {
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    write_file(path, data_file(0, ""));
    pty_session s(names.path, dir.path(), {.lang = "C.UTF-8"});
    pseudo_terminal& tty = s.tty();
    ASSERT_TRUE(tty.wait_for("e(X)it")) << tty.screen();
    tty.type("a");
    ASSERT_TRUE(tty.wait_for(field(names))) << tty.screen();
    tty.type(
        "A\xe2\x80\xae"
        "B\xe2\x80\x8b\xef\xbb\xbf\xf3\xa0\x81\x81"
        "C\xe2\x80\x8d"
        "D\r");
    ASSERT_TRUE(tty.wait_for("The number of entries is 1")) << tty.screen();
    tty.type("x");
    EXPECT_EQ(s.wait_end(), 0);
    EXPECT_EQ(read_file(path), data_file(1, slot("ABC\xe2\x80\x8d"
                                                 "D",
                                                 names.prof.slot_width)));
    expect_nothing_hidden(tty.screen());
    // The joiner takes three bytes and no column: the 13 bytes left are
    // drawn again behind it.
    // Piece by piece: GCC 12 at -O3 takes a literal + string for an
    // overlapping copy.
    std::string echo = "A\aB\a\a\aC\xe2\x80\x8d";
    echo.append(13, '_');
    echo += "\x1b[K";
    echo.append(13, '\b');
    echo += 'D';
    EXPECT_NE(tty.screen().find(echo), std::string::npos) << tty.screen();
}

}  // namespace
}  // namespace league
