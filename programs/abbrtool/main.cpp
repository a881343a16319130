// SPDX-License-Identifier: MIT
#include <unistd.h>

#include <csignal>

#include "editor/editor.h"
#include "programs/abbrtool/profile.h"

// Arguments are ignored: everything is fixed in the profile.
int main() {
    // A write beyond the file-size limit must fail and be reported, not kill
    // the program halfway through a command.
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
    league::posix_file_system files;
    league::console con(STDIN_FILENO, STDOUT_FILENO);
    return league::run_program({abbrtool::profile(), files, con});
}
