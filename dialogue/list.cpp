// SPDX-License-Identifier: MIT
// List: every entry, numbered, in the profile's columns; through a pipe as
// rows of bytes made here, at a terminal as the console shows each text,
// fitted to the window a screenful at a time.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "dialogue/loop_commands.h"

namespace league {

namespace {

// Entry numbers counted up in decimal in place, blanks in front and one
// after, so that List divides nothing per entry. digits() ends at the middle
// of the buffer: eight bytes read from its start cover the number and its
// blank and never run past the buffer.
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
    char text_[2 * half] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::size_t digits_ = 0;
    std::size_t size_ = 2;
};

// What List knows of its layout: each entry is "%2i ", then its text in the
// field, then two blanks; a line ends after every per_line entries.
struct list_layout {
    const char* slots;
    std::size_t entries;
    std::size_t slot_width;
    int per_line;
    const list_format_spec& field;
};

// Bytes that List may read past the last slot: a copy of the widest.
constexpr std::size_t slot_slack = max_slot_width;

// Through a pipe a byte is a column, so the rows are made here, a batch at a
// time, from copies of fixed sizes that may run past what they mean: what a
// copy writes beyond its part is overwritten by the next. The slots have
// slot_slack readable bytes past the last one. A loop for each side the
// field is filled on, so that it is not asked per entry.
template <bool left>
void list_bytes(console& con, const list_layout& l) {
    // In locals: a row's bytes could alias anything kept in memory.
    const std::string_view before = l.field.before;
    const std::size_t field_width = l.field.width;
    const std::size_t slot_width = l.slot_width;
    const int per_line = l.per_line;
    // After the text: the field's fill, its end and the two blanks. A left
    // field's entry takes it from where its text leaves the field.
    constexpr std::size_t run = 32;  // bytes copied of it, when it has no more
    const std::size_t tail_size = field_width + l.field.after.size() + 2;
    std::vector<char> tail_bytes(tail_size + run, ' ');
    std::memcpy(tail_bytes.data() + field_width, l.field.after.data(), l.field.after.size());
    const char* const tail = tail_bytes.data();

    // Below the size from which the C library copies with a string move.
    constexpr std::size_t batch = 1024;
    const std::size_t row_room =
        entry_number::half + before.size() + field_width + max_slot_width + tail_size + run + 1;
    auto rows = std::make_unique_for_overwrite<char[]>(batch + row_room);
    char* const first = rows.get();
    const char* const flush_at = first + batch;
    char* out = first;

    entry_number number;
    int left_on_line = per_line;
    const char* const end = l.slots + l.entries * slot_width;
    for (const char* slot = l.slots; slot != end; slot += slot_width) {
        if (out >= flush_at) {
            con.print({first, static_cast<std::size_t>(out - first)});
            out = first;
        }
        number.next();
        const std::size_t digits = number.size();  // before a store that could change it
        std::memcpy(out, number.digits(), entry_number::half);
        out += digits + 1;
        if (!before.empty()) {
            std::memcpy(out, before.data(), before.size());
            out += before.size();
        }
        const std::size_t length = entry_text(slot, static_cast<int>(slot_width)).size();
        const std::size_t fill = field_width > length ? field_width - length : 0;
        if (!left && fill > 0) {
            std::memset(out, ' ', fill);
            out += fill;
        }
        std::memcpy(out, slot, max_slot_width);
        out += length;
        const std::size_t from = field_width - (left ? fill : 0);
        const std::size_t part = tail_size - from;
        if (part <= run) {
            std::memcpy(out, tail + from, run);
        } else {
            std::memcpy(out, tail + from, part);
        }
        out += part;
        if (--left_on_line == 0) {
            *out++ = '\n';
            left_on_line = per_line;
        }
    }
    *out++ = '\n';
    *out++ = '\n';
    con.print({first, static_cast<std::size_t>(out - first)});
}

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
bool more_wanted(console& con) {
    con.print(more_prompt);
    const int key = con.read_key();
    con.print(erase_line);
    return key != key_end && key != key_esc && upper_case(key) != 'Q';
}

// At a terminal the console shows each text, and tells its columns. With a
// window, a row ends early rather than wrap, and List waits after each
// screenful; the slots are all read by then, so no pause holds up another
// program.
void list_shown(console& con, const list_layout& l, const terminal_window* window) {
    // Per entry the console gets two texts: the entry's, and the program's
    // own from the end of the last entry's text to the start of this one's:
    //     [the last one's fill][field end]["  "][line end][number][" "][field start][fill]
    // made in gap, which starts with as many blanks as the field is wide so
    // that the last one's fill is only where the text starts.
    const list_format_spec& field = l.field;
    const std::size_t field_width = field.width;
    const bool left = field.left;
    const std::size_t fixed_end = field_width + field.after.size() + 2;
    std::vector<char> gap(
        fixed_end + 1 + entry_number::half + 1 + field.before.size() + field_width, ' ');
    std::memcpy(gap.data() + field_width, field.after.data(), field.after.size());
    char* const g = gap.data();
    entry_number number;
    // An entry's columns besides its number and its text or field.
    const std::size_t frame = 1 + field.before.size() + field.after.size() + 2;

    window_limits limits = limits_of(window);
    std::size_t row_columns = 0;
    std::size_t screen_rows = 0;   // of this screenful
    std::size_t from = fixed_end;  // where the text starts: nothing of a last entry yet
    int on_row = 0;
    const char* slot = l.slots;
    for (std::size_t i = 0; i < l.entries; ++i, slot += l.slot_width) {
        std::string_view name = entry_text(slot, static_cast<int>(l.slot_width));
        const std::size_t shown = con.shown_size(name);
        const std::size_t fill = field_width > shown ? field_width - shown : 0;

        number.next();
        const std::size_t columns = number.size() + frame + shown + fill;
        bool line_end = on_row == l.per_line || (on_row > 0 && limits.columns != 0 &&
                                                 row_columns + columns > limits.columns);
        if (on_row == 0 || line_end) {
            // Only an entry wider than the window takes more than one row of
            // the screen, and it stands alone.
            const std::size_t rows = limits.columns != 0 && columns > limits.columns
                                         ? (columns + limits.columns - 1) / limits.columns
                                         : 1;
            if (limits.rows != 0 && screen_rows > 0 && screen_rows + rows > limits.rows) {
                con.print({g + from, fixed_end - from});
                con.print("\n");
                if (!more_wanted(con)) {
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

}  // namespace

void list(const context& ctx, entry_file& fp, std::int16_t num_of_entries) {
    const profile& prof = ctx.prof;
    console& con = ctx.con;
    if (num_of_entries <= 0) {
        con.print("\n\n");
        return;
    }
    // All live slots in one read, which fills them all; a file shorter than
    // its count lists the missing entries as empty. Past them, blanks to
    // read for fixed-size copies.
    const auto n = static_cast<std::size_t>(num_of_entries);
    const auto width = static_cast<std::size_t>(prof.slot_width);
    auto slots = std::make_unique_for_overwrite<char[]>(n * width + slot_slack);
    std::memset(slots.get() + n * width, ' ', slot_slack);
    fp.read_slots(1, num_of_entries, slots.get());

    const list_layout layout{slots.get(), n, width, prof.per_line, prof.list_format};
    if (con.prints_bytes()) {
        if (layout.field.left) {
            list_bytes<true>(con, layout);
        } else {
            list_bytes<false>(con, layout);
        }
    } else {
        list_shown(con, layout, ctx.window);
    }
}

}  // namespace league
