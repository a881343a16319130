// SPDX-License-Identifier: MIT
#include "programs/diagnostics.h"

#include <string>

#include "terminal/locale.h"
#include "terminal/raw_io.h"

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
    if (!at_terminal_) {
        at_terminal_ = is_terminal(fd_);
        if (*at_terminal_) screen_ = screen_text(use_environment_locale());
    }
    std::string shown = *at_terminal_ ? shown_typed_text(screen_, line) : std::string(line);
    // Added after the conversion, which would show the newline itself as a control.
    shown += '\n';
    // A failed write has nowhere else to be told.
    static_cast<void>(write_all(fd_, shown));
}

}  // namespace league
