// SPDX-License-Identifier: MIT
// The programs' own options, before any command: the data file, the code
// page of its texts, help and version. What follows them is a command, or
// nothing, and then the dialogue.
#pragma once

#include <optional>

#include "commands/commands.h"
#include "data/code_page.h"
#include "data/profile.h"
#include "terminal/reporter.h"

namespace league {

struct program_choice {
    // The program's profile, with --file's name as its data file.
    profile prof;
    code_page page = code_page::bytes;
    // --wait: how long a command waits for the lock.
    int wait_seconds = default_wait_seconds;
    // LEAGUE_UNDO: whether changes go into the journal.
    bool undo = true;
    // Where the command starts in argv; 0 for the dialogue.
    int command = 0;
    // The exit status when nothing is left to run: after --help or
    // --version, or a usage error.
    std::optional<int> done;
};

// Reads the options; prints help and version on out_fd, and tells usage
// errors.
program_choice parse_program_options(const profile& prof, int argc, char** argv, int out_fd,
                                     error_sink& errors);

}  // namespace league
