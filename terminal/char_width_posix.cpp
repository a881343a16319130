// SPDX-License-Identifier: MIT
#include <cwchar>
#include <cwctype>

#include "terminal/char_width.h"

namespace league {

// Measures a character's columns by the C library's current locale; unprintable ones, NUL
// included, give -1 without asking wcwidth.
int character_width(char32_t c) {
    const auto wc = static_cast<wchar_t>(c);
    if (std::iswprint(static_cast<std::wint_t>(wc)) == 0) return -1;
    return ::wcwidth(wc);
}

}  // namespace league
