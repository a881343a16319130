// SPDX-License-Identifier: MIT
// The command line's commands: list, add, edit, delete, find, check and
// create, for scripts. Each checks all of its input before it writes, and
// writes through entry_file under the same lock and in the same durable order
// as the dialogue, which it never calls.
#pragma once

#include <string>

#include "data/code_page.h"
#include "data/entry_file.h"
#include "data/profile.h"
#include "terminal/reporter.h"

namespace league {

// What --wait is when not given, and the most it may be.
inline constexpr int default_wait_seconds = 10;
inline constexpr int longest_wait_seconds = 86400;

struct command_context {
    // Its data_file is the file to work on.
    const profile& prof;
    file_system& files;
    // Where every error line goes.
    error_sink& errors;
    code_page page = code_page::bytes;
    // With a code page: texts in and out are UTF-8, else ASCII only.
    bool utf8_locale = true;
    int in_fd = 0;
    int out_fd = 1;
    // How long a command waits for the lock on the data file.
    int wait_ms = default_wait_seconds * 1000;
    // Null: no journal is kept; its how is set to the command's name.
    journal_settings* journal = nullptr;
};

// The exit status of a command line that failed to parse.
inline constexpr int usage_status = 2;

// argv[0] is the command's name, the rest its options and operands. The
// exit status: 0 done, 1 refused or failed, 2 a usage error.
int run_command(const command_context& ctx, int argc, char** argv);

// What --help prints.
std::string usage_text(const profile& prof);

}  // namespace league
