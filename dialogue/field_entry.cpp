// SPDX-License-Identifier: MIT
// Field entry: the template of underscores, then keys into a slot until
// Enter or the field is full, with Backspace taking back whole characters.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "dialogue/dialogue.h"

namespace league {

bool field_entry(const context& ctx, char* name) {
    console& con = ctx.con;
    const int length = field_length(ctx.prof);
    for (int k = 0; k < length; ++k) con.print("_");
    for (int k = 0; k < length; ++k) con.print("\b");
    std::memset(name, 0, static_cast<std::size_t>(ctx.prof.slot_width));
    const auto room = static_cast<std::size_t>(length);
    std::size_t i = 0;
    while (i < room) {
        int ch = con.read_key();
        if (ch == key_end) return false;
        char bytes[4];
        const std::string_view key(bytes, key_bytes(ch, bytes));
        if (ch == key_enter || ch == key_line_feed) {
            con.echo(key);
            break;
        }
        if (ch == key_backspace) {
            if (i == 0) {
                con.echo(key);
                continue;
            }
            // The whole last character goes, and the cursor back over what
            // its echo took, erasing nothing.
            const std::size_t start = con.last_typed_character({name, i});
            const std::size_t back = con.echo_size({name + start, i - start});
            std::memset(name + start, 0, i - start);
            i = start;
            for (std::size_t k = 0; k < back; ++k) con.echo("\b");
            continue;
        }
        // Never part of a character in the file: what does not fit, is no
        // character to keep, or is missing from the file's code page is
        // refused and the field goes on.
        char stored[4];
        const std::size_t n = con.storable_key(key) ? con.stored_form(key, stored) : 0;
        if (n == 0 || n > room - i) {
            con.print("\a");
            continue;
        }
        std::memcpy(name + i, stored, n);
        i += n;
        con.echo(key);
    }
    con.print("\n");
    // Output that could not be written ends the dialogue before any change.
    return !con.ended();
}

}  // namespace league
