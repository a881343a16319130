// SPDX-License-Identifier: MIT
// A command as the user must type it again, for the hints that end an error
// line, and the one wording of a damaged file that ends with one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "data/profile.h"

namespace league {

// "PROGRAM -f FILE WORD...": the program, -f and its file when the user named
// one, and the words, each quoted as a name (quote_name in the reporter).
std::string command_as_typed(const profile& prof, std::span<const std::string_view> words);
inline std::string command_as_typed(const profile& prof,
                                    std::initializer_list<std::string_view> words) {
    return command_as_typed(prof, std::span<const std::string_view>(words.begin(), words.size()));
}

// "the data file is damaged: WHY; to see what is wrong: PROGRAM check", as
// the commands and the dialogue both tell a damaged file with this count.
std::string damaged_file_text(const profile& prof, std::int16_t count);

}  // namespace league
