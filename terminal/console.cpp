// SPDX-License-Identifier: MIT
#include "terminal/console.h"

#include "terminal/raw_io.h"

namespace league {

// The terminal gets an output descriptor only when both ends are terminals, else -1.
console::console(int in_fd, int out_fd, charset cs)
    : term_(in_fd, cs == charset::utf8, is_terminal(in_fd) && is_terminal(out_fd) ? out_fd : -1),
      out_(out_fd, cs, term_),
      in_(in_fd, cs, term_, out_) {
    term_.use_keys();
}

console::~console() {
    flush();
}

// A negative result is no character, so it is returned without an echo.
int console::read_key_with_echo() {
    const int key = read_key();
    if (key < 0) return key;
    char bytes[4];
    echo({bytes, key_bytes(key, bytes)});
    return key;
}

void console::clear_screen() {
    if (at_terminal()) print("\x1b[H\x1b[2J");
}

// With free at 3: three underscores, the rest of the line erased, then three backspaces to return
// the cursor.
void console::show_free_room(std::size_t free) {
    if (!at_terminal()) return;
    for (std::size_t k = 0; k < free; ++k) print("_");
    print("\x1b[K");
    for (std::size_t k = 0; k < free; ++k) print("\b");
}

void console::use_code_page(code_page page) {
    if (!at_terminal()) return;
    in_.use_code_page(page);
    out_.use_code_page(page);
}

// Only ASCII letters change; negative key results pass through.
int upper_case(int ch) {
    return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch;
}

}  // namespace league
