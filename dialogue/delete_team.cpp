// SPDX-License-Identifier: MIT
// Search and delete (delete_team): a piece of text, each entry that holds
// it offered in turn, and the one confirmed removed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/field_rules.h"
#include "dialogue/dialogue.h"

namespace league {

namespace {

// What a search looks for. Through a pipe: one word of up to 9 bytes, case
// by case. At a terminal: the whole line typed, blanks at either end
// dropped, as the file stores it, ignoring case as find -i does; one the
// file cannot hold (too long for a slot, or beyond its code page) finds
// nothing.
struct search_text {
    std::string piece;
    bool can_match = true;
    bool ignoring_case = false;
};

read_status read_search_text(const context& ctx, search_text& wanted) {
    console& con = ctx.con;
    if (!con.at_terminal()) {
        char string[10];
        const read_status got = con.read_word(string);
        wanted.piece = string;
        return got;
    }
    std::string line;
    // An empty line waits for the text, as through a pipe: the line read
    // starts with no blank, and holds more.
    if (con.read_line(line, true) == read_status::ended) return read_status::ended;
    const std::string_view typed =
        std::string_view(line).substr(0, line.find_last_not_of(" \t") + 1);
    wanted.can_match = con.stored_text(typed, wanted.piece) &&
                       wanted.piece.size() < static_cast<std::size_t>(ctx.prof.slot_width);
    wanted.ignoring_case = true;
    return read_status::ok;
}

bool finds(const search_text& wanted, std::string_view text, const console& con) {
    if (!wanted.can_match) return false;
    if (!wanted.ignoring_case) return text_holds(text, wanted.piece);
    return con.holds_ignoring_case(text, wanted.piece);
}

// At a terminal, what a confirmed removal did: which entry went, and which
// took its number.
void tell_removed(const context& ctx, const entry_file& fp, std::string_view removed,
                  int file_entry) {
    console& con = ctx.con;
    con.print("Removed ");
    con.print_entry(removed);
    if (fp.moved_from() == file_entry) {
        con.print(", the last entry.\n");
        return;
    }
    char digits[decimal_digits];
    con.print(". Entry ");
    con.print(decimal(fp.moved_from(), digits));
    con.print(", ");
    con.print_entry(entry_text(fp.moved_slot(), ctx.prof.slot_width));
    con.print(", is now number ");
    con.print(decimal(file_entry, digits));
    con.print(".\n");
}

}  // namespace

step delete_team(const context& ctx) {
    console& con = ctx.con;
    const int width = ctx.prof.slot_width;
    bool player_found = false;
    waiting_line waiting(ctx);
    entry_file fp(ctx.files, ctx.prof, waiting.wait(), ctx.journal);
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
    search_text wanted;
    if (read_search_text(ctx, wanted) == read_status::ended) return step::went_on;
    // One state of the file, read under the shared lock and let go before
    // the first question: nobody's answer holds up another program.
    std::vector<char> slots(static_cast<std::size_t>(capacity(ctx.prof)) *
                            static_cast<std::size_t>(width));
    std::int16_t num_of_entries = 0;
    const read_result read = fp.read_entries(num_of_entries, slots);
    if (read != read_result::done) return cannot_read(ctx, read, fp);
    if (num_of_entries == 0) return step::went_on;
    int file_entry = 0;
    while (file_entry < num_of_entries) {
        const char* lstring = slots.data() + static_cast<std::ptrdiff_t>(file_entry) * width;
        ++file_entry;
        std::string_view text = entry_text(lstring, width);
        if (!finds(wanted, text, con)) continue;
        const auto ask = [&con, text] {
            con.print("Is ");
            con.print_entry(text);
            con.print(" the team you're looking for?: ");
        };
        ask();
        const int answer = read_answer(ctx, ask);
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
        if (result == update_result::done && con.at_terminal()) {
            tell_removed(ctx, fp, entry_text(confirmed, width), file_entry);
        }
        if (result != update_result::refused && result != update_result::changed) {
            const step done = report_update(ctx, result, fp, "");
            tell_how_to_undo(ctx, fp, result);
            return done;
        }
    }
    // Also when another program changed or moved the confirmed entry before
    // it could be removed: it is no longer where the user saw it.
    con.print("Your entry wasn't found\n");
    wait_for_any_key(ctx);
    return step::went_on;
}

}  // namespace league
