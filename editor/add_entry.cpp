// SPDX-License-Identifier: MIT
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"

namespace league {

namespace {

// The program's own text between two listed entries, built in place.
class gap_text {
public:
    explicit gap_text(std::size_t capacity) : bytes_(capacity) {}
    void put(std::string_view text) {
        if (text.empty()) return;
        std::memcpy(bytes_.data() + size_, text.data(), text.size());
        size_ += text.size();
    }
    void blanks(std::size_t n) {
        std::memset(bytes_.data() + size_, ' ', n);
        size_ += n;
    }
    // value right-aligned in the conversion's width, with its texts.
    void number(const conversion& c, int value) {
        char digits[decimal_digits];
        std::string_view text = decimal(value, digits);
        put(c.before);
        if (c.width > text.size()) blanks(c.width - text.size());
        put(text);
        put(c.after);
    }
    std::string_view take() {
        std::string_view text(bytes_.data(), size_);
        size_ = 0;
        return text;
    }

private:
    std::vector<char> bytes_;
    std::size_t size_ = 0;
};

void list(const context& ctx, entry_file& fp, std::int16_t num_of_entries) {
    const profile& prof = ctx.prof;
    const int width = prof.slot_width;
    // All live slots in one read; a file shorter than its count lists the
    // missing entries as empty.
    std::vector<char> slots(static_cast<std::size_t>(num_of_entries) *
                            static_cast<std::size_t>(width));
    fp.read_slots(1, num_of_entries, slots.data());
    // The formats are taken apart once, and the program's own text between
    // two entries goes out in one piece: per entry the console gets two
    // texts, the entry's and the program's.
    const conversion number = parse_conversion("%2i ");
    const conversion field = parse_conversion(prof.list_format);
    gap_text gap(number.before.size() + number.width + decimal_digits + number.after.size() +
                 field.before.size() + field.width + field.after.size() + 4);
    for (int count = 1; count <= num_of_entries; ++count) {
        std::string_view name =
            entry_text(slots.data() + static_cast<std::ptrdiff_t>(count - 1) * width, width);
        const std::size_t shown = ctx.con.shown_size(name);
        std::size_t fill = field.width > shown ? field.width - shown : 0;
        gap.number(number, count);
        gap.put(field.before);
        if (!field.left) gap.blanks(fill);
        ctx.con.print(gap.take());
        ctx.con.print_entry(name);
        if (field.left) gap.blanks(fill);
        gap.put(field.after);
        gap.put("  ");
        if (count % prof.per_line == 0) gap.put("\n");
    }
    gap.put("\n\n");
    ctx.con.print(gap.take());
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
    report_update(ctx, fp.replace(num_to_edit, old, name), refuse_edit_message,
                  changed_edit_message);
}

}  // namespace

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
        // Never part of a character in the file: what does not fit, or is
        // no character to keep, is refused and the field goes on.
        if (key.size() > room - i || !con.storable_key(key)) {
            con.print("\a");
            continue;
        }
        std::memcpy(name + i, key.data(), key.size());
        i += key.size();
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
