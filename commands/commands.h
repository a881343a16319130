// SPDX-License-Identifier: MIT
// The command line's commands: list, add, edit, delete, find, check and
// create, for scripts. Each checks all of its input before it writes, and
// writes through entry_file under the same lock and in the same durable order
// as the dialogue, which it never calls.
#pragma once

#include <string>
#include <string_view>

#include "data/code_page.h"
#include "data/entry_file.h"
#include "data/profile.h"

struct option;

namespace league {

struct command_context {
    // Its data_file is the file to work on.
    const profile& prof;
    file_system& files;
    code_page page = code_page::bytes;
    // With a code page: texts in and out are UTF-8, else ASCII only.
    bool utf8_locale = true;
    int in_fd = 0;
    int out_fd = 1;
    int err_fd = 2;
};

// The exit status of a command line that failed to parse.
inline constexpr int usage_status = 2;

// argv[0] is the command's name, the rest its options and operands. The
// exit status: 0 done, 1 refused or failed, 2 a usage error.
int run_command(const command_context& ctx, int argc, char** argv);

// What --help prints.
std::string usage_text(const profile& prof);

// line and a line feed on err_fd. At a terminal its bytes show as a typed
// text does on the screen (controls in caret notation, other bytes that are
// no character as <XX>), so that an argument quoted in it cannot drive the
// terminal; elsewhere they go out as they are.
void tell_error(int err_fd, std::string_view line);

// What getopt_long, told to keep quiet, found wrong in args (c: '?' or ':'
// as it returned), said as getopt says it: "PROGRAM: unrecognized option
// '--frob'" and the like.
void tell_option_error(const profile& prof, int err_fd, int c, char* const* args, int argc,
                       const ::option* long_options);

// "Try 'PROGRAM --help' for more information." on ctx.err_fd, then the
// usage status.
int usage_error(const profile& prof, int err_fd);

}  // namespace league
