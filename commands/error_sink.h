// SPDX-License-Identifier: MIT
// Where the commands' error lines go: the programs write them to standard
// error, tests keep them. The commands only say what is wrong.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

namespace league {

class error_sink {
public:
    virtual ~error_sink() = default;
    // "PROGRAM: what", one line.
    virtual void tell(std::string_view what) = 0;
    // "Try 'PROGRAM --help' for more information."
    virtual void hint_at_help() = 0;
    // "PROGRAM: write error: why", as the dialogue says it too: standard
    // output took less than all of it.
    void tell_write_error(int error) {
        std::string what = "write error: ";
        what += std::strerror(error);
        tell(what);
    }
};

}  // namespace league
