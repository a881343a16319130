// SPDX-License-Identifier: MIT
// Keys from a pipe, the screen a terminal: what is echoed is shown as every
// text on the screen is, so a typed control byte cannot sound or drive it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/built_tools.h"
#include "tests/support/pty_session.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

// A bell typed into the field is stored as the pipe gives it, and shown as
// ^G, like the Tab beside it; the program's own line ends stay moves.
TEST(keys_from_a_pipe, echo_a_bell_in_caret_notation) {
    for (const tool* t : {&abbr, &names}) {
        SCOPED_TRACE(t->prof.program_name);
        scratch_dir dir;
        const std::string path = dir.file(t->prof.data_file);
        write_file(path, data_file(0, ""));
        // "$0" "$@": the program, or in a cross build the emulator's words and it.
        pty_session s(
            "/bin/sh", dir.path(),
            {.arguments = {"-c", "printf 'aB\\007\\tC\\rx' | exec \"$0\" \"$@\"", t->path}});
        pseudo_terminal& tty = s.tty();
        ASSERT_TRUE(tty.wait_for("The number of entries is 1")) << tty.screen();
        EXPECT_EQ(s.wait_end(), 0) << tty.screen();
        const std::string screen = tty.screen();
        EXPECT_NE(screen.find(field(*t) + "B^G^IC\r\r\n"), std::string::npos) << screen;
        EXPECT_EQ(screen.find('\a'), std::string::npos) << screen;
        EXPECT_EQ(read_file(path), data_file(1, slot("B\a\tC", t->prof.slot_width)));
    }
}

}  // namespace
}  // namespace league
