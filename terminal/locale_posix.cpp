// SPDX-License-Identifier: MIT
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "terminal/locale.h"

namespace league {

namespace {

// The locale's name that LC_CTYPE takes: the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty; null when none is.
const char* ctype_locale_name() {
    const auto set = [](const char* name) { return name != nullptr && *name != '\0'; };
    const char* lc_all = std::getenv("LC_ALL");
    const char* lc_ctype = std::getenv("LC_CTYPE");
    const char* lang = std::getenv("LANG");
    return set(lc_all) ? lc_all : set(lc_ctype) ? lc_ctype : set(lang) ? lang : nullptr;
}

}  // namespace

charset current_charset() {
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? charset::utf8 : charset::single_byte;
}

bool names_utf8(std::string_view locale_name) {
    for (std::size_t i = 0; i + 4 <= locale_name.size(); ++i) {
        auto lower = [&](std::size_t k) {
            char c = locale_name[i + k];
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(0) != 'u' || lower(1) != 't' || lower(2) != 'f') continue;
        if (lower(3) == '8') return true;
        if (lower(3) == '-' && i + 5 <= locale_name.size() && locale_name[i + 4] == '8')
            return true;
    }
    return false;
}

charset use_environment_locale() {
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        // Without C.UTF-8 too, the C locale stands: one byte a character.
        const char* name = ctype_locale_name();
        if (name != nullptr && names_utf8(name)) {
            static_cast<void>(std::setlocale(LC_CTYPE, "C.UTF-8"));
        }
    }
    return current_charset();
}

}  // namespace league
