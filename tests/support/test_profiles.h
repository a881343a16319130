// SPDX-License-Identifier: MIT
// Profiles for the unit tests of the layers below the programs, which may
// not link the programs' own: the two slot widths and per-line counts of
// the programs, with texts of their own so that a test that leans on a
// program's wording shows.
#pragma once

#include "data/profile.h"

namespace league::test {

inline constexpr profile narrow_profile{
    .program_name = "narrowtool",
    .data_file = "NARROW.DAT",
    .slot_width = 6,
    .per_line = 7,
    .list_format = "%s",
    .menu_text = "Narrow menu: A E L D X\n",
    .edit_prompt = "Narrow edit prompt\n",
    .create_failure = {"  Narrow cannot create.\n  Press a key\n", true},
};

inline constexpr profile wide_profile{
    .program_name = "widetool",
    .data_file = "WIDE.DAT",
    .slot_width = 20,
    .per_line = 3,
    .list_format = "%-20s",
    .menu_text = "Wide menu: A D E L X\n",
    .edit_prompt = "Wide edit prompt\n",
    .create_failure = {"Wide cannot create.\n", false},
};

}  // namespace league::test
