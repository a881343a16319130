// SPDX-License-Identifier: MIT
#include "programs/nametool/profile.h"

namespace nametool {

namespace {

// Holds nametool's settings as one constant record built at compile time; profile() returns a
// reference to it, never a copy, so it can be used until the program ends.
constexpr league::profile nametool_profile{
    .program_name = "nametool",
    .data_file = "LEAGUE.DAT",
    .slot_width = 20,
    .per_line = 3,
    .list_format = "%-20s",
    .menu_text = "Select a key: (A)dd, (D)elete, (E)dit, (L)ist, e(X)it\n",
    .edit_prompt = "Input the league team name \n",
    .create_failure = {"Cannot create data file.\n", false},
};

}  // namespace

const league::profile& profile() {
    return nametool_profile;
}

}  // namespace nametool
