// SPDX-License-Identifier: MIT
#include "commands/add_input.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "commands/format_rows.h"
#include "commands/record_reader.h"
#include "data/field_rules.h"
#include "data/slot_layout.h"

namespace league {

namespace {

// An empty why when stored fits a field.
std::string field_fault(const command& cmd, std::string_view stored) {
    if (stored.empty()) return "empty text";
    for (char c : stored) {
        auto b = static_cast<unsigned char>(c);
        if (field_can_store(b)) continue;
        switch (b) {
            case '\r': return "holds a carriage return, which a field cannot store";
            case '\n': return "holds a line feed, which a field cannot store";
            case '\b': return "holds a backspace, which a field cannot store";
            default: return "holds a NUL byte, which a field cannot store";
        }
    }
    const auto length = static_cast<std::size_t>(field_length(cmd.prof()));
    if (stored.size() > length) {
        return number_text(static_cast<long>(stored.size())) + cmd.length_unit() +
               ", longer than " + number_text(static_cast<long>(length));
    }
    return {};
}

// A text no longer than a field, in copies of fixed sizes that overlap: a
// call of memcpy costs more than the few bytes.
LEAGUE_ROW_INLINE void copy_short(char* to, const char* from, std::size_t n) {
    static_assert(max_slot_width <= 32);
    if (n >= 16) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
    }
}

// Every record that reader (record_reader's own, all) reads into c, checked,
// a bad one told by its line; the status when the input cannot be read at
// all. The slots are made ready.
template <class Reader>
std::optional<int> collect_from(Reader& each, const record_reader& all, command& cmd,
                                bad_texts& bad, collected& c) {
    const int most = capacity(cmd.prof());
    const auto width = static_cast<std::size_t>(cmd.width());
    const auto length = static_cast<std::size_t>(field_length(cmd.prof()));
    const bool converts = cmd.ctx().page != code_page::bytes;
    record r;
    // Sized to what was read, so that a few records clear a few slots and
    // not a full file's worth; slot at (at most most) takes the next one.
    const std::size_t most_slots = static_cast<std::size_t>(most) + 1;
    std::size_t room = 0;
    std::size_t at = 0;
    char* slots = nullptr;
    long* lines = nullptr;
    char* bad_ones = nullptr;
    long records = 0;
    for (;;) {
        const next_result got = each.next(r);
        if (got != next_result::record) {
            if (got == next_result::end) break;
            if (got == next_result::usage) return cmd.usage(all.usage_message());
            return cmd.fail(std::string("standard input: ") + std::strerror(errno));
        }
        if (at == room) {
            room = std::min(std::max<std::size_t>(2 * room, 64), most_slots);
            c.slots.resize(room * width);
            c.record_lines.resize(room);
            c.record_bad.resize(room);
            slots = c.slots.data();
            lines = c.record_lines.data();
            bad_ones = c.record_bad.data();
        }
        char* const slot = slots + at * width;
        // Past the last slot that a file can hold, each record goes into
        // the one after it, which is never written to the file.
        const bool kept = at != most_slots - 1;
        const bool counted = records < static_cast<long>(most_slots);
        if (counted) lines[at] = r.line;
        ++records;
        // The slot is all NULs yet (past the last it holds anything): the
        // text alone goes in. An empty text wraps round to a size beyond
        // the field.
        if (r.clean && (r.stored || !converts) && r.text.size() - 1 < length) {
            copy_short(slot, r.text.data(), r.text.size());
            if (kept) ++at;
            continue;
        }
        const std::string why =
            r.fault != nullptr ? r.fault : slot_fault(cmd, r.text, r.stored, slot, r.utf8);
        if (!why.empty()) {
            bad.add(line_label(r.line), why);
            if (counted) bad_ones[at] = 1;
        }
        if (kept) ++at;
    }
    c.records = records;
    c.texts = static_cast<int>(std::min<long>(records, most));
    return std::nullopt;
}

}  // namespace

std::string slot_fault(const command& cmd, std::string_view text, bool stored_bytes, char* slot,
                       bool utf8) {
    std::string why;
    std::string stored = stored_bytes ? std::string(text) : cmd.to_stored(text, why, utf8);
    if (why.empty()) why = field_fault(cmd, stored);
    if (!why.empty()) return why;
    // The NULs behind the text are the slot's own: it is no C string.
    std::fill_n(slot, cmd.width(), '\0');
    std::copy(stored.begin(), stored.end(), slot);
    return why;
}
std::string line_label(long line) {
    return "line " + number_text(line);
}

std::optional<input_choice> take_input_choice(const command& cmd, const command_args& args,
                                              bool from_input, int& status) {
    input_choice c;
    if (!from_input && (args.format != nullptr || args.header || args.column != nullptr)) {
        status = cmd.usage("--format, --header and --column are for 'add -'");
        return std::nullopt;
    }
    if (args.format != nullptr) {
        constexpr std::pair<const char*, record_format> names[] = {{"lines", record_format::lines},
                                                                   {"tsv", record_format::tsv},
                                                                   {"csv", record_format::csv},
                                                                   {"json", record_format::json}};
        const auto* f = std::find_if(std::begin(names), std::end(names), [&](const auto& n) {
            return std::string_view(args.format) == n.first;
        });
        if (f == std::end(names)) {
            status =
                cmd.usage("unknown format " + quoted(args.format) + " (lines, tsv, csv or json)");
            return std::nullopt;
        }
        c.format = f->second;
    }
    const bool columns = c.format == record_format::tsv || c.format == record_format::csv;
    if (!columns && (args.header || args.column != nullptr)) {
        status = cmd.usage("--header and --column are for --format=tsv and --format=csv");
        return std::nullopt;
    }
    const std::optional<char> delimiter =
        take_delimiter(cmd, args.delimiter, c.format == record_format::csv, status);
    if (!delimiter) return std::nullopt;
    c.settings.delimiter = *delimiter;
    if (args.input_encoding != nullptr) {
        if (!from_input) {
            status = cmd.usage("--input-encoding is for 'add -'");
            return std::nullopt;
        }
        if (!input_encoding_by_name(args.input_encoding, c.settings.encoding)) {
            status = cmd.usage("unknown input encoding " + quoted(args.input_encoding) + " (" +
                               input_encoding_names() + ")");
            return std::nullopt;
        }
    }
    c.column.header = args.header;
    if (args.column != nullptr) {
        const std::string_view column(args.column);
        if (!column.empty() && column.find_first_not_of("0123456789") == std::string_view::npos) {
            int n = 0;
            auto r = std::from_chars(column.data(), column.data() + column.size(), n);
            if (r.ec != std::errc() || n < 1) {
                status = cmd.usage("--column " + quoted(column) + ": columns count from 1");
                return std::nullopt;
            }
            c.column.number = n;
        } else if (column.empty()) {
            status = cmd.usage("--column needs a name or a number");
            return std::nullopt;
        } else {
            c.column.name = column;
        }
    }
    return c;
}
// Every record of standard input into c, each by a loop of its format's own.
std::optional<int> collect_records(command& cmd, const input_choice& choice, bad_texts& bad,
                                   collected& c) {
    record_reader reader(cmd.ctx().in_fd, choice.format, choice.column, choice.settings);
    return reader.with_reader([&](auto& each) { return collect_from(each, reader, cmd, bad, c); });
}

// Every text of the command line into c, checked, a bad one told by itself.
void collect_operands(command& cmd, const command_args& args, bad_texts& bad, collected& c) {
    const auto width = static_cast<std::size_t>(cmd.width());
    c.slots.resize(args.operands.size() * width);
    for (std::string_view text : args.operands) {
        char* slot = c.slots.data() + static_cast<std::size_t>(c.texts) * width;
        ++c.texts;
        const std::string why = slot_fault(cmd, text, false, slot);
        if (!why.empty()) bad.add(quoted(text), why);
    }
}
}  // namespace league
