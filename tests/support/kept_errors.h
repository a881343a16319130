// SPDX-License-Identifier: MIT
// An error sink that keeps what it was told: each line without the
// program's name, the hint at --help as "hint".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "terminal/reporter.h"

namespace league::test {

class kept_errors final : public error_sink {
public:
    void tell(std::string_view what) override { lines.emplace_back(what); }
    void hint_at_help() override { lines.emplace_back("hint"); }
    std::vector<std::string> lines;
};

}  // namespace league::test
