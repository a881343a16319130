// SPDX-License-Identifier: MIT
#include "terminal/locale.h"

namespace league {

// The console is written and read in UTF-16 (WriteConsoleW, ReadConsoleW,
// ReadConsoleInputW), which raw_io turns to and from UTF-8: whatever its
// code pages, it speaks UTF-8 to the programs. The C library's locale
// decides nothing.
charset use_environment_locale() {
    return charset::utf8;
}

charset current_charset() {
    return charset::utf8;
}

}  // namespace league
