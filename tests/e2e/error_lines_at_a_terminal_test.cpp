// SPDX-License-Identifier: MIT
// A file name that would drive the terminal, in the lines that name the data
// file: on standard output at a terminal its controls show in caret
// notation, in an error line it is in the shell's form, so that it can
// neither set the window's title nor ring the bell.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/pty_session.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

// OSC 0, which sets the window's title, ended by BEL.
const std::string hostile_name = "x\x1b]0;T\a.DAT";
const std::string hostile_shown = "x^[]0;T^G.DAT";
// In an error line: quoted as a shell reads it back, whatever standard error is.
const std::string hostile_quoted = "'x'$'\\x1B'']0;T'$'\\a''.DAT'";

void expect_no_raw_controls(const std::string& screen) {
    EXPECT_EQ(screen.find('\x1b'), std::string::npos) << screen;
    EXPECT_EQ(screen.find('\a'), std::string::npos) << screen;
}

struct check_case {
    std::string name;
    std::optional<std::string> file;  // none: there is no such file
    std::string shown;                // a line of the screen, after the name
};

// check's findings on standard output and its errors on standard error.
TEST(hostile_file_name, check_shows_it_in_caret_notation_at_a_terminal) {
    const std::vector<check_case> cases = {
        {"finding_on_standard_output", data_file(-1, ""),
         hostile_shown +
             ": the count -1 is outside 0 to 10923: this may not be a data file; if it is one, "
             "this "
             "makes its count fit: abbrtool -f 'x'$'\\x1B'']0;T'$'\\a''.DAT' repair --force"},
        {"entry_finding", data_file(1, slot("AB\r", abbr.prof.slot_width)),
         hostile_shown + ": entry 1: byte 3 is 0x0d, which no field can store"},
        {"error_on_standard_error", std::nullopt,
         "abbrtool: " + hostile_quoted + ": No such file or directory; abbrtool -f " +
             hostile_quoted + " create makes an empty one"},
    };
    for (const check_case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        if (c.file) write_file(dir.file(hostile_name), *c.file);
        session_options options;
        options.arguments = {"-f", hostile_name, "check"};
        options.environment = {"LC_ALL=C.UTF-8"};
        options.errors_on_terminal = true;
        pty_session s(abbr.path, dir.path(), options);
        EXPECT_TRUE(s.tty().wait_for(c.shown + "\r\n", 5000)) << s.tty().screen();
        EXPECT_EQ(s.wait_end(), 1);
        expect_no_raw_controls(s.tty().screen());
    }
}

// An entry torn by a write that the system cut and that could not be put
// back: the dialogue's last line names the file.
TEST(hostile_file_name, the_dialogues_last_line_shows_it_quoted_at_a_terminal) {
    if (!loads_preloaded_libraries(abbr.path)) {
        GTEST_SKIP() << abbr.path << " is statically linked: the shim that fails its writes "
                     << "cannot be preloaded into it";
    }
    scratch_dir dir;
    const std::string before = data_file(3, slots(abbr, {"1", "2", "3"}));
    write_file(dir.file(hostile_name), before);
    session_options options;
    options.arguments = {"-f", hostile_name};
    options.environment = {"LC_ALL=C.UTF-8", std::string("LD_PRELOAD=") + WRITE_SHIM_PATH,
                           // The shim comes before the sanitizer's runtime.
                           "ASAN_OPTIONS=verify_asan_link_order=0", "LEAGUE_SHIM_CUT_AT=1",
                           "LEAGUE_SHIM_FAIL_AT=2", "LEAGUE_SHIM_FAIL_COUNT=0"};
    options.errors_on_terminal = true;
    pty_session s(abbr.path, dir.path(), options);
    ASSERT_TRUE(s.tty().wait_for("The number of entries is 3")) << s.tty().screen();
    // What is typed ahead of the number's line end is thrown away with it.
    s.tty().type("e2\r");
    ASSERT_TRUE(s.tty().wait_for("abbreviation\r\n")) << s.tty().screen();
    s.tty().type("NEW\r");
    EXPECT_TRUE(s.tty().wait_for(
        "abbrtool: " + hostile_quoted + " may hold a half-written entry\r\n", 5000))
        << s.tty().screen();
    EXPECT_EQ(s.wait_end(), 1);
    // The shim did tear the entry.
    EXPECT_NE(read_file(dir.file(hostile_name)), before);
    EXPECT_EQ(s.tty().screen().find("\x1b]"), std::string::npos) << s.tty().screen();
    EXPECT_EQ(s.tty().screen().find('\a'), std::string::npos) << s.tty().screen();
}

}  // namespace
}  // namespace league
