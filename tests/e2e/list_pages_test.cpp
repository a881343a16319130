// SPDX-License-Identifier: MIT
// List in a terminal window: rows that end early rather than wrap, a pause
// after each screenful on "-- more: any key, q stops --", erased before the
// next row, and the window's size asked afresh for each screenful. The
// screens are the ones tmux keeps (skipped where tmux is not installed);
// the bytes and keys at the pause come from a pseudo-terminal of a set size.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/named_cases.h"
#include "tests/support/pty_session.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tmux_screen.h"

namespace league {
namespace {

using namespace test;

const std::string more = "-- more: any key, q stops --";

// What the program prints as it reaches the screen: the terminal starts a
// line for every "\n".
std::string on_screen(const std::string& printed) {
    std::string shown;
    for (char c : printed) shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return shown;
}

std::string team(int n) {
    char text[16];
    static_cast<void>(std::snprintf(text, sizeof text, "Team %03d", n));
    return text;
}

std::string abbreviation(int n) {
    char text[8];
    static_cast<void>(std::snprintf(text, sizeof text, "A%04d", n));
    return text;
}

// A data file of count entries, entry n holding text(n).
std::string numbered_file(const tool& t, int count, std::string (*text)(int)) {
    std::string bytes;
    for (int n = 1; n <= count; ++n) bytes += slot(text(n), t.prof.slot_width);
    return data_file(count, bytes);
}

// A row of List, entries first to last: each its number in two columns, a
// blank, its text in the profile's field and two blanks; as the screen
// keeps it, the trailing blanks dropped, unless as printed.
std::string row(const tool& t, int first, int last, std::string (*text)(int),
                bool as_printed = false) {
    std::string line;
    for (int n = first; n <= last; ++n) {
        char number[8];
        static_cast<void>(std::snprintf(number, sizeof number, "%2d ", n));
        std::string shown = text(n);
        if (t.prof.list_format.width > shown.size()) {
            shown.resize(t.prof.list_format.width, ' ');
        }
        line += number + shown + "  ";
    }
    if (!as_printed) line.erase(line.find_last_not_of(' ') + 1);
    return line;
}

// Rows of per entries each, from entry first on, as long as there are
// entries up to last.
std::vector<std::string> rows(const tool& t, int first, int last, int per, std::string (*text)(int),
                              bool as_printed = false) {
    std::vector<std::string> out;
    for (int n = first; n <= last; n += per) {
        out.push_back(row(t, n, std::min(n + per - 1, last), text, as_printed));
    }
    return out;
}

std::vector<std::string> screen_lines(const std::string& screen) {
    std::vector<std::string> lines = lines_of(screen);
    for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Captures until the screen's lines satisfy done, or about five seconds.
std::vector<std::string> wait_for_lines(
    tmux_screen& tty, const std::function<bool(const std::vector<std::string>&)>& done) {
    std::vector<std::string> lines;
    for (int tries = 0; tries < 250; ++tries) {
        lines = screen_lines(tty.capture());
        if (done(lines)) return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return lines;
}

// The rows of a listing on a screen: from entry 1's up to the count line
// after it, empty lines dropped. The menu above may have wrapped.
std::vector<std::string> listed_rows(const std::string& screen) {
    std::vector<std::string> found;
    bool in_list = false;
    for (const std::string& line : screen_lines(screen)) {
        in_list = in_list || line.starts_with(" 1 ");
        if (!in_list) continue;
        if (line.starts_with("The number of")) break;
        if (!line.empty()) found.push_back(line);
    }
    return found;
}

std::vector<std::string> with_prompt(std::vector<std::string> page) {
    page.push_back(more);
    return page;
}

tmux_screen start(const tool& t, const scratch_dir& dir, int columns, int lines) {
    return tmux_screen({"env", "-u", "LC_ALL", "-u", "LC_CTYPE", "LANG=C.UTF-8", t.path},
                       dir.path(), columns, lines);
}

// 300 names at 24 x 80: three a row, 23 rows a screenful and the prompt on
// the last line; each key shows the next 23 rows only, and the last
// screenful ends the list without a pause.
TEST(list_in_a_window, pages_300_names_at_24_by_80) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed here (Debian package tmux)";
    scratch_dir dir;
    write_file(dir.file(names.prof.data_file), numbered_file(names, 300, team));
    tmux_screen tty = start(names, dir, 80, 24);
    ASSERT_EQ(tty.start_errors(), "");
    ASSERT_TRUE(tty.wait_for("e(X)it", 1)) << tty.screen();
    tty.send_keys("l");
    for (int page = 0; page < 4; ++page) {
        const std::vector<std::string> expected =
            with_prompt(rows(names, 69 * page + 1, 69 * page + 69, 3, team));
        EXPECT_EQ(wait_for_lines(tty, [&](const auto& l) { return l == expected; }), expected)
            << "screenful " << page + 1;
        tty.send_keys(" ");
    }
    const std::vector<std::string> last = rows(names, 277, 300, 3, team);
    const std::vector<std::string> lines = wait_for_lines(
        tty, [](const auto& l) { return !l.empty() && l.back().starts_with("Select a key"); });
    ASSERT_GE(lines.size(), last.size() + 4) << tty.screen();
    // The last rows, two empty lines, the count line and the menu.
    const std::vector<std::string> tail(lines.end() - static_cast<long>(last.size()) - 4,
                                        lines.end() - 4);
    EXPECT_EQ(tail, last) << tty.screen();
    EXPECT_EQ(lines[lines.size() - 2], "The number of entries is 300");
    EXPECT_EQ(tty.capture().find(more), std::string::npos) << tty.screen();
    tty.send_keys("x");
}

struct window_case : test::named_case {
    const tool& t;
    int entries;
    std::string (*text)(int);
    int columns;
    int per_row;  // what fits in the window, at most the profile's
};

class rows_in_a_window : public ::testing::TestWithParam<window_case> {};

// A row ends before an entry that would wrap; the listing is short enough
// for one screenful, so no pause.
TEST_P(rows_in_a_window, end_early_rather_than_wrap) {
    const window_case& c = GetParam();
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed here (Debian package tmux)";
    scratch_dir dir;
    write_file(dir.file(c.t.prof.data_file), numbered_file(c.t, c.entries, c.text));
    tmux_screen tty = start(c.t, dir, c.columns, 24);
    ASSERT_EQ(tty.start_errors(), "");
    const std::string menu = "Select a";
    ASSERT_TRUE(tty.wait_for(menu, 1)) << tty.screen();
    tty.send_keys("l");
    ASSERT_TRUE(tty.wait_for("The number of", 2)) << tty.screen();
    ASSERT_TRUE(tty.wait_for(menu, 2)) << tty.screen();
    EXPECT_EQ(listed_rows(tty.screen()), rows(c.t, 1, c.entries, c.per_row, c.text))
        << tty.screen();
    tty.send_keys("x");
}

INSTANTIATE_TEST_SUITE_P(
    windows, rows_in_a_window,
    ::testing::Values(
        // 25 columns an entry: two fit in 52, the third would wrap.
        window_case{"nametool_9_names_at_52_columns", names, 9, team, 52, 2},
        // 10 columns an entry: five in 52 rather than the profile's seven.
        window_case{"abbrtool_16_at_52_columns", abbr, 16, abbreviation, 52, 5},
        // Exactly as wide as three entries: no early end.
        window_case{"nametool_at_exactly_three_entries", names, 7, team, 75, 3},
        // Narrower than one entry: each stands alone.
        window_case{"abbrtool_narrower_than_two", abbr, 4, abbreviation, 19, 1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// An entry wider than the window stands alone and wraps; the entries
// around it go on rows of their own.
TEST(list_in_a_window, entry_wider_than_the_window_stands_alone) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed here (Debian package tmux)";
    scratch_dir dir;
    // 19 bytes that are no text: 76 columns as <FF>.
    write_file(
        dir.file(names.prof.data_file),
        data_file(5, slots(names, {"Lions", "Tigers", std::string(19, '\xff'), "Bears", "Owls"})));
    // Two plain entries of 25 columns fit in 52; the wide one takes 81.
    tmux_screen tty = start(names, dir, 52, 24);
    ASSERT_EQ(tty.start_errors(), "");
    ASSERT_TRUE(tty.wait_for("Select a", 1)) << tty.screen();
    tty.send_keys("l");
    ASSERT_TRUE(tty.wait_for("The number of", 2)) << tty.screen();
    ASSERT_TRUE(tty.wait_for("Select a", 2)) << tty.screen();
    std::string wide = " 3 ";
    for (int k = 0; k < 19; ++k) wide += "<FF>";
    const std::vector<std::string> expected = {" 1 Lions" + std::string(17, ' ') + " 2 Tigers",
                                               wide.substr(0, 52), wide.substr(52),
                                               " 4 Bears" + std::string(17, ' ') + " 5 Owls"};
    EXPECT_EQ(listed_rows(tty.screen()), expected) << tty.screen();
    tty.send_keys("x");
}

// A window made smaller at the pause: the next screenful fits the new size.
TEST(list_in_a_window, follows_a_resize_at_the_pause) {
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed here (Debian package tmux)";
    scratch_dir dir;
    write_file(dir.file(names.prof.data_file), numbered_file(names, 100, team));
    tmux_screen tty = start(names, dir, 80, 24);
    ASSERT_EQ(tty.start_errors(), "");
    ASSERT_TRUE(tty.wait_for("e(X)it", 1)) << tty.screen();
    tty.send_keys("l");
    const std::vector<std::string> first = with_prompt(rows(names, 1, 69, 3, team));
    ASSERT_EQ(wait_for_lines(tty, [&](const auto& l) { return l == first; }), first);
    tty.resize(52, 10);
    tty.send_keys(" ");
    // Two a row now, and nine rows a screenful.
    const std::vector<std::string> second = with_prompt(rows(names, 70, 87, 2, team));
    EXPECT_EQ(wait_for_lines(tty, [&](const auto& l) { return l == second; }), second);
    tty.send_keys("q");
    tty.send_keys("x");
}

// The bytes at the pause, and the keys that stop or go on, at a
// pseudo-terminal of 5 rows: four rows of the listing, then the prompt.
struct pause_case : test::named_case {
    const tool& t;
    const char* key;
    std::string after;              // what follows the key, up to the menu
    const char* before_erase = "";  // for keys that do not answer
};

class list_pause : public ::testing::TestWithParam<pause_case> {};

auto text_for(const tool& t) {
    return &t == &abbr ? abbreviation : team;
}

TEST_P(list_pause, waits_and_erases_its_line) {
    const pause_case& c = GetParam();
    scratch_dir dir;
    const int per_line = c.t.prof.per_line;
    const int count = 5 * per_line;  // five rows
    write_file(dir.file(c.t.prof.data_file), numbered_file(c.t, count, text_for(c.t)));
    pty_session s(c.t.path, dir.path(), {.lang = "C.UTF-8"});
    pseudo_terminal& tty = s.tty();
    winsize size = {};
    size.ws_row = 5;
    size.ws_col = 200;
    ASSERT_EQ(::ioctl(tty.terminal_fd(), TIOCSWINSZ, &size), 0);
    ASSERT_TRUE(tty.wait_for(on_screen(top(c.t, count)))) << tty.screen();
    tty.type("l");
    std::string page = "\n";
    for (const std::string& r : rows(c.t, 1, 4 * per_line, per_line, text_for(c.t), true)) {
        page += r + "\n";
    }
    ASSERT_TRUE(tty.wait_for(on_screen(page) + more)) << tty.screen();
    const std::size_t from = tty.seen();
    // No pause holds the file: another program can take it at once.
    const tool_result lock = run_command(
        {"/usr/bin/flock", "-n", "-x", dir.file(c.t.prof.data_file), "true"}, dir.path(), "");
    EXPECT_EQ(lock.status, 0) << lock.errors;
    tty.type(c.key);
    ASSERT_TRUE(tty.wait_for(on_screen(c.after + top(c.t, count)))) << tty.screen();
    EXPECT_EQ(tty.screen().substr(from, tty.seen() - from),
              on_screen(c.before_erase + std::string("\r\x1b[K") + c.after + top(c.t, count)));
    tty.type("x");
    EXPECT_EQ(s.wait_end(), 0) << tty.screen();
}

// The fifth row, complete: its line end and two empty lines.
std::string last_row(const tool& t) {
    const int per_line = t.prof.per_line;
    return row(t, 4 * per_line + 1, 5 * per_line, text_for(t), true) + "\n\n\n";
}

INSTANTIATE_TEST_SUITE_P(
    keys, list_pause,
    ::testing::Values(pause_case{"nametool_any_key_goes_on", names, "n", last_row(names)},
                      pause_case{"abbrtool_blank_goes_on", abbr, " ", last_row(abbr)},
                      pause_case{"nametool_enter_goes_on", names, "\r", last_row(names)},
                      pause_case{"nametool_q_stops", names, "q", "\n"},
                      pause_case{"abbrtool_capital_q_stops", abbr, "Q", "\n"},
                      pause_case{"nametool_esc_stops", names, "\x1b", "\n"},
                      pause_case{"abbrtool_esc_stops", abbr, "\x1b", "\n"},
                      // A paste holding q, then a key; Alt+q, then q.
                      pause_case{"nametool_paste_answers_nothing", names, "\x1b[200~q\r\x1b[201~n",
                                 last_row(names), "\a"},
                      pause_case{"abbrtool_alt_does_nothing", abbr, "\x1bqq", "\n"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The list is read whole before the first pause: an entry changed by
// another program while List waits shows as it was, a state the file had.
TEST(list_in_a_window, shows_the_file_as_it_was_when_listed) {
    scratch_dir dir;
    write_file(dir.file(names.prof.data_file), numbered_file(names, 15, team));
    pty_session s(names.path, dir.path(), {.lang = "C.UTF-8"});
    pseudo_terminal& tty = s.tty();
    winsize size = {};
    size.ws_row = 3;
    size.ws_col = 80;
    ASSERT_EQ(::ioctl(tty.terminal_fd(), TIOCSWINSZ, &size), 0);
    ASSERT_TRUE(tty.wait_for(on_screen(top(names, 15)))) << tty.screen();
    tty.type("l");
    ASSERT_TRUE(tty.wait_for(more)) << tty.screen();
    const tool_result changed = run_command({names.path, "edit", "10", "Changed"}, dir.path(), "");
    ASSERT_EQ(changed.status, 0) << changed.errors;
    tty.type(" ");
    ASSERT_TRUE(tty.wait_for(row(names, 7, 9, team))) << tty.screen();
    tty.type(" ");
    ASSERT_TRUE(tty.wait_for(row(names, 10, 12, team))) << tty.screen();
    tty.type("q");
    ASSERT_TRUE(tty.wait_for(on_screen(top(names, 15)))) << tty.screen();
    tty.type("x");
    EXPECT_EQ(s.wait_end(), 0);
}

}  // namespace
}  // namespace league
