// SPDX-License-Identifier: MIT
// Search and delete (delete_team): a piece of text, each entry that holds
// it offered in turn, and the one confirmed removed.
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/field_rules.h"
#include "dialogue/dialogue.h"

namespace league {

int delete_team(const context& ctx) {
    console& con = ctx.con;
    const int width = ctx.prof.slot_width;
    bool player_found = false;
    entry_file fp(ctx.files, ctx.prof);
    if (!fp.open_for_update()) {
        con.print("Cannot open data file. Check for file existance\n");
        return -1;
    }
    con.print("\r\nType in a string of characters for the system to search the database for\r\n");
    char string[10];
    if (con.read_word(string) == read_status::ended) return 0;
    std::int16_t num_of_entries = fp.read_count();
    if (num_of_entries <= 0 || num_of_entries > capacity(ctx.prof)) return -1;

    std::vector<char> slots(static_cast<std::size_t>(num_of_entries) *
                            static_cast<std::size_t>(width));
    fp.read_slots(1, num_of_entries, slots.data());
    // A text that starts with a NUL is empty, and an empty text finds nothing.
    int file_entry = string[0] == '\0' ? num_of_entries : 0;
    while (file_entry < num_of_entries) {
        const char* lstring = slots.data() + static_cast<std::ptrdiff_t>(file_entry) * width;
        ++file_entry;
        std::string_view text = entry_text(lstring, width);
        if (!text_holds(text, std::string_view(string))) continue;
        const auto ask = [&con, text] {
            con.print("Is ");
            con.print_entry(text);
            con.print(" the team you're looking for?: ");
        };
        ask();
        const int answer = read_answer(con, ask);
        if (answer == key_end) return 0;
        // At a terminal Esc ends the search: no more questions, nothing
        // removed, no key to wait for.
        if (answer == key_esc && con.at_terminal()) {
            con.print("\n");
            return 0;
        }
        if (answer >= 0) {
            char bytes[4];
            con.echo({bytes, key_bytes(answer, bytes)});
        }
        con.print("\n");
        if (upper_case(answer) == 'Y') {
            player_found = true;
            break;
        }
    }
    // Output that could not be written ends the dialogue before any change.
    if (con.ended() || (player_found && !output_holds(con))) return 0;
    if (player_found) {
        const char* confirmed = slots.data() + static_cast<std::ptrdiff_t>(file_entry - 1) * width;
        update_result result = fp.remove(file_entry, confirmed);
        if (result == update_result::lost) return -1;
        if (result != update_result::refused && result != update_result::changed) {
            report_update(ctx, result, "");
            return 0;
        }
    }
    // Also when another program changed or moved the confirmed entry before
    // it could be removed: it is no longer where the user saw it.
    con.print("Your entry wasn't found\n");
    wait_for_any_key(con);
    return 0;
}

}  // namespace league
