// SPDX-License-Identifier: MIT
#include "terminal/locale.h"

namespace league {

bool names_utf8(std::string_view locale_name) {
    // Added on the left, as size() - 4 would wrap round for names under four characters, such as
    // "C".
    for (std::size_t i = 0; i + 4 <= locale_name.size(); ++i) {
        auto lower = [&](std::size_t k) {
            char c = locale_name[i + k];
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(0) != 'u' || lower(1) != 't' || lower(2) != 'f') continue;
        if (lower(3) == '8') return true;
        // The loop's bound covers only four characters; the 8 of "utf-8" is a fifth.
        if (lower(3) == '-' && i + 5 <= locale_name.size() && locale_name[i + 4] == '8')
            return true;
    }
    return false;
}

}  // namespace league
