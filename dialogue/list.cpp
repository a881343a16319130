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
    // Not cleared (new char[], as older libc++ has no
    // make_unique_for_overwrite): every byte is written before it is read.
    std::unique_ptr<char[]> rows(new char[batch + row_room]);
    char* const first = rows.get();
    const char* const flush_at = first + batch;
    char* out = first;

    // "%2i ": two columns at the least.
    entry_number number(2);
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
        if (layout.field.left) {
            list_bytes<true>(con, layout);
        } else {
            list_bytes<false>(con, layout);
        }
    } else {
        list_shown(ctx, layout);
    }
    return step::went_on;
}

}  // namespace league
