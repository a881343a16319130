// SPDX-License-Identifier: MIT
#include "programs/nametool/profile.h"
#include "programs/program_main.h"

// Runs the shared program_main with nametool's profile and returns its status.
int main(int argc, char** argv) {
    return league::program_main(nametool::profile(), argc, argv);
}
