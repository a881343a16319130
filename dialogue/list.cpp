// SPDX-License-Identifier: MIT
// List: every entry, numbered, in the profile's columns; through a pipe as
// rows of bytes made here, at a terminal (list_window.cpp) as the console
// shows each text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "dialogue/list_rows.h"
#include "dialogue/loop_commands.h"

namespace league {

namespace {

// Bytes that List may read past the last slot: a copy of the widest.
constexpr std::size_t slot_slack = max_slot_width;

// Through a pipe a byte is a column, so the rows are made here, a batch at a
// time, from copies of fixed sizes that may run past what they mean: what a
// copy writes beyond its part is overwritten by the next. The slots have
// slot_slack readable bytes past the last one. A loop for each side the
// field is filled on, so that it is not asked per entry.
// known_width: the slot width when the compiler knows it, else 0.
template <bool left, int known_width>
void list_bytes(console& con, const list_layout& l) {
    // In locals: a row's bytes could alias anything kept in memory.
    const std::string_view before = l.field.before;
    const std::size_t field_width = l.field.width;
    const std::size_t slot_width =
        known_width > 0 ? static_cast<std::size_t>(known_width) : l.slot_width;
    const int per_line = l.per_line;
    // After the text: the field's fill, its end and the two blanks. A left
    // field's entry takes it from where its text leaves the field.
    constexpr std::size_t run = 32;  // bytes copied of it, when it has no more
    const std::size_t tail_size = field_width + l.field.after.size() + 2;
    std::vector<char> tail_bytes(tail_size + run, ' ');
    std::memcpy(tail_bytes.data() + field_width, l.field.after.data(), l.field.after.size());
    const char* const tail = tail_bytes.data();

    // Written where the console holds its output, a batch's room at a time.
    constexpr std::size_t batch = 16384;
    const std::size_t row_room =
        entry_number::half + before.size() + field_width + max_slot_width + tail_size + run + 1;
    char* out = con.room(batch + row_room);
    const char* flush_at = out + batch;

    // "%2i ": two columns at the least.
    entry_number number(2);
    int left_on_line = per_line;
    const char* const end = l.slots + l.entries * slot_width;
    for (const char* slot = l.slots; slot != end; slot += slot_width) {
        if (out >= flush_at) {
            con.took(out);
            out = con.room(batch + row_room);
            flush_at = out + batch;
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
    con.took(out);
}

}  // namespace

step list(const context& ctx, entry_file& fp) {
    const profile& prof = ctx.prof;
    console& con = ctx.con;
    // All live slots in one read under the shared lock, with the count read
    // again: one state of the file, let go before any pause. Past them,
    // blanks to read for fixed-size copies.
    const auto width = static_cast<std::size_t>(prof.slot_width);
    const std::size_t room = static_cast<std::size_t>(capacity(prof)) * width;
    // Not cleared (new char[], as older libc++ has no
    // make_unique_for_overwrite): the read fills what the count covers.
    std::unique_ptr<char[]> slots(new char[room + slot_slack]);
    std::int16_t num_of_entries = 0;
    const read_result read = fp.read_entries(num_of_entries, {slots.get(), room});
    if (read != read_result::done) return cannot_read(ctx, read, fp);
    if (num_of_entries <= 0) {
        con.print("\n\n");
        return step::went_on;
    }
    const auto n = static_cast<std::size_t>(num_of_entries);
    std::memset(slots.get() + n * width, ' ', slot_slack);

    const list_layout layout{slots.get(), n, width, prof.per_line, prof.list_format};
    if (con.prints_bytes()) {
        // The two programs' widths, 6 and 20, each with a loop of its own.
        const bool left = layout.field.left;
        if (width == 6) {
            left ? list_bytes<true, 6>(con, layout) : list_bytes<false, 6>(con, layout);
        } else if (width == 20) {
            left ? list_bytes<true, 20>(con, layout) : list_bytes<false, 20>(con, layout);
        } else {
            left ? list_bytes<true, 0>(con, layout) : list_bytes<false, 0>(con, layout);
        }
    } else {
        list_shown(ctx, layout);
    }
    return step::went_on;
}

}  // namespace league
