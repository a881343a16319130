// SPDX-License-Identifier: MIT
// nametool's List on a real terminal screen: the screen tmux keeps for it,
// read back with capture-pane, so that the columns are the ones a user sees.
// Runs the test build, and the shipped program when LEAGUE_SHIPPED_NAMETOOL
// names it. Skipped where tmux is not installed.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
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

std::string blanks(std::size_t n) {
    return std::string(n, ' ');
}

// In slot order: Latin letters, wide, an old code page's byte, a combining
// mark, C1 raw and encoded, an emoji, and one wider than the field.
const std::string league_file = data_file(
    12, slots(names, {"K\xc3\xb6ln", "caf\xc3\xa9",
                      "\xe6\x9d\xb1\xe4\xba\xac\xe3\x83\xa4\xe3\x82\xaf\xe3\x83\xab\xe3\x83\x88",
                      "Z\xc3\xbcrich", "F\xc3\xa4rjestad BK", "K\x94ln", "e\xcc\x81t\xc3\xa9",
                      std::string("A\xc2\x9b") + "B\x9b" + "C", "\xf0\x9f\x8f\x92 Hockey", "plain",
                      "\x80\x81\x82\x83\x84\x85", "end"}));

// The rows as the screen shows them, trailing blanks dropped; each entry
// takes 3 + 20 + 2 columns unless its text is wider.
const std::vector<std::string> utf8_rows = {
    " 1 K\xc3\xb6ln" + blanks(18) + " 2 caf\xc3\xa9" + blanks(18) +
        " 3 \xe6\x9d\xb1\xe4\xba\xac\xe3\x83\xa4\xe3\x82\xaf\xe3\x83\xab\xe3\x83\x88",
    " 4 Z\xc3\xbcrich" + blanks(16) + " 5 F\xc3\xa4rjestad BK" + blanks(10) + " 6 K<94>ln",
    " 7 e\xcc\x81t\xc3\xa9" + blanks(19) + " 8 A<C2><9B>B<9B>C" + blanks(7) +
        " 9 \xf0\x9f\x8f\x92 Hockey",
    "10 plain" + blanks(17) + "11 <80><81><82><83><84><85>" + blanks(2) + "12 end",
};
const std::vector<std::string> c_rows = {
    " 1 K<C3><B6>ln" + blanks(11) + " 2 caf<C3><A9>" + blanks(11) +
        " 3 <E6><9D><B1><E4><BA><AC><E3><83><A4><E3><82><AF><E3><83><AB><E3><83><88>",
    " 4 Z<C3><BC>rich" + blanks(9) + " 5 F<C3><A4>rjestad BK" + blanks(3) + " 6 K<94>ln",
    " 7 e<CC><81>t<C3><A9>" + blanks(4) + " 8 A<C2><9B>B<9B>C" + blanks(7) +
        " 9 <F0><9F><8F><92> Hockey",
    "10 plain" + blanks(17) + "11 <80><81><82><83><84><85>" + blanks(2) + "12 end",
};

// The screen's rows of the listing: between the first menu and the count
// line after it.
std::vector<std::string> listed_rows(const std::string& program, const char* lang,
                                     std::string& screen) {
    scratch_dir dir;
    write_file(dir.file("LEAGUE.DAT"), league_file);
    // The command as words of its own, run without a shell: the program's
    // path may hold a blank.
    tmux_screen tty(
        {"env", "-u", "LC_ALL", "-u", "LC_CTYPE", std::string("LANG=").append(lang), program},
        dir.path(), 160, 20);
    EXPECT_EQ(tty.start_errors(), "");
    tty.wait_for("Select a key", 1);
    tty.send_keys("l");
    tty.wait_for("Select a key", 2);
    screen = tty.screen();
    return listing_rows(screen, "Select a key");
}

struct screen_case : test::named_case {
    const char* lang;
    const char* installed;  // the locale the case needs on this machine
    const std::vector<std::string>& rows;
};

class list_screen : public ::testing::TestWithParam<screen_case> {
protected:
    void check(const std::string& program) {
        const screen_case& c = GetParam();
        if (!tmux_installed()) {
            GTEST_SKIP() << "tmux is not installed here (Debian package tmux)";
        }
        if (std::setlocale(LC_CTYPE, c.installed) == nullptr) {
            GTEST_SKIP() << "the locale " << c.installed
                         << " is not installed here (Debian package locales, then localedef)";
        }
        static_cast<void>(std::setlocale(LC_CTYPE, "C"));
        std::string screen;
        EXPECT_EQ(listed_rows(program, c.lang, screen), c.rows) << "screen:\n" << screen;
    }
};

TEST_P(list_screen, test_build_lines_up_every_column) {
    check(names.path);
}

TEST_P(list_screen, shipped_program_lines_up_every_column) {
    const char* shipped = std::getenv("LEAGUE_SHIPPED_NAMETOOL");
    if (shipped == nullptr || *shipped == '\0') {
        GTEST_SKIP() << "LEAGUE_SHIPPED_NAMETOOL does not name a shipped nametool "
                        "(.ci/install-checks sets it to the packaged one)";
    }
    check(shipped);
}

INSTANTIATE_TEST_SUITE_P(locales, list_screen,
                         ::testing::Values(screen_case{"utf8", "C.UTF-8", "C.UTF-8", utf8_rows},
                                           screen_case{"c", "C", "C", c_rows},
                                           // Not installed: taken as C.UTF-8.
                                           screen_case{"missing_utf8_locale", "xx_XX.UTF-8",
                                                       "C.UTF-8", utf8_rows}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace league
