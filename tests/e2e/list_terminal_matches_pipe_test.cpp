// SPDX-License-Identifier: MIT
// List at a terminal and List through a pipe are two ways of printing: for
// ASCII texts in an 80-column window both must show the same rows, across
// the line breaks of each program. The terminal is a screen tmux keeps;
// skipped where tmux is not installed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/named_cases.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tmux_screen.h"

namespace league {
namespace {

using namespace test;

struct agreement_case : test::named_case {
    const tool& t;
    // Of every length up to the field's, empty and full ones at line ends.
    std::vector<std::string> texts;
    std::size_t rows;  // the listing's rows
};

// The menu's first words, as a screen keeps them: without trailing blanks.
std::string menu_line(const tool& t) {
    std::string menu = t.prof.menu_text;
    menu.erase(menu.find_last_not_of(" \n") + 1);
    return menu;
}

class list_terminal_and_pipe : public ::testing::TestWithParam<agreement_case> {};

TEST_P(list_terminal_and_pipe, show_the_same_rows) {
    const agreement_case& c = GetParam();
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed here (Debian package tmux)";
    scratch_dir dir;
    std::string bytes;
    for (const std::string& text : c.texts) bytes += slot(text, c.t.prof.slot_width);
    write_file(dir.file(c.t.prof.data_file), data_file(static_cast<int>(c.texts.size()), bytes));
    const std::string menu = menu_line(c.t);

    const tool_result piped = run_tool(c.t.path, dir.path(), "lx");
    ASSERT_EQ(piped.status, 0);
    const std::vector<std::string> pipe_rows = listing_rows(piped.output, menu);
    ASSERT_EQ(pipe_rows.size(), c.rows) << piped.output;

    tmux_screen tty({"env", "-u", "LC_ALL", "-u", "LC_CTYPE", "LANG=C.UTF-8", c.t.path}, dir.path(),
                    80, 24);
    ASSERT_EQ(tty.start_errors(), "");
    ASSERT_TRUE(tty.wait_for(menu, 1)) << "screen:\n" << tty.screen();
    tty.send_keys("l");
    ASSERT_TRUE(tty.wait_for(menu, 2)) << "screen:\n" << tty.screen();
    EXPECT_EQ(listing_rows(tty.screen(), menu), pipe_rows) << "screen:\n" << tty.screen();
}

INSTANTIATE_TEST_SUITE_P(programs, list_terminal_and_pipe,
                         ::testing::Values(
                             // Seven a line, unpadded: two full lines and one entry.
                             agreement_case{"abbrtool_15_entries",
                                            abbr,
                                            {"A", "BB", "CCC", "DDDD", "EEEEE", "", "F G H", "%s%d",
                                             "i", "jk", "L.M", "", "nopq", "RSTUV", "w"},
                                            3},
                             // Three a line, filled to 20 columns.
                             agreement_case{"nametool_7_entries",
                                            names,
                                            {"Lions", "", "Sea Lions of Lyon 1", "A",
                                             "Tigers %s FC", "Hamburg SV 1887 eV.", "x"},
                                            3}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace league
