// SPDX-License-Identifier: MIT
// What the command loop runs on its own handle, besides delete_team: List,
// Add and Edit. Internal to the dialogue.
#pragma once

#include <cstdint>

#include "dialogue/dialogue.h"

namespace league {

// Every entry, as the file holds them under the shared lock: its number, its text in the profile's
// list_format and two blanks, per_line to a line; then an empty line. In a terminal window a line
// ends early rather than wrap, and a screenful at a time.
step list(const context& ctx, entry_file& fp);
// A new entry after the last one.
step add(const context& ctx, entry_file& fp, std::int16_t num_of_entries);
// Entry n, chosen by its number, typed anew.
step edit(const context& ctx, entry_file& fp, std::int16_t num_of_entries);

}  // namespace league
