// SPDX-License-Identifier: MIT
// The one reader of options, for the programs' own and for each command's:
// getopt_long underneath, and its complaints said the way getopt says them.
#pragma once

#include <getopt.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/error_sink.h"

namespace league {

struct option_form {
    const char* name;  // the long form, --name
    char letter;       // the short form, -letter; 0 for none
    bool takes_argument;
    int id;  // what the scan hands back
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
    int id() const { return id_; }
    const char* argument() const { return argument_; }
    // After the end: where the operands that are left begin in argv.
    int rest() const { return rest_; }

private:
    void tell_error(int c);

    std::span<const option_form> forms_;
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
