// SPDX-License-Identifier: MIT
// The one decision of what the user's locale speaks: the charset that the C
// library reports for it, whatever the locale is called. A UTF-8 locale named
// "english", made with localedef into a directory of its own (LOCPATH), is
// UTF-8 for the dialogue at a terminal and for a command through a pipe
// alike; a Latin-1 one named "latin" is neither. Skipped where localedef or
// its en_US source is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/named_cases.h"
#include "tests/support/pty_session.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

constexpr const char* locale_source = "/usr/share/i18n/locales/en_US";

// The locales "english" (UTF-8) and "latin" (ISO-8859-1), made once for all
// the tests here; skip_reason() tells why they could not be.
class made_locales : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::filesystem::exists(locale_source)) {
            skip_reason_ = std::string(locale_source) + " is missing (apt-get install locales)";
            return;
        }
        dir_ = std::make_unique<scratch_dir>();
        for (const auto& [name, charmap] :
             {std::pair{"english", "UTF-8"}, std::pair{"latin", "ISO-8859-1"}}) {
            std::vector<std::string> argv = {"/usr/bin/env", "localedef"};
            std::ranges::copy(test::localedef_byte_order(), std::back_inserter(argv));
            argv.insert(argv.end(), {"-i", "en_US", "-f", charmap, dir_->file(name)});
            tool_result r = run_command(argv, "/", "");
            if (r.status == 127) {
                skip_reason_ = "localedef is not installed (Debian package locales)";
                return;
            }
            if (!std::filesystem::exists(dir_->file(name) + "/LC_CTYPE")) {
                skip_reason_ = std::string("localedef made no ") + name + ": " + r.errors;
                return;
            }
        }
    }
    static void TearDownTestSuite() { dir_.reset(); }

    void SetUp() override {
        if (!skip_reason_.empty()) GTEST_SKIP() << skip_reason_;
    }

    static std::string locpath() { return "LOCPATH=" + dir_->path(); }

private:
    static inline std::unique_ptr<scratch_dir> dir_;
    static inline std::string skip_reason_;
};

// "Köln" in the two ways a file may hold it.
const std::string utf8_koeln = data_file(1, slot("K\xc3\xb6ln", 20));
const std::string cp437_koeln = data_file(1, slot("K\x94ln", 20));

struct pipe_case : test::named_case {
    std::vector<std::string> environment;
    bool utf8;  // the locale's charset is UTF-8
};

class command_through_a_pipe : public made_locales,
                               public ::testing::WithParamInterface<pipe_case> {};

// A code page's texts go out in the locale's charset: as UTF-8 in a UTF-8
// locale, and not at all when the locale cannot show them.
TEST_P(command_through_a_pipe, prints_a_code_page_text_as_the_locale_decides) {
    const pipe_case& c = GetParam();
    scratch_dir dir;
    write_file(dir.file(names.prof.data_file), cp437_koeln);
    tool_options options;
    options.environment = {locpath(), "LC_ALL=", "LC_CTYPE=", "LANG="};
    options.environment.insert(options.environment.end(), c.environment.begin(),
                               c.environment.end());
    tool_result r = run_command({names.path, "--encoding=cp437", "list"}, dir.path(), "", options);
    if (c.utf8) {
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.output, "1 K\xc3\xb6ln\n");
        EXPECT_EQ(r.errors, "");
    } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.errors,
                  "nametool: list: entry 1: holds a character that the locale's encoding cannot "
                  "show; nothing was printed (try LANG=C.UTF-8 or --format=json)\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    locales, command_through_a_pipe,
    ::testing::Values(pipe_case{"utf8_locale_whose_name_does_not_say_so", {"LANG=english"}, true},
                      pipe_case{"by_lc_ctype", {"LANG=C", "LC_CTYPE=english"}, true},
                      pipe_case{"lc_all_wins", {"LANG=english", "LC_ALL=C"}, false},
                      pipe_case{"latin1_locale", {"LANG=latin"}, false},
                      // Not installed, but its name says UTF-8: C.UTF-8.
                      pipe_case{"missing_locale_named_utf8", {"LANG=xx_XX.UTF-8"}, true},
                      pipe_case{"missing_locale_named_otherwise", {"LANG=xx_XX"}, false}),
    [](const ::testing::TestParamInfo<pipe_case>& param_info) {
        return std::string(param_info.param.name);
    });

struct terminal_case : test::named_case {
    const char* lang;
    std::vector<std::string> arguments;
    const std::string& file;
    std::string listed;   // the entry's text as List shows it
    std::size_t columns;  // that it takes
};

class dialogue_at_a_terminal : public made_locales,
                               public ::testing::WithParamInterface<terminal_case> {};

TEST_P(dialogue_at_a_terminal, shows_a_stored_text_as_the_locale_decides) {
    const terminal_case& c = GetParam();
    scratch_dir dir;
    write_file(dir.file(names.prof.data_file), c.file);
    session_options options;
    options.lang = c.lang;
    options.arguments = c.arguments;
    options.environment = {locpath()};
    pty_session s(names.path, dir.path(), options);
    ASSERT_TRUE(s.tty().wait_for("e(X)it\r\n")) << s.tty().screen();
    s.tty().type("l");
    // Filled with blanks to 20 columns.
    const std::string row = " 1 " + c.listed + std::string(20 - c.columns, ' ');
    EXPECT_TRUE(s.tty().wait_for(row + "  \r\n\r\n")) << s.tty().screen();
    s.tty().type("x");
    EXPECT_EQ(s.wait_end(), 0) << s.tty().screen();
    EXPECT_EQ(s.errors(), "");
}

INSTANTIATE_TEST_SUITE_P(
    locales, dialogue_at_a_terminal,
    ::testing::Values(
        terminal_case{"utf8_text", "english", {}, utf8_koeln, "K\xc3\xb6ln", 4},
        terminal_case{
            "code_page_text", "english", {"--encoding=cp437"}, cp437_koeln, "K\xc3\xb6ln", 4},
        terminal_case{
            "latin1_shows_bytes_beyond_ascii_as_hex", "latin", {}, utf8_koeln, "K<C3><B6>ln", 11}),
    [](const ::testing::TestParamInfo<terminal_case>& param_info) {
        return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace league
