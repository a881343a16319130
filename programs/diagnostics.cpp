// SPDX-License-Identifier: MIT
#include "programs/diagnostics.h"

#include <string>

#include "terminal/locale.h"
#include "terminal/raw_io.h"
#include "terminal/text_writer.h"

namespace league {

// Puts the program's name before each message and sends every line through write_line, which finds
// out once, at the first line, whether it writes to a terminal and keeps that answer for later
// lines.
void diagnostics::tell(std::string_view what) {
    std::string line(program_);
    line += ": ";
    line += what;
    write_line(line);
}

void diagnostics::hint_at_help() {
    write_line(std::string("Try '") + program_ + " --help' for more information.");
}

void diagnostics::write_line(std::string_view line) {
    if (!decided_) {
        decided_ = true;
        if (is_terminal(fd_)) screen_ = use_environment_locale();
    }
    // A line a write: one that fails has nowhere else to be told, and the
    // next is tried afresh.
    text_writer out(fd_, screen_);
    out.put_text(line, shown_as::typed);
    out.put("\n");
    static_cast<void>(out.flush());
}

}  // namespace league
