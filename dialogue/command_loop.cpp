// SPDX-License-Identifier: MIT
// The command loop (add_entry): the count and the menu, one key, and the
// command it stands for, until Exit.
#include <cstdint>

#include "dialogue/dialogue.h"
#include "dialogue/loop_commands.h"

namespace league {

int add_entry(const context& ctx) {
    console& con = ctx.con;
    waiting_line waiting(ctx);
    entry_file fp(ctx.files, ctx.prof, waiting.wait(), ctx.journal);
    if (!fp.open_for_update()) {
        cannot_read(ctx, read_result::failed, fp);
        return -1;
    }
    bool exit = false;
    bool update_failed = false;
    while (!exit) {
        // Renamed over or removed and made again by another program: the data
        // file is the one at the name.
        if (!fp.follow_name(false)) {
            cannot_read(ctx, read_result::failed, fp);
            return -1;
        }
        std::int16_t num_of_entries = 0;
        // No count these programs write is negative or beyond capacity, nor
        // one that names slots the file lacks; a count that cannot be read is
        // no empty file.
        const read_result counted = fp.read_sound_count(num_of_entries);
        if (counted != read_result::done) {
            cannot_read(ctx, counted, fp);
            return -1;
        }
        char digits[decimal_digits];
        con.print("The number of entries is ");
        con.print(decimal(num_of_entries, digits));
        con.print("\n");
        con.print(ctx.prof.menu_text);
        int choice = con.read_key();
        // A paste is no command, however many command letters it holds; Alt
        // with a key is ignored like a cursor key.
        while (choice == key_paste || choice == key_alt) {
            if (choice == key_paste) {
                con.print("\a");
                if (con.pasted_more_lines()) tell_paste_hint(ctx);
            }
            choice = con.read_key();
        }
        if (choice == key_end) break;
        if (choice == key_resumed) continue;  // the count and the menu again
        if (choice == key_ctrl_l && con.at_terminal()) {
            con.clear_screen();
            continue;
        }
        con.print("\n");
        // Nothing to discard, here or after any read: a key takes only
        // itself, and a number or a word takes its whole line, so no rest of
        // a line is ever left to be read as keys.
        step done = step::went_on;
        switch (upper_case(choice)) {
            case key_esc:
            case 'X': exit = true; break;
            case 'A': done = add(ctx, fp, num_of_entries); break;
            case 'E': done = edit(ctx, fp, num_of_entries); break;
            case 'L': done = list(ctx, fp); break;
            case 'D': done = delete_team(ctx); break;
            default: break;
        }
        if (done == step::file_unusable) return -1;
        update_failed = update_failed || done == step::update_failed;
        if (con.ended()) break;
    }
    fp.close();
    return update_failed ? 1 : 0;
}

}  // namespace league
