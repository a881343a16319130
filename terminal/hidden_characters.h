// SPDX-License-Identifier: MIT
// The characters that are valid UTF-8 but no text to show or store: C1
// controls, noncharacters, and those that reorder the text around them or
// show nothing, by which an entry could look empty, reversed or like another.
#pragma once

namespace league {

// Characters that show nothing or reorder the text around them: Unicode's
// Default_Ignorable_Code_Point, the interlinear annotation characters and
// the hieroglyph format controls, from terminal/hidden_table.inc. The joiners
// and variation selectors are not among them: scripts and emoji need those.
bool hides_text(char32_t c);

// C1 controls and noncharacters, and the characters that hide text.
bool never_text(char32_t c);

}  // namespace league
