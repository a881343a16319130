// SPDX-License-Identifier: MIT
// The combined updates (Append, Replace, Remove) as cases of a whole run:
// the file before, the keys, the file after; and which states of the file
// a user may be left with when one of them is cut short.
#pragma once

#include <string>
#include <vector>

#include "data/profile.h"

namespace league::test {

// A file of n distinct entries "1" .. "n", and stale slots behind them.
std::string numbered(const profile& prof, int n, int stale = 0);
// file with slot n holding bytes, made long enough for it.
std::string with_slot(std::string file, const profile& prof, int n, const std::string& bytes);
std::string with_count(const std::string& file, int count);
std::string slot_of(const std::string& file, const profile& prof, int n);

struct command_case {
    std::string name;
    const profile& prof;
    std::string before;
    std::string keys;   // the whole run
    std::string after;  // the file once the command is done
    int removed = 0;    // Delete: the entry removed
};

command_case append_case(const std::string& name, const profile& prof, int n, int stale);
command_case replace_case(const std::string& name, const profile& prof, int n, int k);
// Entry k's text must be the first candidate for its own search word.
command_case remove_case(const std::string& name, const profile& prof, int n, int k);

// Every kind of update, at the file's start, middle and end and at its
// capacity, for a narrow and a wide profile.
std::vector<command_case> update_cases(const profile& narrow, const profile& wide);

// The count and the live slots: what the user sees of a file. Empty when the
// count promises slots that the file does not hold.
std::string live_view(const std::string& file, int width);

// The old file, the new one, or for Remove the old count with the removed
// slot already holding the last entry.
bool acceptable(const command_case& c, const std::string& state);

}  // namespace league::test
