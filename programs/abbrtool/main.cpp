// SPDX-License-Identifier: MIT
#include "programs/abbrtool/profile.h"
#include "programs/program_main.h"

// Runs the shared program_main with abbrtool's profile and returns its status.
int main(int argc, char** argv) {
    return league::program_main(abbrtool::profile(), argc, argv);
}
