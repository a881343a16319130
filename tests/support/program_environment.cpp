// SPDX-License-Identifier: MIT
#include "tests/support/program_environment.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace league::test {

namespace {

// What the programs read from the environment, themselves or through the C
// library's setlocale.
bool chooses_locale(std::string_view name) {
    return name.starts_with("LC_") || name == "LANG" || name == "LANGUAGE" || name == "LOCPATH" ||
           name == "LEAGUE_ENCODING";
}

}  // namespace

bool forget_locale_environment() {
    // The names first: unsetenv moves the entries under a walk of environ.
    std::vector<std::string> names;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view setting(*entry);
        const std::string_view name = setting.substr(0, setting.find('='));
        if (chooses_locale(name)) names.emplace_back(name);
    }
    return std::ranges::all_of(
        names, [](const std::string& name) { return ::unsetenv(name.c_str()) == 0; });
}

}  // namespace league::test
