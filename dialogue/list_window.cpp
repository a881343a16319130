// SPDX-License-Identifier: MIT
// List at a terminal: each text as the console shows it, the rows fitted to
// the window a screenful at a time.
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "dialogue/dialogue.h"
#include "dialogue/list_rows.h"

namespace league {

namespace {

// What List at a terminal fits to the window: the columns a row may take
// and the rows of a screenful, the last row left to the pause; 0 for no
// limit, also where the window tells no size.
struct window_limits {
    std::size_t columns = 0;
    std::size_t rows = 0;
};

window_limits limits_of(const terminal_window* window) {
    if (window == nullptr) return {};
    const window_size size = window->size();
    window_limits limits;
    if (size.columns > 0) limits.columns = static_cast<std::size_t>(size.columns);
    if (size.rows > 0) limits.rows = size.rows > 1 ? static_cast<std::size_t>(size.rows) - 1 : 1;
    return limits;
}

constexpr std::string_view more_prompt = "-- more: any key, q stops --";
constexpr std::string_view erase_line = "\r\x1b[K";

// Waits on the prompt, which it erases again; false when the user stops the
// list (q or Esc), or has gone.
bool more_wanted(const context& ctx) {
    console& con = ctx.con;
    con.print(more_prompt);
    const auto ask = [&con] {
        con.print("\n");
        con.print(more_prompt);
    };
    const auto again = [&con] { con.print(more_prompt); };
    // Alt does nothing here.
    int key = read_answer(ctx, ask, again);
    while (key == key_alt) key = read_answer(ctx, ask, again);
    con.print(erase_line);
    return key != key_end && key != key_esc && upper_case(key) != 'Q';
}

// The screen rows a line of width columns takes in a window of columns
// (0: no limit); one that ends on the last column does not wrap.
std::size_t rows_of(std::size_t width, std::size_t columns) {
    return columns == 0 || width <= columns ? 1 : (width + columns - 1) / columns;
}

// The screen rows that follow the listing's last row before the next key is
// read: the empty line (two after a full row), the count line, the menu and
// the line the key is read on. In a narrow window the menu wraps.
std::size_t lines_after_listing(const context& ctx, std::size_t entries, bool full_row,
                                std::size_t columns) {
    std::size_t lines = full_row ? 2 : 1;
    std::size_t digits = 1;
    for (std::size_t n = entries; n >= 10; n /= 10) ++digits;
    lines += rows_of(std::strlen("The number of entries is ") + digits, columns);
    const char* line = ctx.prof.menu_text;
    for (const char* c = line; *c != '\0'; ++c) {
        if (*c != '\n') continue;
        lines += rows_of(static_cast<std::size_t>(c - line), columns);
        line = c + 1;
    }
    return lines + rows_of(std::strlen(line), columns);
}

// Whether entries from first on all go on the row that first starts: at
// most per_line of them, and one alone or all within the window's columns.
bool on_last_row(const console& con, const list_layout& l, std::size_t first, std::size_t frame,
                 std::size_t columns) {
    const std::size_t left = l.entries - first;
    if (left > static_cast<std::size_t>(l.per_line)) return false;
    if (left == 1 || columns == 0) return true;
    std::size_t taken = 0;
    const text_length length_of(l.slot_width);
    for (std::size_t k = first; k < l.entries; ++k) {
        const char* slot = l.slots + k * l.slot_width;
        const std::string_view name(slot, length_of.of(slot));
        const std::size_t shown = con.shown_size(name);
        std::size_t digits = 1;
        for (std::size_t n = k + 1; n >= 10; n /= 10) ++digits;
        taken +=
            (digits > 2 ? digits : 2) + frame + (shown > l.field.width ? shown : l.field.width);
    }
    return taken <= columns;
}

// The screen rows of the row that entry i starts, and whether List pauses
// before it: the row, and on the last row all that follows it up to the
// next key, must not push a row of this screenful off unseen.
struct row_start {
    std::size_t rows;
    bool pause;
};

row_start starting_row(const context& ctx, const list_layout& l, std::size_t i, std::size_t frame,
                       std::size_t columns, const window_limits& limits, std::size_t screen_rows) {
    // Only an entry wider than the window takes more than one row of the
    // screen, and it stands alone.
    const std::size_t rows = limits.columns != 0 && columns > limits.columns
                                 ? (columns + limits.columns - 1) / limits.columns
                                 : 1;
    const std::size_t after =
        limits.rows != 0 && on_last_row(ctx.con, l, i, frame, limits.columns)
            ? lines_after_listing(ctx, l.entries,
                                  l.entries - i == static_cast<std::size_t>(l.per_line),
                                  limits.columns)
            : 0;
    const bool pause =
        limits.rows != 0 && screen_rows > 0 &&
        (screen_rows + rows > limits.rows || screen_rows + rows + after > limits.rows + 1);
    return {rows, pause};
}

// At to, the program's own text before an entry's: the line end when a row
// ends, the number and its blank, the field's start and the fill in front
// of a text aligned right. Its size.
std::size_t gap_before(char* to, bool line_end, const entry_number& number,
                       const list_format_parts& field, std::size_t fill) {
    std::size_t at = 0;
    to[at] = '\n';
    at += line_end ? 1 : 0;
    std::memcpy(to + at, number.digits(), entry_number::half);
    at += number.size();
    to[at++] = ' ';
    if (!field.before.empty()) {
        std::memcpy(to + at, field.before.data(), field.before.size());
        at += field.before.size();
    }
    if (fill > 0) {
        std::memset(to + at, ' ', fill);
        at += fill;
    }
    return at;
}

}  // namespace

// The slots are all read before List is called, so no pause holds up
// another program.
void list_shown(const context& ctx, const list_layout& l) {
    console& con = ctx.con;
    const terminal_window* const window = ctx.window;
    // Per entry the console gets two texts: the entry's, and the program's
    // own from the end of the last entry's text to the start of this one's:
    //     [the last one's fill][field end]["  "][line end][number][" "][field start][fill]
    // made in gap, which starts with as many blanks as the field is wide so
    // that the last one's fill is only where the text starts.
    const list_format_parts& field = l.field;
    const std::size_t field_width = field.width;
    const bool left = field.left;
    const std::size_t fixed_end = field_width + field.after.size() + 2;
    std::vector<char> gap(
        fixed_end + 1 + entry_number::half + 1 + field.before.size() + field_width, ' ');
    std::memcpy(gap.data() + field_width, field.after.data(), field.after.size());
    char* const g = gap.data();
    // "%2i ": two columns at the least.
    entry_number number(2);
    // An entry's columns besides its number and its text or field.
    const std::size_t frame = 1 + field.before.size() + field.after.size() + 2;

    window_limits limits = limits_of(window);
    std::size_t row_columns = 0;
    std::size_t screen_rows = 0;   // of this screenful
    std::size_t from = fixed_end;  // where the text starts: nothing of a last entry yet
    int on_row = 0;
    const text_length length_of(l.slot_width);
    const char* slot = l.slots;
    for (std::size_t i = 0; i < l.entries; ++i, slot += l.slot_width) {
        const std::string_view name(slot, length_of.of(slot));
        const std::size_t shown = con.shown_size(name);
        const std::size_t fill = field_width > shown ? field_width - shown : 0;

        number.next();
        const std::size_t columns = number.size() + frame + shown + fill;
        bool line_end = on_row == l.per_line || (on_row > 0 && limits.columns != 0 &&
                                                 row_columns + columns > limits.columns);
        if (on_row == 0 || line_end) {
            const row_start start = starting_row(ctx, l, i, frame, columns, limits, screen_rows);
            const std::size_t rows = start.rows;
            if (start.pause) {
                con.print({g + from, fixed_end - from});
                con.print("\n");
                if (!more_wanted(ctx)) {
                    con.print("\n");
                    return;
                }
                // The line has ended, and the last entry's tail is out.
                from = fixed_end;
                line_end = false;
                limits = limits_of(window);
                screen_rows = 0;
            }
            screen_rows += rows;
            row_columns = 0;
            on_row = 0;
        }
        const std::size_t at = gap_before(g + fixed_end, line_end, number, field, left ? 0 : fill);
        con.print_then_entry({g + from, fixed_end + at - from}, name);

        from = field_width - (left ? fill : 0);
        row_columns += columns;
        ++on_row;
    }
    std::size_t at = fixed_end;
    g[at] = '\n';
    at += on_row == l.per_line ? 1 : 0;
    g[at++] = '\n';
    g[at++] = '\n';
    con.print({g + from, at - from});
}

}  // namespace league
