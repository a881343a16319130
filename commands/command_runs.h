// SPDX-License-Identifier: MIT
// What a command's run gets once its command line has been read, and the
// runs themselves: the reading commands and the writing ones.
#pragma once

#include <string_view>
#include <vector>

#include "commands/command.h"

namespace league {

struct command_args {
    // As many as the command's table row allows.
    std::vector<std::string_view> operands;
    // The options' arguments; null when not given.
    const char* format = nullptr;
    const char* expect = nullptr;
    const char* column = nullptr;
    const char* delimiter = nullptr;
    const char* input_encoding = nullptr;
    bool header = false;
    bool bom = false;
    bool ignore_case = false;
    bool force = false;
};

// reading_commands.cpp
int run_list(command& cmd, const command_args& args);
int run_find(command& cmd, const command_args& args);
int run_check(command& cmd, const command_args& args);

// writing_commands.cpp
int run_add(command& cmd, const command_args& args);
int run_edit(command& cmd, const command_args& args);
int run_delete(command& cmd, const command_args& args);
int run_create(command& cmd, const command_args& args);
int run_repair(command& cmd, const command_args& args);

// journal_commands.cpp
int run_undo(command& cmd, const command_args& args);
int run_redo(command& cmd, const command_args& args);
int run_history(command& cmd, const command_args& args);

}  // namespace league
