// SPDX-License-Identifier: MIT
// The one reporter below both front ends: where every error line goes (the
// programs write it to standard error, tests keep it), the one quoting of a
// text from outside in such a line, and the line of the data file's own
// failures.
#pragma once

#include <string>
#include <string_view>

#include "data/journal.h"
#include "data/profile.h"

namespace league {

// The journal's notices are error lines too.
class error_sink : public journal_notices {
public:
    virtual ~error_sink() = default;
    // "PROGRAM: what", one line.
    void tell(std::string_view what) override = 0;
    // "Try 'PROGRAM --help' for more information."
    virtual void hint_at_help() = 0;
    // "PROGRAM: write error: why", in the dialogue as in a command:
    // standard output took less than all of it.
    void tell_write_error(int error);
};

// A text from outside (an argument, an option, a text of the data file) as
// an error line quotes it, whatever standard error is: in single quotes, as
// a shell reads it back, with every control byte, every byte that is no
// character of UTF-8 and every character that hides text written in $'...'
// form and a single quote as \'. So no such line can be ended, reordered or
// forged from outside.
std::string quote(std::string_view text);

// A file name: as it is when made only of A-Za-z0-9._/+-,:@% (as coreutils
// leaves one), else as quote() has it.
std::string quote_name(std::string_view name);

// "FILE: what", FILE the profile's data file as quote_name has it: a failure
// of the file itself, in the same words whichever front end found it.
std::string file_error(const profile& prof, std::string_view what);

}  // namespace league
