// SPDX-License-Identifier: MIT
#include "programs/program_main.h"

#include <unistd.h>

#include <csignal>

#include "editor/editor.h"
#include "foundation/console.h"
#include "foundation/entry_file.h"

namespace league {

int program_main(const profile& prof, int argc, char** argv) {
    // Arguments are ignored: everything is fixed in the profile.
    static_cast<void>(argc);
    static_cast<void>(argv);
    // A write beyond the file-size limit must fail and be reported, not kill
    // the program halfway through a command.
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
    posix_file_system files;
    console con(STDIN_FILENO, STDOUT_FILENO);
    return run_program({prof, files, con});
}

}  // namespace league
