// SPDX-License-Identifier: MIT
// Standard error: the one writer of every line the programs put there. At a
// terminal a line shows as a typed text does on the screen (controls in caret
// notation, other bytes that are no character as <XX>), so that a file name
// or an argument quoted in it cannot drive the terminal; elsewhere its bytes
// go out as they are.
#pragma once

#include <optional>
#include <string_view>

#include "terminal/locale.h"
#include "terminal/reporter.h"

namespace league {

// The commands' errors and the dialogue's alike.
class diagnostics final : public error_sink {
public:
    diagnostics(const char* program_name, int fd) : program_(program_name), fd_(fd) {}

    // "PROGRAM: what".
    void tell(std::string_view what) override;
    // "Try 'PROGRAM --help' for more information."
    void hint_at_help() override;

private:
    void write_line(std::string_view line);

    const char* program_;
    int fd_;
    // Decided at the first line: a terminal's encoding is read only then.
    bool decided_ = false;
    std::optional<charset> screen_;
};

}  // namespace league
