// SPDX-License-Identifier: MIT
#include "programs/nametool/profile.h"

#include "foundation/console.h"

namespace nametool {

namespace {

void create_failure(league::console& con) {
    con.print("Cannot create data file.\n");
}

constexpr league::profile nametool_profile{
    .program_name = "nametool",
    .data_file = "LEAGUE.DAT",
    .slot_width = 20,
    .per_line = 3,
    .list_format = "%-20s",
    .menu_text = "Select a key: (A)dd, (D)elete, (E)dit, (L)ist, e(X)it\n",
    .edit_prompt = "Input the league team name \n",
    .create_failure = create_failure,
};

}  // namespace

const league::profile& profile() {
    return nametool_profile;
}

}  // namespace nametool
