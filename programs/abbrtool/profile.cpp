// SPDX-License-Identifier: MIT
#include "programs/abbrtool/profile.h"

namespace abbrtool {

namespace {

// Holds abbrtool's settings as one constant record built at compile time; profile() hands out a
// reference to that same record, so it stays valid for the whole run and nobody has to free it.
constexpr league::profile abbrtool_profile{
    .program_name = "abbrtool",
    .data_file = "ZOL.DAT",
    .slot_width = 6,
    .per_line = 7,
    .list_format = "%s",
    .menu_text = "Select a Key: (A)dd, (E)dit, (L)ist, (D)elete, e(X)it \n",
    .edit_prompt = "Input the ZOL team name abbreviation\n",
    .create_failure = {"              Cannot create data file.\n\n"
                       "              Hit any Key to Continue\n",
                       true},
};

}  // namespace

const league::profile& profile() {
    return abbrtool_profile;
}

}  // namespace abbrtool
