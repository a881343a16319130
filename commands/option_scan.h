// SPDX-License-Identifier: MIT
// The one reader of options, for the programs' own and for each command's:
// getopt_long underneath, and its complaints said the way getopt says them.
#pragma once

#include <getopt.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/reporter.h"

namespace league {

struct option_form {
    const char* name;  // the long form, --name
    char letter;       // the short form, -letter; 0 for none
    bool takes_argument;
    int id;  // what the scan hands back
};

// The programs' own options, which stand before the command. A command
// names them when it finds one among its own, as a slip it can tell.
enum program_option_id : int {
    opt_program_help,
    opt_program_version,
    opt_program_file,
    opt_program_encoding,
    opt_program_wait
};
inline constexpr option_form program_option_forms[] = {
    {"help", 'h', false, opt_program_help}, {"version", 0, false, opt_program_version},
    {"file", 'f', true, opt_program_file},  {"encoding", 0, true, opt_program_encoding},
    {"wait", 0, true, opt_program_wait},
};

enum class operand_order {
    // The first operand ends the options: what follows belongs to it.
    options_first,
    // Options may stand among the operands; "--" ends them.
    options_anywhere,
};

// Reads argv[1..argc) one option at a time.
class option_scan {
public:
    option_scan(std::span<const option_form> options, operand_order order, int argc, char** argv,
                error_sink& errors);
    option_scan(const option_scan&) = delete;
    option_scan& operator=(const option_scan&) = delete;

    enum class found { option, operand, end, error };
    // An option (id and argument), an operand (options_anywhere only), the
    // end, or an error that has been told ("PROGRAM: unrecognized option
    // '--frob'" and the like), without the hint at --help.
    found next();
    // An unknown option that is one of these is told as the program's own,
    // given after the command.
    void program_options(std::span<const option_form> forms, const char* program) {
        program_forms_ = forms;
        program_ = program;
    }
    int id() const { return id_; }
    const char* argument() const { return argument_; }
    // After the end: where the operands that are left begin in argv.
    int rest() const { return rest_; }

private:
    void tell_error(int c);
    bool told_as_programs(std::string_view typed, char letter);

    std::span<const option_form> forms_;
    std::span<const option_form> program_forms_;
    const char* program_ = nullptr;
    std::vector<::option> long_options_;
    std::string short_options_;
    std::vector<char*> args_;
    int argc_;
    error_sink& errors_;
    int id_ = 0;
    const char* argument_ = nullptr;
    int rest_ = 0;
};

}  // namespace league
