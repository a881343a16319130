// SPDX-License-Identifier: MIT
// The one decision of what the user's terminal speaks, taken from the
// locale that the environment names; the C library's side is in
// locale_posix.cpp. Windows' console always speaks UTF-8 to the programs
// (locale_windows.cpp).
#pragma once

#include <string_view>

namespace league {

// What the terminal speaks. In single_byte, bytes 0x80 to 0xFF are no
// characters.
enum class charset { single_byte, utf8 };

// Sets LC_CTYPE, and no other category, from the environment (LC_ALL, else
// LC_CTYPE, else LANG) and returns the charset that the C library then
// reports for it (nl_langinfo(CODESET)): UTF-8 or not, whatever the locale is
// called. A locale that does not load but whose name says UTF-8 is taken as
// C.UTF-8; any other that does not load leaves the C locale, one byte a
// character. The dialogue and the commands decide only through this.
charset use_environment_locale();

// The charset of the C library's LC_CTYPE as it stands.
charset current_charset();

// True when a locale's name says UTF-8 ("en_US.UTF-8", "de_DE.utf8").
bool names_utf8(std::string_view locale_name);

}  // namespace league
