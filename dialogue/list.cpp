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

#include "data/slot_layout.h"
#include "dialogue/list_rows.h"
#include "dialogue/loop_commands.h"

namespace league {

namespace {

// Bytes that List may read past the last slot: a slot's search for its NUL
// reads as many from where it starts.
constexpr std::size_t slot_slack = widest_scanned_slot;
static_assert(max_slot_width < widest_scanned_slot);

// Where the console holds its output, a batch's room at a time: room for
// a row behind each batch.
class row_batches {
public:
    row_batches(console& con, std::size_t row_room)
        : con_(con), room_(batch + row_room), out_(con.room(room_)), flush_at_(out_ + batch) {}

    // Where the next row goes.
    char* next(char* out) {
        if (out < flush_at_) return out;
        con_.took(out);
        out = con_.room(room_);
        flush_at_ = out + batch;
        return out;
    }
    char* start() const { return out_; }
    // The listing's end, after the last row.
    void end(char* out) {
        *out++ = '\n';
        *out++ = '\n';
        con_.took(out);
    }

private:
    static constexpr std::size_t batch = 16384;
    console& con_;
    std::size_t room_;
    char* out_;
    const char* flush_at_;
};

// Through a pipe a byte is a column, so the rows are made here from copies
// of fixed sizes that may run past what they mean: what a copy writes
// beyond its part is overwritten by the next. The slots have slot_slack
// readable bytes past the last one. A loop for each side the field is
// filled on, so that it is not asked per entry.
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

    row_batches rows(con, entry_number::half + before.size() + field_width + max_slot_width +
                              tail_size + run + 1);
    char* out = rows.start();
    // "%2i ": two columns at the least.
    entry_number number(2);
    const text_length text(slot_width);
    int left_on_line = per_line;
    const char* const end = l.slots + l.entries * slot_width;
    for (const char* slot = l.slots; slot != end; slot += slot_width) {
        out = rows.next(out);
        number.next();
        const std::size_t digits = number.size();  // before a store that could change it
        std::memcpy(out, number.digits(), entry_number::half);
        out += digits + 1;
        if (!before.empty()) {
            std::memcpy(out, before.data(), before.size());
            out += before.size();
        }
        const std::size_t length = text.of(slot);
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
    rows.end(out);
}

// The two programs' layouts, "%s" and "%-20s": nothing of the program's own
// but the blanks, which a left field at least as wide as the slot fills to
// the same column after any text. The slot width known to the compiler;
// filled: such a field, else none.
constexpr std::size_t plain_run = 32;  // blanks copied after a text
template <int slot_width, bool filled>
void list_plain(console& con, const list_layout& l) {
    const std::size_t field_width = l.field.width;
    const int per_line = l.per_line;
    // A text's bytes copied at once, its slot's and what may follow them.
    constexpr std::size_t text_run = slot_width <= 8 ? 8 : max_slot_width;
    constexpr char blanks[plain_run + 1] = "                                ";
    row_batches rows(con, entry_number::half + max_slot_width + plain_run + 1);
    char* out = rows.start();
    entry_number number(2);
    const text_length text(slot_width);
    int left_on_line = per_line;
    const char* const end = l.slots + l.entries * slot_width;
    for (const char* slot = l.slots; slot != end; slot += slot_width) {
        out = rows.next(out);
        number.next();
        const std::size_t digits = number.size();  // before a store that could change it
        std::memcpy(out, number.digits(), entry_number::half);
        out += digits + 1;
        const std::size_t length = text.of(slot);
        std::memcpy(out, slot, text_run);
        if constexpr (filled) {
            std::memcpy(out + length, blanks, plain_run);
            out += field_width + 2;
        } else {
            std::memcpy(out + length, blanks, 2);
            out += length + 2;
        }
        if (--left_on_line == 0) {
            *out++ = '\n';
            left_on_line = per_line;
        }
    }
    rows.end(out);
}

// The loop for this layout: the two programs' own, or one for any.
void list_bytes_for(console& con, const list_layout& l) {
    const list_format_parts& field = l.field;
    const bool plain = field.before.empty() && field.after.empty();
    const bool none = field.width == 0;
    const bool filled = field.left && field.width >= l.slot_width && field.width + 2 <= plain_run;
    if (plain && none && l.slot_width == 6) {
        list_plain<6, false>(con, l);
    } else if (plain && filled && l.slot_width == 20) {
        list_plain<20, true>(con, l);
    } else if (field.left) {
        list_bytes<true>(con, l);
    } else {
        list_bytes<false>(con, l);
    }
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
        list_bytes_for(con, layout);
    } else {
        list_shown(ctx, layout);
    }
    return step::went_on;
}

}  // namespace league
