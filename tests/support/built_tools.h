// SPDX-License-Identifier: MIT
// The two built programs as the end-to-end tests see them, and the texts and
// slots that every transcript of theirs is made of. ABBRTOOL_PATH and
// NAMETOOL_PATH come from the build.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "data/slot_layout.h"
#include "programs/abbrtool/profile.h"
#include "programs/nametool/profile.h"
#include "tests/support/scratch_dir.h"

namespace league::test {

struct tool {
    const char* path;
    const profile& prof;
};

inline const tool abbr{ABBRTOOL_PATH, abbrtool::profile()};
inline const tool names{NAMETOOL_PATH, nametool::profile()};

// The built program that runs with prof.
inline const tool& tool_for(const profile& prof) {
    return &prof == &abbr.prof ? abbr : names;
}

// The count line and the menu.
inline std::string top(const tool& t, int n) {
    return "The number of entries is " + std::to_string(n) + "\n" + t.prof.menu_text;
}

// The field's template: its underscores, then the cursor back to its start.
inline std::string field(const tool& t) {
    auto length = static_cast<std::size_t>(field_length(t.prof));
    return std::string(length, '_') + std::string(length, '\b');
}

// Slots holding the given texts, one after another.
inline std::string slots(const tool& t, std::initializer_list<std::string> texts) {
    std::string bytes;
    for (const std::string& text : texts) bytes += slot(text, t.prof.slot_width);
    return bytes;
}

}  // namespace league::test
