// SPDX-License-Identifier: MIT
// Field entry: the template of underscores, then keys into a slot until
// Enter (or, through a pipe, until the field is full), with Backspace taking
// back whole characters; at a terminal Esc or Enter in an empty field leaves
// it, and a paste types in its first line.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "dialogue/dialogue.h"

namespace league {

namespace {

// The field being typed into: the bytes so far, i of room, in name.
struct typed_field {
    const context& ctx;
    console& con;
    char* name;
    std::size_t room;
    // At a terminal a full field waits for Enter, and keys that would store
    // no text are refused: a habit or a fast hand must not leave junk in
    // the file or run menu commands.
    bool at_terminal;
    std::size_t i = 0;

    // A key to be stored: false, and nothing stored, when it is refused.
    bool type_in(int ch) {
        char bytes[4];
        const std::string_view key(bytes, key_bytes(ch, bytes));
        // Never part of a character in the file: what does not fit, is no
        // character to keep, or is missing from the file's code page is
        // refused and the field goes on.
        char stored[4];
        const std::size_t n = con.storable_key(key) ? con.stored_form(key, stored) : 0;
        if (n == 0 || n > room - i) return false;
        std::memcpy(name + i, stored, n);
        i += n;
        con.echo(key);
        // The underscores left number the bytes still free, also after a
        // character of more bytes than columns.
        if (at_terminal && con.echo_size({name + i - n, n}) != n) con.show_free_room(room - i);
        return true;
    }

    // What the field holds, and its free room, shown again.
    void show_again() {
        con.print_entry({name, i});
        con.show_free_room(room - i);
    }

    // Typed in up to its first line end, which is no Enter: the user
    // confirms. One bell for all that was refused or dropped.
    void take_paste() {
        bool refused = false;
        for (int pasted : con.pasted()) {
            if (pasted == key_enter || pasted == key_line_feed) {
                refused = true;
                break;
            }
            if (!type_in(pasted)) refused = true;
        }
        if (refused) con.print("\a");
        if (con.pasted_more_lines()) {
            // A list, dropped but for its first line: the way to add it,
            // then the field again.
            tell_paste_hint(ctx);
            show_again();
        }
    }

    // The whole last character goes, and the cursor back over what its
    // echo took; at a terminal its cells show the field again, so that the
    // screen never shows what will not be stored.
    void erase_last() {
        if (i == 0) {
            con.echo("\b");
            return;
        }
        const std::size_t start = con.last_typed_character({name, i});
        const std::size_t back = con.echo_size({name + start, i - start});
        std::memset(name + start, 0, i - start);
        i = start;
        for (std::size_t k = 0; k < back; ++k) con.echo("\b");
        if (at_terminal) con.show_free_room(room - i);
    }
};

}  // namespace

bool field_entry(const context& ctx, char* name) {
    console& con = ctx.con;
    const int length = field_length(ctx.prof);
    for (int k = 0; k < length; ++k) con.print("_");
    for (int k = 0; k < length; ++k) con.print("\b");
    std::memset(name, 0, static_cast<std::size_t>(ctx.prof.slot_width));
    typed_field f{ctx, con, name, static_cast<std::size_t>(length), con.at_terminal()};
    const bool at_terminal = f.at_terminal;

    while (at_terminal || f.i < f.room) {
        const int ch = con.read_key();
        if (ch == key_end) return false;
        if (ch == key_alt) {
            con.print("\a");
        } else if (ch == key_resumed) {
            con.repeat_prompt();
            f.show_again();
        } else if (ch == key_paste) {
            f.take_paste();
        } else if (at_terminal &&
                   (ch == key_esc || (f.i == 0 && (ch == key_enter || ch == key_line_feed)))) {
            // Enter in an empty field is a habit, not a wish for an empty
            // entry: at a terminal it leaves like Esc, and both say so.
            con.print("\nNothing was written.\n");
            return false;
        } else if (ch == key_enter || ch == key_line_feed) {
            char bytes[4];
            con.echo({bytes, key_bytes(ch, bytes)});
            break;
        } else if (ch == key_backspace) {
            f.erase_last();
        } else if (ch != 0 || at_terminal) {
            // A NUL would end the text early in every reader: through a pipe
            // it is not even shown.
            if (!f.type_in(ch)) con.print("\a");
        }
    }
    con.print("\n");
    // Output that could not be written ends the dialogue before any change.
    return !con.ended();
}

}  // namespace league
