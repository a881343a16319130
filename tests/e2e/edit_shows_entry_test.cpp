// SPDX-License-Identifier: MIT
// Edit at a terminal shows the entry that its number chose before the user
// types over it, as List shows that text: the user sees which team is about
// to be replaced. A refused number shows nothing. Through a pipe the
// dialogue is unchanged (the pipe transcripts hold that).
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

const std::string edit_ask = "Enter the number of the entry to change, 0 to quit\r\n";

std::string on_screen(const std::string& printed) {
    std::string shown;
    for (char c : printed) shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return shown;
}

struct edit_case : test::named_case {
    const tool& t;
    std::vector<std::string> texts;
    const char* number;  // as typed, Enter after it
    std::string shown;   // after the number's line: what Edit prints next
};

class edit_at_a_terminal : public ::testing::TestWithParam<edit_case> {};

TEST_P(edit_at_a_terminal, shows_the_chosen_entry_first) {
    const edit_case& c = GetParam();
    scratch_dir dir;
    std::string bytes;
    for (const std::string& text : c.texts) bytes += slot(text, c.t.prof.slot_width);
    const std::string before = data_file(static_cast<int>(c.texts.size()), bytes);
    const std::string path = dir.file(c.t.prof.data_file);
    write_file(path, before);
    pty_session s(c.t.path, dir.path(), {.lang = "C.UTF-8"});
    pseudo_terminal& tty = s.tty();
    ASSERT_TRUE(tty.wait_for("e(X)it")) << tty.screen();
    tty.type("e");
    ASSERT_TRUE(tty.wait_for(edit_ask)) << tty.screen();
    tty.type(std::string(c.number) + "\r");
    // The terminal's echo of the line, then the program's line end.
    ASSERT_TRUE(tty.wait_for(std::string(c.number) + "\r\n")) << tty.screen();
    const std::size_t from = tty.seen();
    ASSERT_TRUE(tty.wait_for(on_screen(c.shown))) << tty.screen();
    EXPECT_EQ(without_paste_switches(tty.screen().substr(from)), "\r\n" + on_screen(c.shown));
    // Enter ends the field, if there is one; at the menu it does nothing.
    tty.type("\r");
    ASSERT_TRUE(tty.wait_for("e(X)it")) << tty.screen();
    tty.type("x");
    EXPECT_EQ(s.wait_end(), 0) << tty.screen();
}

const char* const abbr_prompt = "Input the ZOL team name abbreviation\n";
const char* const names_prompt = "Input the league team name \n";

INSTANTIATE_TEST_SUITE_P(
    entries, edit_at_a_terminal,
    ::testing::Values(
        edit_case{"nametool_ascii",
                  names,
                  {"Lions", "Tigers", "Bears"},
                  "2",
                  std::string("Now: Tigers\n") + names_prompt + field(names)},
        edit_case{"abbrtool_ascii",
                  abbr,
                  {"P", "QRS", "T"},
                  " 2 ",
                  std::string("Now: QRS\n") + abbr_prompt + field(abbr)},
        // As List shows it: controls in caret notation, hiding characters
        // and broken bytes as <XX>, a letter as it is.
        edit_case{"nametool_controls_and_hidden_bytes",
                  names,
                  {"\x1b[2Jx\xe2\x80\xae"
                   "y\xff",
                   "K\xc3\xb6ln"},
                  "1",
                  std::string("Now: ^[[2Jx<E2><80><AE>y<FF>\n") + names_prompt + field(names)},
        edit_case{"nametool_letters",
                  names,
                  {"Lions", "K\xc3\xb6ln"},
                  "2",
                  std::string("Now: K\xc3\xb6ln\n") + names_prompt + field(names)},
        // An empty entry shows as nothing after the word.
        edit_case{"abbrtool_empty_entry",
                  abbr,
                  {"P", ""},
                  "2",
                  std::string("Now: \n") + abbr_prompt + field(abbr)},
        edit_case{"beyond_the_count_shows_nothing",
                  names,
                  {"Lions"},
                  "2",
                  "Cannot edit an uninitilized entry, must add it first\n" + top(names, 1)},
        edit_case{"zero_shows_nothing", abbr, {"P"}, "0", "Exiting\n" + top(abbr, 1)}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace league
