// SPDX-License-Identifier: MIT
#include "terminal/char_width.h"

namespace league {

// A wchar_t of Windows is half a character beyond the first plane: the C
// library's answers would be for halves.
int character_width(char32_t c) {
    return unicode_table_width(c);
}

}  // namespace league
