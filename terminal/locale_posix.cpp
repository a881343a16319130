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

charset use_environment_locale() {
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        // Without C.UTF-8 too, the C locale stands: one byte a character.
        const char* name = ctype_locale_name();
        // C.UTF-8 is glibc's and the BSDs'; macOS has UTF-8 and
        // en_US.UTF-8.
        if (name != nullptr && names_utf8(name)) {
            for (const char* fallback : {"C.UTF-8", "UTF-8", "en_US.UTF-8"}) {
                if (std::setlocale(LC_CTYPE, fallback) != nullptr) break;
            }
        }
    }
    return current_charset();
}

}  // namespace league
