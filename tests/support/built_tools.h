// The two built programs with their profiles, for tests that run them.
#pragma once

#include "foundation/profile.h"
#include "programs/abbrtool/profile.h"
#include "programs/nametool/profile.h"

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

}  // namespace league::test
