// SPDX-License-Identifier: MIT
// What each program's main does, the same for both but for the profile: sets
// up the process, then hands over to the dialogue.
#pragma once

#include "data/profile.h"

namespace league {

// The exit status.
int program_main(const profile& prof, int argc, char** argv);

}  // namespace league
