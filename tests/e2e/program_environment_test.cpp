// SPDX-License-Identifier: MIT
// Every way the tests start a program gives it the same locale environment,
// whatever the shell or buildd that runs the tests has set: the builder's
// locale and code page stay out, what a test sets goes in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/named_cases.h"
#include "tests/support/pty_session.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/tmux_screen.h"

namespace league {
namespace {

using test::scratch_dir;

// What a builder's environment may hold that would change what the programs
// do: a locale of each kind, messages, a locale path and a code page.
const std::vector<std::pair<std::string, std::string>> builder_settings = {
    {"LC_ALL", "C.UTF-8"},         {"LC_CTYPE", "C.UTF-8"},      {"LC_MESSAGES", "de_DE.UTF-8"},
    {"LC_COLLATE", "de_DE.UTF-8"}, {"LANG", "de_DE.ISO-8859-1"}, {"LANGUAGE", "de:en"},
    {"LOCPATH", "/nonexistent"},   {"LEAGUE_ENCODING", "cp437"},
};

// The settings the program was started with, one a line and sorted, and then
// a mark; it then waits for a line or the end of its input, so that a screen
// can still be read.
constexpr const char* show_settings =
    "#!/bin/sh\n"
    "env | grep -E '^(LANG|LANGUAGE|LOCPATH|LEAGUE_ENCODING|LC_[A-Z_]*)=' | sort\n"
    "echo end-of-settings\n"
    "read -r line\n";

// The lines before the mark, without carriage returns and empty lines;
// nullopt when the mark never came.
std::optional<std::string> settings_shown(const std::string& text) {
    std::string shown;
    for (std::string line : test::lines_of(text)) {
        std::erase(line, '\r');
        line.erase(line.find_last_not_of(' ') + 1);
        if (line == "end-of-settings") return shown;
        if (!line.empty()) shown += line + "\n";
    }
    return std::nullopt;
}

// Starts the script with the test's own settings and gives back what it
// printed.
using runner = std::function<std::string(const std::string& script, const std::string& directory,
                                         const std::vector<std::string>& settings)>;

struct runner_case : test::named_case {
    runner run;
    bool needs_tmux = false;
};

test::tool_options with(const std::vector<std::string>& settings) {
    test::tool_options options;
    options.environment = settings;
    return options;
}

std::string through_run_command(const std::string& script, const std::string& directory,
                                const std::vector<std::string>& settings) {
    return test::run_command({script}, directory, "", with(settings)).output;
}

std::string through_running_tool(const std::string& script, const std::string& directory,
                                 const std::vector<std::string>& settings) {
    test::running_tool tool(script, directory, with(settings));
    tool.feed("");
    return tool.wait().output;
}

std::string through_stepped_tool(const std::string& script, const std::string& directory,
                                 const std::vector<std::string>& settings) {
    test::stepped_tool tool(script, directory, with(settings));
    return tool.finish("").output;
}

std::string through_pty_session(const std::string& script, const std::string& directory,
                                const std::vector<std::string>& settings) {
    test::pty_session session(script, directory, {.environment = settings});
    static_cast<void>(session.tty().wait_for("end-of-settings\r\n"));
    session.tty().type("\n");
    static_cast<void>(session.wait_end());
    return session.tty().screen();
}

std::string through_tmux_screen(const std::string& script, const std::string& directory,
                                const std::vector<std::string>& settings) {
    std::vector<std::string> command = {"/usr/bin/env"};
    command.insert(command.end(), settings.begin(), settings.end());
    command.push_back(script);
    test::tmux_screen screen(command, directory, 100, 40);
    if (!screen.start_errors().empty()) return screen.start_errors();
    static_cast<void>(screen.wait_for("end-of-settings", 1));
    return screen.screen();
}

// What a test sets, and the settings the program then shows.
struct settings_case {
    std::vector<std::string> settings;
    std::string shown;
};

std::string runner_name(const ::testing::TestParamInfo<runner_case>& info) {
    return std::string(info.param.name);
}

// The builder's settings in this process's environment for one test, and
// what was there before given back after it.
class program_environment : public ::testing::TestWithParam<runner_case> {
protected:
    void SetUp() override {
        for (const auto& [name, value] : builder_settings) {
            const char* before = std::getenv(name.c_str());
            saved_.emplace_back(
                name, before == nullptr ? std::nullopt : std::optional<std::string>(before));
            ASSERT_EQ(::setenv(name.c_str(), value.c_str(), 1), 0) << name;
        }
    }
    void TearDown() override {
        for (const auto& [name, before] : saved_) {
            if (before) {
                ::setenv(name.c_str(), before->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_P(program_environment, holds_no_locale_but_the_tests_own) {
    const runner_case& c = GetParam();
    if (c.needs_tmux && !test::tmux_installed())
        GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
    scratch_dir dir;
    const std::string script = dir.file("show-settings");
    test::write_file(script, show_settings);
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);

    const settings_case cases[] = {
        {{}, ""},
        {{"LC_ALL=C"}, "LC_ALL=C\n"},
        {{"LEAGUE_ENCODING=cp850", "LANG=C.UTF-8"}, "LANG=C.UTF-8\nLEAGUE_ENCODING=cp850\n"},
    };
    for (const settings_case& given : cases) {
        const std::string printed = c.run(script, dir.path(), given.settings);
        EXPECT_EQ(settings_shown(printed), given.shown) << "printed:\n" << printed;
    }
}

INSTANTIATE_TEST_SUITE_P(every_runner, program_environment,
                         ::testing::Values(runner_case{"run_command", through_run_command},
                                           runner_case{"running_tool", through_running_tool},
                                           runner_case{"stepped_tool", through_stepped_tool},
                                           runner_case{"pty_session", through_pty_session},
                                           runner_case{"tmux_screen", through_tmux_screen, true}),
                         runner_name);

}  // namespace
}  // namespace league
