// SPDX-License-Identifier: MIT
// Search and delete (delete_team): a piece of text, each entry that holds
// it offered in turn, and the one confirmed removed.
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/field_rules.h"
#include "dialogue/dialogue.h"

namespace league {

step delete_team(const context& ctx) {
    console& con = ctx.con;
    const int width = ctx.prof.slot_width;
    bool player_found = false;
    waiting_line waiting(ctx);
    entry_file fp(ctx.files, ctx.prof, waiting.wait());
    if (!fp.open_for_update()) {
        con.print("Cannot open data file. Check for file existance\n");
        tell_file_error(ctx, fp.reason());
        // The word is read and dropped all the same, as for a file without
        // entries: typed ahead or piped, it must never reach the menu as keys.
        char dropped[10];
        static_cast<void>(con.read_word(dropped));
        // Gone, the file can no longer be used, as the loop would find; a
        // file there that will not open for update fails this update alone.
        return fp.name_gone() ? step::file_unusable : step::update_failed;
    }
    con.print("\r\nType in a string of characters for the system to search the database for\r\n");
    char string[10];
    if (con.read_word(string) == read_status::ended) return step::went_on;
    // One state of the file, read under the shared lock and let go before
    // the first question: nobody's answer holds up another program.
    std::vector<char> slots(static_cast<std::size_t>(capacity(ctx.prof)) *
                            static_cast<std::size_t>(width));
    std::int16_t num_of_entries = 0;
    const read_result read = fp.read_entries(num_of_entries, slots);
    if (read != read_result::done) return cannot_read(ctx, read, fp);
    if (num_of_entries == 0) return step::went_on;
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
        if (answer == key_end) return step::went_on;
        // At a terminal Esc ends the search: no more questions, nothing
        // removed, no key to wait for.
        if (answer == key_esc && con.at_terminal()) {
            con.print("\n");
            return step::went_on;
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
    if (con.ended() || (player_found && !output_holds(con))) return step::went_on;
    if (player_found) {
        const char* confirmed = slots.data() + static_cast<std::ptrdiff_t>(file_entry - 1) * width;
        update_result result = fp.remove(file_entry, confirmed);
        if (result != update_result::refused && result != update_result::changed) {
            return report_update(ctx, result, fp, "");
        }
    }
    // Also when another program changed or moved the confirmed entry before
    // it could be removed: it is no longer where the user saw it.
    con.print("Your entry wasn't found\n");
    wait_for_any_key(con);
    return step::went_on;
}

}  // namespace league
