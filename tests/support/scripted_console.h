// SPDX-License-Identifier: MIT
// A real console whose keyboard is a script and whose screen can be read
// back, both in memory files.
#pragma once

#include <string>

#include "terminal/console.h"

namespace league::test {

class scripted_console {
public:
    explicit scripted_console(const std::string& input);
    ~scripted_console();
    scripted_console(const scripted_console&) = delete;
    scripted_console& operator=(const scripted_console&) = delete;

    console& con() { return con_; }
    // Everything written so far.
    std::string output();

private:
    int in_;
    int out_;
    console con_;
};

}  // namespace league::test
