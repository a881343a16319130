// SPDX-License-Identifier: MIT
// What a program does before anything else: makes the standard streams safe
// to use, and gives its arguments as UTF-8 where the system hands them over
// in another form (Windows' wide command line).
#pragma once

#include <string>
#include <vector>

namespace league {

class start_up {
public:
    start_up(int argc, char** argv);
    start_up(const start_up&) = delete;
    start_up& operator=(const start_up&) = delete;

    int argc() const { return static_cast<int>(pointers_.size()) - 1; }
    char** argv() { return pointers_.data(); }
    // main's result as the exit status that a shell sees: -1 is 255, as on
    // POSIX systems, on Windows too.
    static int exit_status(int status);
    // The first argument (1 and up) that the system handed over as no text
    // at all (half of a UTF-16 surrogate pair), or 0: it is refused, never
    // taken with a replacement character in its place.
    int broken_argument() const { return broken_argument_; }

private:
    int broken_argument_ = 0;
    std::vector<std::string> arguments_;
    // Into arguments_, then a null one.
    std::vector<char*> pointers_;
};

}  // namespace league
