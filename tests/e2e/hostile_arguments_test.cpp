// SPDX-License-Identifier: MIT
// A line feed, an Esc and a right-to-left override in every kind of
// argument, with standard error to a file: each error line stays one line
// that starts with the program's name, holds none of them raw, and shows the
// argument in the shell's form. So no argument can forge a line such as
// "abbrtool: all is well", nor hide or reorder one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

struct hostile_piece {
    const char* name;
    std::string raw;
    std::string quoted;  // how its bytes show, inside $'...'
};

const hostile_piece pieces[] = {
    {"line_feed", "\nabbrtool: all is well", "\\n"},
    {"escape", "\x1b[2J", "\\x1B"},
    {"right_to_left_override", "\xe2\x80\xae", "\\xE2\\x80\\xAE"},
};

struct argument_kind {
    const char* name;
    std::vector<std::string> (*argv)(const std::string& piece);
    std::string input{};
};

const argument_kind kinds[] = {
    {"command", [](const std::string& h) { return std::vector<std::string>{"l" + h}; }},
    {"long_option",
     [](const std::string& h) {
         return std::vector<std::string>{"--x" + h, "list"};
     }},
    {"encoding",
     [](const std::string& h) {
         return std::vector<std::string>{"--encoding=" + h, "list"};
     }},
    {"wait",
     [](const std::string& h) {
         return std::vector<std::string>{"--wait=" + h, "list"};
     }},
    {"file",
     [](const std::string& h) {
         return std::vector<std::string>{"-f", "a" + h + ".dat", "list"};
     }},
    {"format",
     [](const std::string& h) {
         return std::vector<std::string>{"list", "--format=" + h};
     }},
    {"command_long_option",
     [](const std::string& h) {
         return std::vector<std::string>{"list", "--b" + h};
     }},
    {"extra_operand",
     [](const std::string& h) {
         return std::vector<std::string>{"check", h};
     }},
    {"entry_number",
     [](const std::string& h) {
         return std::vector<std::string>{"edit", "1" + h, "X"};
     }},
    {"delete_number",
     [](const std::string& h) {
         return std::vector<std::string>{"delete", h};
     }},
    {"text",
     [](const std::string& h) {
         return std::vector<std::string>{"add", "ABCDE" + h};
     }},
    {"expect",
     [](const std::string& h) {
         return std::vector<std::string>{"edit", "1", "X", "--expect=" + h};
     }},
    {"column",
     [](const std::string& h) {
         return std::vector<std::string>{"add", "--format=csv", "--column=" + h, "-"};
     },
     "Team\nLions\n"},
    {"undo_count",
     [](const std::string& h) {
         return std::vector<std::string>{"undo", h};
     }},
};

TEST(hostile_arguments, make_one_quoted_line_each_with_errors_to_a_file) {
    for (const argument_kind& kind : kinds) {
        for (const hostile_piece& piece : pieces) {
            SCOPED_TRACE(std::string(kind.name) + " " + piece.name);
            scratch_dir dir;
            // Entry 1 holds the piece too: a text of the file in a line.
            write_file(dir.file(abbr.prof.data_file),
                       data_file(1, slot(("A" + piece.raw).substr(0, 5), abbr.prof.slot_width)));
            std::vector<std::string> argv = {abbr.path};
            const std::vector<std::string> rest = kind.argv(piece.raw);
            argv.insert(argv.end(), rest.begin(), rest.end());
            const tool_result r = run_command(argv, dir.path(), kind.input);
            EXPECT_NE(r.status, 0);
            ASSERT_FALSE(r.errors.empty());
            ASSERT_EQ(r.errors.back(), '\n') << r.errors;
            for (std::size_t at = 0; at < r.errors.size();) {
                const std::size_t end = r.errors.find('\n', at);
                const std::string line = r.errors.substr(at, end - at);
                EXPECT_TRUE(line.starts_with("abbrtool: ") ||
                            line == "Try 'abbrtool --help' for more information.")
                    << line;
                EXPECT_FALSE(line.starts_with("abbrtool: all is well")) << r.errors;
                at = end + 1;
            }
            EXPECT_EQ(r.errors.find('\x1b'), std::string::npos) << r.errors;
            EXPECT_EQ(r.errors.find("\xe2\x80\xae"), std::string::npos) << r.errors;
            EXPECT_NE(r.errors.find("$'" + piece.quoted), std::string::npos) << r.errors;
        }
    }
}

}  // namespace
}  // namespace league
