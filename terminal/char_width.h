// SPDX-License-Identifier: MIT
// How many columns a character takes on the screen, and whether it is a
// printable character at all: on Linux as the C library's LC_CTYPE says
// (iswprint, wcwidth), which the terminal emulators there follow; on
// Windows, which has no wcwidth, from a table made from Unicode's data.
#pragma once

namespace league {

// -1 for no printable character, 0 for one that joins the one before (a
// combining mark), else 1 or 2.
int character_width(char32_t c);

// The same answer from the table of char_width_table.inc.
int unicode_table_width(char32_t c);

}  // namespace league
