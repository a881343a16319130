// SPDX-License-Identifier: MIT
#include "programs/program_main.h"

#include <unistd.h>

#include <csignal>

#include "editor/editor.h"
#include "foundation/console.h"
#include "foundation/entry_file.h"
#include "foundation/screen_text.h"

namespace league {

int program_main(const profile& prof, int argc, char** argv) {
    // Arguments are ignored: everything is fixed in the profile.
    static_cast<void>(argc);
    static_cast<void>(argv);
    // A write beyond the file-size limit must fail and be reported, not kill
    // the program halfway through a command.
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
    // Only a terminal needs its encoding; through pipes every byte is taken
    // as it is, and the locale is not even read.
    const bool at_terminal = ::isatty(STDIN_FILENO) == 1 || ::isatty(STDOUT_FILENO) == 1;
    const encoding enc = at_terminal ? use_terminal_locale() : encoding::single_byte;
    posix_file_system files;
    console con(STDIN_FILENO, STDOUT_FILENO, enc);
    return run_program({prof, files, con});
}

}  // namespace league
