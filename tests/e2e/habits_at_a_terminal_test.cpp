// SPDX-License-Identifier: MIT
// A person's habits at a terminal, on the screen tmux keeps: Enter in an
// empty field writes nothing and says so, Backspace erases what it takes
// back, Edit's number is decimal. Each step's screen, then the file's bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/named_cases.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tmux_screen.h"

namespace league {
namespace {

using namespace test;

struct screen_step {
    std::string keys;
    // Whole lines of the screen, one after another, that the keys bring
    // up (once more than before them); trailing blanks are not compared.
    // Empty: the keys show nothing new.
    std::string shows;
    bool paste = false;  // the keys pasted, bracketed, rather than typed
};

struct habit_case : named_case {
    const tool& t;
    std::vector<std::string> before;  // the entries
    std::vector<screen_step> steps;
    std::vector<std::string> after;  // the slots once it has ended
    int count = -1;                  // their count, if not all are live
    int columns = 80;
    int rows = 24;
    // Given after the program's name; file: the data file's name when -f
    // names another.
    std::vector<std::string> arguments = {};
    const char* file = nullptr;
    std::string never_shown{};  // a line that no step may bring up
    // NAME=VALUE for the program, after the test's own.
    std::vector<std::string> environment = {};
};

std::string file_of(const tool& t, const std::vector<std::string>& texts, int count = -1) {
    std::string bytes;
    for (const std::string& text : texts) bytes += slot(text, t.prof.slot_width);
    return data_file(count < 0 ? static_cast<int>(texts.size()) : count, bytes);
}

// How often lines stand on the screen one after another, each line whole.
std::size_t times_shown(const std::string& screen, const std::string& lines) {
    const std::vector<std::string> on = lines_of(screen);
    std::vector<std::string> wanted = lines_of(lines);
    for (std::string& line : wanted) line.erase(line.find_last_not_of(' ') + 1);
    std::size_t n = 0;
    for (std::size_t at = 0; at + wanted.size() <= on.size(); ++at) {
        bool all = true;
        for (std::size_t k = 0; k < wanted.size() && all; ++k) {
            std::string line = on[at + k];
            line.erase(line.find_last_not_of(' ') + 1);
            all = line == wanted[k];
        }
        if (all) ++n;
    }
    return n;
}

class habits_at_a_terminal : public ::testing::TestWithParam<habit_case> {};

TEST_P(habits_at_a_terminal, show_what_the_file_will_hold) {
    const habit_case& c = GetParam();
    if (!tmux_installed()) GTEST_SKIP() << "tmux (Debian package tmux) is not installed here";
    scratch_dir dir;
    const std::string path = dir.file(c.file != nullptr ? c.file : c.t.prof.data_file);
    write_file(path, file_of(c.t, c.before));
    // The screens are the dialogue's own: the line on taking a change back
    // has tests of its own.
    std::vector<std::string> command = {"env",      "-u",           "LC_ALL",         "-u",
                                        "LC_CTYPE", "LANG=C.UTF-8", "LEAGUE_UNDO=off"};
    command.insert(command.end(), c.environment.begin(), c.environment.end());
    command.push_back(c.t.path);
    command.insert(command.end(), c.arguments.begin(), c.arguments.end());
    tmux_screen screen(command, dir.path(), c.columns, c.rows);
    ASSERT_EQ(screen.start_errors(), "");
    ASSERT_TRUE(screen.wait_for("e(X)it", 1)) << screen.screen();
    for (const screen_step& st : c.steps) {
        SCOPED_TRACE("keys: " + st.keys);
        const std::size_t before = times_shown(screen.capture(), st.shows);
        if (st.paste) {
            screen.paste(st.keys, true);
        } else {
            screen.send_keys(st.keys);
        }
        // Nothing to wait for: what the next step shows comes after it.
        if (st.shows.empty()) continue;
        std::size_t now = before;
        for (int tries = 0; tries < 250 && now == before; ++tries) {
            now = times_shown(screen.capture(), st.shows);
            if (now == before) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_GT(now, before) << "waited for:\n" << st.shows << "\nscreen:\n" << screen.capture();
        EXPECT_EQ(now, before + 1) << "more than once:\n" << st.shows << "\n" << screen.capture();
        if (!c.never_shown.empty()) {
            EXPECT_EQ(times_shown(screen.capture(), c.never_shown), 0U) << screen.capture();
        }
    }
    // Every change is in the file before the count line that follows it.
    EXPECT_EQ(read_file(path), file_of(c.t, c.after, c.count)) << screen.capture();
    screen.send_keys("x");
}

std::string field_of(const tool& t, const std::string& typed, std::size_t bytes) {
    return typed + std::string(static_cast<std::size_t>(field_length(t.prof)) - bytes, '_');
}

std::string count_line(int n) {
    return "The number of entries is " + std::to_string(n);
}

const std::string nothing = "\nNothing was written.\n";
const std::string edit_ask = "Enter the number of the entry to change, 0 to quit";

std::vector<habit_case> field_cases() {
    std::vector<habit_case> all;
    for (const tool* t : {&names, &abbr}) {
        const bool n = t == &names;
        const std::vector<std::string> entries =
            n ? std::vector<std::string>{"Lions", "Tigers", "Bears"}
              : std::vector<std::string>{"LIO", "TIG", "BEA"};
        const std::string empty = field_of(*t, "", 0);
        auto with = [&entries](const std::string& text) {
            std::vector<std::string> texts = entries;
            texts.push_back(text);
            return texts;
        };
        auto add = [&](const char* name, std::vector<screen_step> steps,
                       std::vector<std::string> after) {
            all.push_back({{name}, *t, entries, std::move(steps), std::move(after)});
        };
        // Names of both programs' cases: the table holds each once per program.
        if (n) {
            add("nametool_enter_in_an_empty_add_field_writes_nothing",
                {{"a", empty}, {"\r", empty + nothing + count_line(3)}}, entries);
            add("nametool_enter_after_all_was_erased_writes_nothing",
                {{"a", empty},
                 {"Li", field_of(*t, "Li", 2)},
                 {"\x7f\x7f", empty},
                 {"\r", empty + nothing + count_line(3)}},
                entries);
            add("nametool_enter_in_an_empty_edit_field_keeps_the_entry",
                {{"e", edit_ask}, {"2\r", "Now: Tigers"}, {"\r", empty + nothing + count_line(3)}},
                entries);
            add("nametool_esc_leaves_the_field_as_typed_and_says_so",
                {{"a", empty},
                 {"PQ", field_of(*t, "PQ", 2)},
                 {"\x1b", field_of(*t, "PQ", 2) + nothing + count_line(3)}},
                entries);
            add("nametool_backspace_erases_the_letter_it_takes_back",
                {{"a", empty},
                 {"Bearsx", field_of(*t, "Bearsx", 6)},
                 {"\x7f", field_of(*t, "Bears", 5)},
                 {"\r", count_line(4)}},
                with("Bears"));
            add("nametool_backspace_erases_both_columns_of_a_wide_character",
                {{"a", empty},
                 {"\xe6\x9d\xb1\xe4\xba\xac", field_of(*t, "\xe6\x9d\xb1\xe4\xba\xac", 6)},
                 {"\x7f", field_of(*t, "\xe6\x9d\xb1", 3)},
                 {"\r", count_line(4)}},
                with("\xe6\x9d\xb1"));
            add("nametool_backspace_erases_a_letter_with_its_accent",
                {{"a", empty},
                 {"Cae\xcc\x81", field_of(*t, "Cae\xcc\x81", 5)},
                 {"\x7f", field_of(*t, "Ca", 2)},
                 {"\r", count_line(4)}},
                with("Ca"));
        } else {
            add("abbrtool_enter_in_an_empty_add_field_writes_nothing",
                {{"a", empty}, {"\r", empty + nothing + count_line(3)}}, entries);
            add("abbrtool_enter_after_all_was_erased_writes_nothing",
                {{"a", empty},
                 {"Li", field_of(*t, "Li", 2)},
                 {"\x7f\x7f", empty},
                 {"\r", empty + nothing + count_line(3)}},
                entries);
            add("abbrtool_enter_in_an_empty_edit_field_keeps_the_entry",
                {{"e", edit_ask}, {"2\r", "Now: TIG"}, {"\r", empty + nothing + count_line(3)}},
                entries);
            add("abbrtool_esc_leaves_the_field_as_typed_and_says_so",
                {{"a", empty},
                 {"PQ", field_of(*t, "PQ", 2)},
                 {"\x1b", field_of(*t, "PQ", 2) + nothing + count_line(3)}},
                entries);
            add("abbrtool_backspace_erases_the_letter_it_takes_back",
                {{"a", empty},
                 {"Beax", field_of(*t, "Beax", 4)},
                 {"\x7f", field_of(*t, "Bea", 3)},
                 {"\r", count_line(4)}},
                with("Bea"));
            // The second wide character does not fit: the bell, and no cell.
            add("abbrtool_backspace_erases_both_columns_of_a_wide_character",
                {{"a", empty},
                 {"\xe6\x9d\xb1\xe4\xba\xac", field_of(*t, "\xe6\x9d\xb1", 3)},
                 {"\x7f", empty},
                 {"AB", field_of(*t, "AB", 2)},
                 {"\r", count_line(4)}},
                with("AB"));
            add("abbrtool_backspace_erases_a_letter_with_its_accent",
                {{"a", empty},
                 {"Cae\xcc\x81", field_of(*t, "Cae\xcc\x81", 5)},
                 {"\x7f", field_of(*t, "Ca", 2)},
                 {"\r", count_line(4)}},
                with("Ca"));
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(fields, habits_at_a_terminal, ::testing::ValuesIn(field_cases()),
                         test::case_name{});

// Twelve entries, so that a number of two digits names one.
std::vector<std::string> twelve(const tool& t) {
    std::vector<std::string> texts;
    for (int k = 1; k <= 12; ++k)
        texts.push_back((&t == &abbr ? "E" : "Entry ") + std::to_string(k));
    return texts;
}

// Edit's number at a terminal: decimal digits, blanks around them dropped;
// anything else goes back to the menu.
std::vector<habit_case> number_cases() {
    struct number {
        const char* name;
        const char* typed;
        int entry;  // 0: "Exiting"
    };
    const number numbers[] = {
        {"leading_zero_is_decimal", "010", 10}, {"eight_after_a_zero", "08", 8},
        {"nine_after_a_zero", "09", 9},         {"blanks_around_the_digits", "  12 ", 12},
        {"hexadecimal_is_no_number", "0x2", 0}, {"empty_line_is_no_number", "", 0},
        {"text_behind_the_digits", "2x", 0},    {"sign_is_no_digit", "+3", 0},
        {"blank_inside_the_number", "1 1", 0},
    };
    std::vector<habit_case> all;
    // The cases' names live as long as the tests do.
    static std::deque<std::string> names_of;
    for (const tool* t : {&names, &abbr}) {
        const std::vector<std::string> texts = twelve(*t);
        for (const number& k : numbers) {
            names_of.push_back(std::string(t->prof.program_name) + "_" + k.name);
            const std::string shown = k.entry == 0
                                          ? "Exiting\n" + count_line(12)
                                          : "Now: " + texts[static_cast<std::size_t>(k.entry - 1)];
            all.push_back({{names_of.back().c_str()},
                           *t,
                           texts,
                           {{"e", edit_ask}, {std::string(k.typed) + "\r", shown}},
                           texts});
            // The field is left with nothing written.
            if (k.entry != 0) all.back().steps.push_back({"\x1b", "Nothing was written."});
        }
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(edit_numbers, habits_at_a_terminal, ::testing::ValuesIn(number_cases()),
                         test::case_name{});

const std::string search_ask =
    "Type in a string of characters for the system to search the database for";
const std::string not_found = "Your entry wasn't found";

std::string is_it(const std::string& text, const std::string& answer) {
    return "Is " + text + " the team you're looking for?: " + answer;
}

// Delete at a terminal: the whole line, blanks at its ends dropped, found
// anywhere in a text; then what was removed and what took its number.
std::vector<habit_case> delete_cases() {
    const std::vector<std::string> clubs = {"FC Bayern", "Lions", "FC K\xc3\xb6ln", "Tigers",
                                            "Wolves"};
    const std::vector<std::string> abbrs = {"F B", "LIO", "F K", "TIG", "WOL"};
    const std::string full_name = "Borussia M\xc3\xb6nchengl";  // 19 bytes
    return {
        {{"nametool_finds_the_whole_line_and_says_what_it_removed"},
         names,
         clubs,
         {{"d", search_ask},
          {"FC K\xc3\xb6ln\r", is_it("FC K\xc3\xb6ln", "")},
          {"y", is_it("FC K\xc3\xb6ln", "y") +
                    "\nRemoved FC K\xc3\xb6ln. Entry 5, Wolves, is now number 3.\n" +
                    count_line(4)}},
         {"FC Bayern", "Lions", "Wolves", "Tigers", "Wolves"},
         4},
        {{"abbrtool_finds_the_whole_line_and_says_what_it_removed"},
         abbr,
         abbrs,
         {{"d", search_ask},
          {"F K\r", is_it("F K", "")},
          {"y",
           is_it("F K", "y") + "\nRemoved F K. Entry 5, WOL, is now number 3.\n" + count_line(4)}},
         {"F B", "LIO", "WOL", "TIG", "WOL"},
         4},
        {{"nametool_says_when_it_removed_the_last_entry"},
         names,
         clubs,
         {{"d", search_ask},
          {"  olves \t\r", is_it("Wolves", "")},
          {"y", is_it("Wolves", "y") + "\nRemoved Wolves, the last entry.\n" + count_line(4)}},
         clubs,
         4},
        {{"abbrtool_says_when_it_removed_the_last_entry"},
         abbr,
         abbrs,
         {{"d", search_ask},
          {" WOL \r", is_it("WOL", "")},
          {"y", is_it("WOL", "y") + "\nRemoved WOL, the last entry.\n" + count_line(4)}},
         abbrs,
         4},
        // With the journal kept, its line follows: the removal can be taken
        // back.
        {{"nametool_removal_journaled_says_how_to_take_it_back"},
         names,
         clubs,
         {{"d", search_ask},
          {"Lions\r", is_it("Lions", "")},
          {"y",
           "Removed Lions. Entry 5, Wolves, is now number 2.\n"
           "(nametool undo takes back the newest change; nametool history lists them)\n" +
               count_line(4)}},
         {"FC Bayern", "Wolves", "FC K\xc3\xb6ln", "Tigers", "Wolves"},
         4,
         80,
         24,
         {},
         nullptr,
         "",
         {"LEAGUE_UNDO=on"}},
        // Blanks inside count: the first entry that starts with F is not it.
        {{"nametool_declined_offers_find_nothing"},
         names,
         clubs,
         {{"d", search_ask},
          {"FC \r", is_it("FC Bayern", "")},
          {"n", is_it("FC Bayern", "n") + "\n" + is_it("FC K\xc3\xb6ln", "")},
          {"n", is_it("FC K\xc3\xb6ln", "n") + "\n" + not_found},
          {"k", count_line(5)}},
         clubs},
        // A plain substring match: AB is in AAB.
        {{"abbrtool_finds_a_piece_after_a_false_start"},
         abbr,
         {"AAB", "XAB"},
         {{"d", search_ask},
          {"AB\r", is_it("AAB", "")},
          {"y", "Removed AAB. Entry 2, XAB, is now number 1.\n" + count_line(1)}},
         {"XAB", "XAB"},
         1},
        // An empty line waits for the text, and the text may fill a slot.
        {{"nametool_empty_line_waits_and_a_full_slot_is_found"},
         names,
         {"Lions", full_name},
         {{"d", search_ask},
          {"\r" + full_name + "\r", is_it(full_name, "")},
          {"y", "Removed " + full_name + ", the last entry.\n" + count_line(1)}},
         {"Lions", full_name},
         1},
        // Case is folded as find -i folds it: beyond ASCII too.
        {{"nametool_ignores_case_by_unicode_folding"},
         names,
         clubs,
         {{"d", search_ask},
          {"tig\r", is_it("Tigers", "")},
          {"n", not_found},
          {"k", count_line(5)},
          {"d", search_ask},
          {"fc k\xc3\x96LN\r", is_it("FC K\xc3\xb6ln", "")},
          {"y", "Removed FC K\xc3\xb6ln. Entry 5, Wolves, is now number 3.\n" + count_line(4)}},
         {"FC Bayern", "Lions", "Wolves", "Tigers", "Wolves"},
         4},
        {{"abbrtool_ignores_case"},
         abbr,
         abbrs,
         {{"d", search_ask},
          {"tI\r", is_it("TIG", "")},
          {"y", "Removed TIG. Entry 5, WOL, is now number 4.\n" + count_line(4)}},
         {"F B", "LIO", "F K", "WOL", "WOL"},
         4},
        // One byte more than a slot holds finds nothing, even where the
        // text fills one.
        {{"nametool_text_longer_than_a_slot_finds_nothing"},
         names,
         {"Lions", full_name},
         {{"d", search_ask}, {full_name + "x\r", not_found}, {"k", count_line(2)}},
         {"Lions", full_name}},
        {{"abbrtool_text_longer_than_a_slot_finds_nothing"},
         abbr,
         {"LIO", "ABCDE"},
         {{"d", search_ask}, {"ABCDEF\r", not_found}, {"k", count_line(2)}},
         {"LIO", "ABCDE"}},
    };
}

INSTANTIATE_TEST_SUITE_P(delete_search, habits_at_a_terminal, ::testing::ValuesIn(delete_cases()),
                         test::case_name{});

std::string hint(const std::string& command) {
    return "To add many names at once: " + command + " add - < names.txt";
}

std::string menu_line(const tool& t) {
    std::string line = t.prof.menu_text;
    line.erase(line.find_last_not_of('\n') + 1);
    return line;
}

std::string lines(int n) {
    std::string text;
    for (int k = 1; k <= n; ++k) text += "Team " + std::to_string(k) + "\n";
    return text;
}

// A list pasted where it is dropped: one line says how to add it all, once
// for each paste, with the command as it must be typed.
std::vector<habit_case> paste_cases() {
    const std::vector<std::string> clubs = {"Lions", "Tigers"};
    const std::vector<std::string> abbrs = {"LIO", "TIG"};
    std::vector<habit_case> all = {
        {{"nametool_list_pasted_at_the_menu"},
         names,
         clubs,
         {{lines(20), menu_line(names) + "\n" + hint("nametool"), true},
          {"\r", count_line(2) + "\n" + menu_line(names)}},
         clubs},
        {{"abbrtool_each_list_pasted_gets_its_line"},
         abbr,
         abbrs,
         {{lines(3), menu_line(abbr) + "\n" + hint("abbrtool"), true},
          {lines(2), hint("abbrtool") + "\n" + hint("abbrtool"), true}},
         abbrs},
        {{"nametool_first_line_of_a_list_typed_into_the_field"},
         names,
         clubs,
         {{"a", "Input the league team name"},
          {"Bears\nWolves\n", hint("nametool") + "\nBears______________", true},
          {"\r", count_line(3)}},
         {"Lions", "Tigers", "Bears"}},
        {{"abbrtool_list_pasted_at_the_question"},
         abbr,
         abbrs,
         {{"d", search_ask},
          {"LIO\r", is_it("LIO", "")},
          {"y\ny\n", hint("abbrtool") + "\n" + is_it("LIO", ""), true},
          {"n", not_found}},
         abbrs},
        {{"nametool_list_pasted_while_not_found_waits"},
         names,
         clubs,
         {{"d", search_ask},
          {"Bears\r", not_found},
          {"x\ny\n", not_found + "\n" + hint("nametool"), true},
          {"k", count_line(2)}},
         clubs},
        // One line pasted is no list: the bell alone.
        {{"nametool_one_line_pasted_gets_no_hint"},
         names,
         clubs,
         {{"Bears\n", "", true}, {"\r", count_line(2) + "\n" + menu_line(names)}},
         clubs,
         -1,
         80,
         24,
         {},
         nullptr,
         hint("nametool")},
        // The file the user named, quoted as the shell reads it back.
        {{"nametool_hint_names_the_file"},
         names,
         clubs,
         {{lines(2), menu_line(names) + "\n" + hint("nametool -f 'my teams.dat'"), true}},
         clubs,
         -1,
         80,
         24,
         {"-f", "my teams.dat"},
         "my teams.dat"},
    };
    return all;
}

INSTANTIATE_TEST_SUITE_P(pastes, habits_at_a_terminal, ::testing::ValuesIn(paste_cases()),
                         test::case_name{});

// The entries of a long list: "Team 001" or "T001" on.
std::vector<std::string> numbered_teams(const tool& t, int n) {
    std::vector<std::string> texts;
    for (int k = 1; k <= n; ++k) {
        char text[16];
        static_cast<void>(std::snprintf(text, sizeof text, &t == &abbr ? "T%03d" : "Team %03d", k));
        texts.emplace_back(text);
    }
    return texts;
}

// List's rows from entry first to entry last, as the screen keeps them,
// per entries a row.
std::string list_rows(const tool& t, const std::vector<std::string>& texts, int first, int last,
                      int per) {
    std::string shown;
    for (int row = first; row <= last; row += per) {
        std::string line;
        for (int k = row; k < row + per && k <= last; ++k) {
            char number[16];
            static_cast<void>(std::snprintf(number, sizeof number, "%2d ", k));
            std::string text = texts[static_cast<std::size_t>(k - 1)];
            if (t.prof.list_format.width > text.size()) text.resize(t.prof.list_format.width, ' ');
            line += number + text + "  ";
        }
        line.erase(line.find_last_not_of(' ') + 1);
        shown += (shown.empty() ? "" : "\n") + line;
    }
    return shown;
}

const std::string more = "-- more: any key, q stops --";

// The lines of text as a window of columns shows them.
std::string wrapped(const std::string& text, int columns) {
    std::string shown;
    for (const std::string& line : lines_of(text)) {
        std::string rest = line;
        const auto width = static_cast<std::size_t>(columns);
        while (rest.size() > width) {
            shown += rest.substr(0, width) + "\n";
            rest.erase(0, width);
        }
        shown += rest + "\n";
    }
    shown.pop_back();
    return shown;
}

// A list, and the empty line(s), the count line and the menu that follow
// it: when they do not all fit, the pause comes first, so that no row leaves
// the window unseen. In a window narrower than the menu, the menu takes two
// rows.
std::vector<habit_case> list_cases() {
    struct listing {
        const tool& t;
        int entries;
        int paused_before;  // the entry the second screenful starts with; 0: no pause
        int columns = 80;
        int rows = 24;
        int per = 0;  // entries a row, when the window holds fewer than the profile's
    };
    const listing listings[] = {
        {names, 57, 0},    // 19 full rows, two empty lines: 24 lines
        {names, 59, 0},    // 20 rows, one empty line: 24 lines
        {names, 60, 58},   // 20 full rows, two empty lines: one too many
        {names, 61, 61},   // 21 rows
        {names, 63, 61},   // 21 full rows
        {abbr, 139, 0},    // 20 rows
        {abbr, 140, 134},  // 20 full rows
        {abbr, 147, 141},  // 21 full rows
        // One entry a row; the menu wraps.
        {names, 19, 0, 40, 24, 1},   // 19 rows, one empty line, menu of two: 24 lines
        {names, 20, 20, 40, 24, 1},  // one too many
        {names, 5, 0, 40, 10, 1},
        {names, 6, 6, 40, 10, 1},
        {abbr, 35, 0, 47, 12, 5},  // 7 rows of five, one empty line, menu of two: 12 lines
        {abbr, 36, 36, 47, 12, 5},
    };
    static std::deque<std::string> names_of;
    std::vector<habit_case> all;
    for (const listing& k : listings) {
        const std::vector<std::string> texts = numbered_teams(k.t, k.entries);
        const int per = k.per != 0 ? k.per : k.t.prof.per_line;
        const int on_last_row = k.entries % per == 0 ? per : k.entries % per;
        const bool full = on_last_row == k.t.prof.per_line;
        const std::string end = std::string(full ? "\n\n\n" : "\n\n") + count_line(k.entries) +
                                "\n" + wrapped(menu_line(k.t), k.columns);
        names_of.push_back(
            std::string(k.t.prof.program_name) + "_" + std::to_string(k.entries) + "_entries" +
            (k.columns == 80 && k.rows == 24
                 ? std::string()
                 : "_at_" + std::to_string(k.columns) + "x" + std::to_string(k.rows)));
        std::vector<screen_step> steps;
        if (k.paused_before == 0) {
            steps.push_back({"l", list_rows(k.t, texts, 1, k.entries, per) + end});
        } else {
            steps.push_back(
                {"l", list_rows(k.t, texts, 1, k.paused_before - 1, per) + "\n" + more});
            steps.push_back({" ", list_rows(k.t, texts, k.paused_before, k.entries, per) + end});
        }
        habit_case c{{names_of.back().c_str()}, k.t, texts, std::move(steps), texts};
        c.columns = k.columns;
        c.rows = k.rows;
        all.push_back(std::move(c));
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(list_pause, habits_at_a_terminal, ::testing::ValuesIn(list_cases()),
                         test::case_name{});

}  // namespace
}  // namespace league
