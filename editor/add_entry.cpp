// SPDX-License-Identifier: MIT
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"

namespace league {

namespace {

// Entry numbers counted up in decimal in place, blanks in front, so that
// List divides nothing per entry. digits() ends at the middle of the
// buffer: eight bytes read from its start cover the number and never run
// past the buffer.
class entry_number {
public:
    void next() {
        char* d = text_ + half - 1;
        while (*d == '9') *d-- = '0';
        if (*d == ' ') {
            *d = '1';
            ++digits_;
            size_ = digits_ > 2 ? digits_ : 2;
        } else {
            ++*d;
        }
    }
    // Right-aligned in two columns at least.
    std::size_t size() const { return size_; }
    const char* digits() const { return text_ + half - size_; }
    static constexpr std::size_t half = 8;  // more digits than any 16-bit count has

private:
    char text_[2 * half] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::size_t digits_ = 0;
    std::size_t size_ = 2;
};

void list(const context& ctx, entry_file& fp, std::int16_t num_of_entries) {
    const profile& prof = ctx.prof;
    console& con = ctx.con;
    if (num_of_entries <= 0) {
        con.print("\n\n");
        return;
    }
    const int slot_width = prof.slot_width;
    const int per_line = prof.per_line;
    // All live slots in one read, which fills them all; a file shorter than
    // its count lists the missing entries as empty.
    const auto n = static_cast<std::size_t>(num_of_entries);
    auto slots = std::make_unique_for_overwrite<char[]>(n * static_cast<std::size_t>(slot_width));
    fp.read_slots(1, num_of_entries, slots.get());

    // Each entry is "%2i ", then its text in the field, then two blanks. Per
    // entry the console gets two texts: the entry's, and the program's own
    // from the end of the last entry's text to the start of this one's:
    //     [the last one's fill][field end]["  "][line end][number][" "][field start][fill]
    // made in gap, which starts with as many blanks as the field is wide so
    // that the last one's fill is only where the text starts.
    const conversion field = parse_conversion(prof.list_format);
    const std::size_t field_width = field.width;
    const bool left = field.left;
    const std::size_t fixed_end = field_width + field.after.size() + 2;
    std::vector<char> gap(
        fixed_end + 1 + entry_number::half + 1 + field.before.size() + field_width, ' ');
    std::memcpy(gap.data() + field_width, field.after.data(), field.after.size());
    char* const g = gap.data();
    entry_number number;

    std::size_t from = fixed_end;  // where the text starts: nothing of a last entry yet
    bool line_end = false;
    int left_on_line = per_line;  // entries still to come on this line
    const char* const last_slot = slots.get() + (n - 1) * static_cast<std::size_t>(slot_width);
    for (const char* slot = slots.get(); slot <= last_slot; slot += slot_width) {
        std::string_view name = entry_text(slot, slot_width);
        const std::size_t shown = con.shown_size(name);
        const std::size_t fill = field_width > shown ? field_width - shown : 0;

        number.next();
        std::size_t at = fixed_end;
        g[at] = '\n';
        at += line_end ? 1 : 0;
        std::memcpy(g + at, number.digits(), entry_number::half);
        at += number.size();
        g[at++] = ' ';
        if (!field.before.empty()) {
            std::memcpy(g + at, field.before.data(), field.before.size());
            at += field.before.size();
        }
        if (!left && fill > 0) {
            std::memset(g + at, ' ', fill);
            at += fill;
        }
        con.print_then_entry({g + from, at - from}, name);

        from = field_width - (left ? fill : 0);
        if (--left_on_line == 0) left_on_line = per_line;
        line_end = left_on_line == per_line;
    }
    std::size_t at = fixed_end;
    g[at] = '\n';
    at += line_end ? 1 : 0;
    g[at++] = '\n';
    g[at++] = '\n';
    con.print({g + from, at - from});
}

constexpr const char* full_message = "Cannot add an entry, the data file is full\n";
constexpr const char* refuse_edit_message =
    "Cannot edit an uninitilized entry, must add it first\n";
constexpr const char* changed_edit_message =
    "The entry was changed meanwhile and was not replaced\n";

void add(const context& ctx, entry_file& fp, std::int16_t num_of_entries) {
    ctx.con.print("This is the Add an entry function\n");
    if (num_of_entries >= capacity(ctx.prof)) {
        ctx.con.print(full_message);
        return;
    }
    ctx.con.print("Input the league team name \n");
    char name[max_slot_width];
    if (!field_entry(ctx, name)) return;
    if (!output_holds(ctx.con)) return;
    // Another program may have filled the file while the user typed.
    report_update(ctx, fp.append(name), full_message);
}

void edit(const context& ctx, entry_file& fp, std::int16_t num_of_entries) {
    console& con = ctx.con;
    con.print("Enter the number of the entry to change, 0 to quit\n");
    std::int16_t num_to_edit = 0;
    // A line without a number means 0, never a number from an earlier Edit.
    if (con.read_number(num_to_edit) == read_status::ended) return;
    con.print("\n");
    con.discard_input();
    if (num_to_edit > num_of_entries) {
        con.print(refuse_edit_message);
        return;
    }
    if (num_to_edit <= 0) {
        con.print("Exiting\n");
        return;
    }
    // What the user chose to replace: another program may change or move it
    // while the user types.
    char old[max_slot_width];
    fp.read_slots(num_to_edit, 1, old);
    con.print(ctx.prof.edit_prompt);
    char name[max_slot_width];
    if (!field_entry(ctx, name)) return;
    if (!output_holds(ctx.con)) return;
    report_update(ctx, fp.replace(num_to_edit, old, name), refuse_edit_message,
                  changed_edit_message);
}

}  // namespace

bool output_holds(console& con) {
    con.flush();
    return !con.stopped();
}

bool report_update(const context& ctx, update_result result, const char* refusal,
                   const char* changed) {
    switch (result) {
        case update_result::done: return true;
        case update_result::refused: ctx.con.print(refusal); break;
        case update_result::changed: ctx.con.print(changed); break;
        case update_result::failed: ctx.con.print("Cannot write data file.\n"); break;
        case update_result::torn:
            ctx.con.print("Cannot write data file.\n");
            ctx.con.stop(std::string(ctx.prof.data_file) + " may hold a half-written entry");
            break;
        // The command loop finds it at once and says so.
        case update_result::lost: break;
    }
    return false;
}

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
        con.discard_input();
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

int add_entry(const context& ctx) {
    console& con = ctx.con;
    entry_file fp(ctx.files, ctx.prof);
    if (!fp.open_for_update()) {
        con.print("Cannot open data file.\n");
        return -1;
    }
    bool exit = false;
    while (!exit) {
        // Renamed over or removed and made again by another program: the data
        // file is the one at the name.
        if (!fp.follow_name(false)) {
            con.print("Cannot open data file.\n");
            return -1;
        }
        std::int16_t num_of_entries = fp.read_count();
        // No count these programs write is negative or beyond capacity.
        if (num_of_entries < 0 || num_of_entries > capacity(ctx.prof)) {
            con.print("The data file is damaged.\n");
            return -1;
        }
        print(con, "The number of entries is %i\n", num_of_entries);
        con.print(ctx.prof.menu_text);
        int choice = con.read_key();
        if (choice == key_end) break;
        con.print("\n");
        con.discard_input();
        switch (upper_case(choice)) {
            case key_esc:
            case 'X': exit = true; break;
            case 'A': add(ctx, fp, num_of_entries); break;
            case 'E': edit(ctx, fp, num_of_entries); break;
            case 'L': list(ctx, fp, num_of_entries); break;
            case 'D': delete_team(ctx); break;
            default: break;
        }
        if (con.ended()) break;
    }
    fp.close();
    return 0;
}

}  // namespace league
