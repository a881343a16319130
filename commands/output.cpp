// SPDX-License-Identifier: MIT
#include "commands/output.h"

#include <cerrno>
#include <optional>

#include "terminal/locale.h"
#include "terminal/raw_io.h"

namespace league {

namespace {

// The terminal's encoding decides how a text shows; only then is the
// locale read.
std::optional<charset> screen_of(int fd) {
    if (!is_terminal(fd)) return std::nullopt;
    return use_environment_locale();
}

}  // namespace

output::output(int fd) : out_(fd, screen_of(fd)) {}

bool output::finish() {
    // A terminal that hung up ends a dialogue as its user leaving, but a
    // command's output is lost there as anywhere else.
    if (out_.flush()) return true;
    errno = out_.error();
    return false;
}

}  // namespace league
