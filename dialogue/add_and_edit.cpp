// SPDX-License-Identifier: MIT
// Add and Edit: a new entry after the last, or entry n typed anew, each
// through field entry and one combined update.
#include <cstdint>
#include <string>

#include "data/slot_layout.h"
#include "dialogue/loop_commands.h"

namespace league {

namespace {

constexpr const char* full_message = "Cannot add an entry, the data file is full\n";
constexpr const char* refuse_edit_message =
    "Cannot edit an uninitilized entry, must add it first\n";
constexpr const char* changed_edit_message =
    "The entry was changed meanwhile and was not replaced\n";

// At a terminal a number is what a person means by it: decimal digits, with
// blanks around them; 010 is ten. Anything else leaves value as it is.
read_status read_decimal(console& con, std::int16_t& value) {
    std::string line;
    const read_status got = con.read_line(line);
    if (got != read_status::ok) return got;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return read_status::no_number;
    const std::size_t end = line.find_last_not_of(" \t") + 1;
    long number = 0;
    for (std::size_t k = first; k < end; ++k) {
        if (line[k] < '0' || line[k] > '9') return read_status::no_number;
        if (number <= 32767) number = number * 10 + (line[k] - '0');
    }
    value = static_cast<std::int16_t>(number > 32767 ? 32767 : number);
    return read_status::ok;
}

}  // namespace

step add(const context& ctx, entry_file& fp, std::int16_t num_of_entries) {
    ctx.con.print("This is the Add an entry function\n");
    if (num_of_entries >= capacity(ctx.prof)) {
        ctx.con.print(full_message);
        return step::went_on;
    }
    ctx.con.print("Input the league team name \n");
    char name[max_slot_width];
    if (!field_entry(ctx, name)) return step::went_on;
    if (!output_holds(ctx.con)) return step::went_on;
    // Another program may have filled the file while the user typed.
    return report_update(ctx, fp.append(name), fp, full_message);
}

step edit(const context& ctx, entry_file& fp, std::int16_t num_of_entries) {
    console& con = ctx.con;
    con.print("Enter the number of the entry to change, 0 to quit\n");
    std::int16_t num_to_edit = 0;
    // A line without a number means 0, never a number from an earlier Edit.
    const read_status got =
        con.at_terminal() ? read_decimal(con, num_to_edit) : con.read_number(num_to_edit);
    if (got == read_status::ended) return step::went_on;
    con.print("\n");
    if (num_to_edit > num_of_entries) {
        con.print(refuse_edit_message);
        return step::went_on;
    }
    if (num_to_edit <= 0) {
        con.print("Exiting\n");
        return step::went_on;
    }
    // What the user chose to replace, read whole under the shared lock:
    // another program may change or move it while the user types.
    char old[max_slot_width];
    std::int16_t now = 0;
    const read_result read = fp.read_entry(num_to_edit, now, old);
    if (read != read_result::done) return cannot_read(ctx, read, fp);
    // Removed by another program since the count was shown.
    if (num_to_edit > now) {
        con.print(refuse_edit_message);
        return step::went_on;
    }
    if (ctx.window != nullptr) {
        // So that the user sees which entry the number named, as List would
        // show it, before typing over it.
        con.print("Now: ");
        con.print_entry(entry_text(old, ctx.prof.slot_width));
        con.print("\n");
    }
    con.print(ctx.prof.edit_prompt);
    char name[max_slot_width];
    if (!field_entry(ctx, name)) return step::went_on;
    if (!output_holds(ctx.con)) return step::went_on;
    const update_result result = fp.replace(num_to_edit, old, name);
    const step done = report_update(ctx, result, fp, refuse_edit_message, changed_edit_message);
    tell_how_to_undo(ctx, fp, result);
    return done;
}

}  // namespace league
