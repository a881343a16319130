// SPDX-License-Identifier: MIT
// A paste far longer than the terminal's queue, at the prompts that read a
// line: only its first line is taken, and the rest, still arriving after the
// line was read, never becomes keys or commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tmux_screen.h"

namespace league {
namespace {

using namespace test;

struct long_paste_case {
    const char* name;
    const char* command;  // the menu key
    const char* prompt;   // shown before the paste
    std::string paste;
    const char* then;    // shown once the first line is taken
    const char* answer;  // the keys that end the command without a change
    const char* done;    // shown once it has ended
};

std::string lines_of_y(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += std::string(50, 'Y') + "\n";
    return text;
}

class long_paste : public ::testing::TestWithParam<long_paste_case> {};

TEST_P(long_paste, gives_its_first_line_only) {
    const long_paste_case& c = GetParam();
    SCOPED_TRACE(c.name);
    if (!tmux_installed()) GTEST_SKIP() << "tmux is not installed here (Debian package tmux)";
    scratch_dir dir;
    const std::string before =
        data_file(2, slots(names, {"Borussia Dortmund", "Bayern M\xc3\xbcnchen"}));
    write_file(dir.file(names.prof.data_file), before);
    tmux_screen screen({"env", "-u", "LC_ALL", "-u", "LC_CTYPE", "LANG=C.UTF-8", names.path},
                       dir.path(), 80, 24);
    ASSERT_EQ(screen.start_errors(), "");
    ASSERT_TRUE(screen.wait_for("e(X)it", 1)) << screen.screen();
    screen.send_keys(c.command);
    ASSERT_TRUE(screen.wait_for(c.prompt, 1)) << screen.screen();
    screen.paste(c.paste, true);
    ASSERT_TRUE(screen.wait_for(c.then, 1)) << screen.screen();
    screen.send_keys(c.answer);
    ASSERT_TRUE(screen.wait_for(std::string(c.done) + "\nThe number of entries is 2", 1))
        << screen.screen();
    screen.send_keys("x");
    EXPECT_EQ(read_file(dir.file(names.prof.data_file)), before) << screen.screen();
}

INSTANTIATE_TEST_SUITE_P(
    prompts, long_paste,
    ::testing::Values(
        // Its other lines would fill entry 1 with Q and add "LLORY".
        long_paste_case{"edit_number", "e", "0 to quit",
                        "1\n" + std::string(16000, 'Q') + "\nMALLORY\n", "Now: Borussia Dortmund",
                        "\x1b", "Nothing was written."},
        // Its other lines would answer the question with Y.
        long_paste_case{"delete_word", "d", "search the database for", "Bayern\n" + lines_of_y(200),
                        "the team you're looking for?", "nn", "Your entry wasn't found"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace league
