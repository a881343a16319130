// SPDX-License-Identifier: MIT
// Texts written as a shell reads them back: the one quoting of names and
// arguments in error lines and hints, a command as the user must type it,
// and the one wording of a damaged file that ends with one.
// No control byte and no byte that is no character comes out as it is, so a
// quoted text can neither end a line nor reorder or hide the text around it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "data/profile.h"

namespace league {

// text in single quotes; a control byte, a byte that is no character of
// UTF-8 and a character that hides text come out in $'...' form, a single
// quote as \'.
std::string quoted_argument(std::string_view text);

// A name made only of A-Za-z0-9._/+-,:@% as it is, as coreutils leaves a
// file name; any other as quoted_argument.
std::string quoted_name(std::string_view name);

// "PROGRAM -f FILE WORD...": the program, -f and its file when the user named
// one, and the words, each quoted as a name.
std::string command_as_typed(const profile& prof, std::span<const std::string_view> words);
inline std::string command_as_typed(const profile& prof,
                                    std::initializer_list<std::string_view> words) {
    return command_as_typed(prof, std::span<const std::string_view>(words.begin(), words.size()));
}

// "the data file is damaged: WHY; to see what is wrong: PROGRAM check", as
// the commands and the dialogue both tell a damaged file with this count.
std::string damaged_file_text(const profile& prof, std::int16_t count);

}  // namespace league
