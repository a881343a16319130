// SPDX-License-Identifier: MIT
#include "terminal/as_typed.h"

#include "data/slot_layout.h"
#include "terminal/reporter.h"

namespace league {

// The -f part depends on file_named, not on the name itself, so a run on the default file gives
// just "abbrtool check".
std::string command_as_typed(const profile& prof, std::span<const std::string_view> words) {
    std::string line = prof.program_name;
    if (prof.file_named) {
        line += " -f ";
        line += quote_name(prof.data_file);
    }
    for (const std::string_view word : words) {
        line += ' ';
        line += quote_name(word);
    }
    return line;
}

// For a count already found bad. At width 6 the capacity is 10923: 10924 or -1 is told as out of
// range, 500 as more than the file holds.
std::string damaged_file_text(const profile& prof, std::int16_t count) {
    std::string text = "the data file is damaged: its count " + std::to_string(count);
    if (count < 0 || count > capacity(prof)) {
        text += " is outside 0 to " + std::to_string(capacity(prof));
    } else {
        text += " names more entries than the file holds";
    }
    return text + "; to see what is wrong: " + command_as_typed(prof, {"check"});
}

}  // namespace league
