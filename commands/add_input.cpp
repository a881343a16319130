// SPDX-License-Identifier: MIT
#include "commands/add_input.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "commands/format_rows.h"
#include "commands/record_reader.h"
#include "data/field_rules.h"
#include "data/slot_layout.h"
#include "data/text_encoding.h"
#include "terminal/as_typed.h"
#include "terminal/locale.h"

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
// call of memcpy costs more than the few bytes. Returns the high bits of
// the bytes copied, 0 for ASCII alone.
LEAGUE_ROW_INLINE std::uint64_t copy_short(char* to, const char* from, std::size_t n) {
    static_assert(max_slot_width <= 32);
    auto copy = [&](auto unit, std::size_t at) {
        std::memcpy(&unit, from + at, sizeof unit);
        std::memcpy(to + at, &unit, sizeof unit);
        return static_cast<std::uint64_t>(unit);
    };
    std::uint64_t bytes = 0;
    if (n >= 16) {
        bytes = copy(std::uint64_t{}, 0) | copy(std::uint64_t{}, 8) |
                copy(std::uint64_t{}, n - 16) | copy(std::uint64_t{}, n - 8);
    } else if (n >= 8) {
        bytes = copy(std::uint64_t{}, 0) | copy(std::uint64_t{}, n - 8);
    } else if (n >= 4) {
        bytes = copy(std::uint32_t{}, 0) | copy(std::uint32_t{}, n - 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) bytes |= static_cast<unsigned char>(to[i] = from[i]);
    }
    return bytes & rows::highs;
}

// A quick record's text into the next slot, when it fits a field: it is
// clean, and stored bytes or bytes in a code page of bytes.
struct slot_filler {
    char* slot;
    std::size_t width;
    std::size_t length;
    std::uint64_t high;
    LEAGUE_ROW_INLINE bool operator()(std::string_view text) {
        if (text.size() > length) return false;
        std::memset(slot, 0, static_cast<std::size_t>(max_slot_width));
        high |= copy_short(slot, text.data(), text.size());
        slot += width;
        return true;
    }
};

template <class Reader>
concept runs_quick = requires(Reader& each, slot_filler& fill) {
    each.quick_run(0L, fill);
};

// The common records straight into their slots, from slot at up to the
// spare one: how many. None while a text needs converting from a code page.
template <class Reader>
LEAGUE_ROW_INLINE std::size_t quick_into_slots(Reader& each, collected& c, std::size_t at,
                                               std::size_t spare, bool converts,
                                               slot_filler& fill) {
    if (!each.stored() && converts) return 0;
    const long line = each.line();
    const auto n = static_cast<std::size_t>(each.quick_run(static_cast<long>(spare - at), fill));
    if (n != 0) c.quick_runs.push_back({at, n, line, each.copy() || each.stored()});
    return n;
}

// Why the records of standard input end before their end, told: a usage
// error, or a read that failed.
int input_stop(command& cmd, const record_reader& all, next_result got) {
    if (got == next_result::usage) {
        cmd.fail(all.usage_message());
        tell_separated_by(cmd, all.seems_separated_by());
        cmd.ctx().errors.hint_at_help();
        return usage_status;
    }
    return cmd.fail(std::string("standard input: ") + std::strerror(errno));
}

// Whether every record is a row of list's text output: the entry number
// from 1 in order, right-aligned to the highest, one blank, the text.
class text_rows {
public:
    explicit text_rows(bool watch) : rows_(watch) {}
    // Most inputs are no such rows from their first record on.
    bool watching() const { return rows_; }
    void see(std::string_view text, long n) {
        const std::size_t digits_at = text.find_first_not_of(' ');
        const std::string number = number_text(n);
        rows_ = digits_at != std::string_view::npos &&
                text.substr(digits_at).starts_with(number + ' ') &&
                (width_ == 0 || width_ == digits_at + number.size());
        width_ = digits_at + number.size();
    }
    bool all(long records) const {
        return rows_ && records >= 2 && width_ == number_text(records).size();
    }

private:
    bool rows_;
    std::size_t width_ = 0;
};

// Every record that reader (record_reader's own, all) reads into c, checked,
// a bad one told by its line; the status when the input cannot be read at
// all. The slots are made ready.
template <class Reader>
std::optional<int> collect_from(Reader& each, const record_reader& all, command& cmd,
                                bad_texts& bad, collected& c, bool watch_rows) {
    const int most = capacity(cmd.prof());
    const auto width = static_cast<std::size_t>(cmd.width());
    const auto length = static_cast<std::size_t>(field_length(cmd.prof()));
    const bool converts = cmd.ctx().page != code_page::bytes;
    record r;
    // Slot at (at most most) takes the next record.
    const std::size_t most_slots = static_cast<std::size_t>(most) + 1;
    // Past the last slot that a file can hold, each record goes into the
    // one after it, which is never written to the file.
    const std::size_t spare = most_slots - 1;
    c.slots.reset(new char[most_slots * width + static_cast<std::size_t>(max_slot_width)]);
    c.record_lines.reset(new long[most_slots]);
    c.record_bad.reset(new char[most_slots]);
    c.record_copied.reset(new char[most_slots]);
    std::size_t at = 0;
    char* const slots = c.slots.get();
    long* const lines = c.record_lines.get();
    char* const bad_ones = c.record_bad.get();
    char* const copied = c.record_copied.get();
    long records = 0;
    text_rows rows(watch_rows);
    bool beyond_ascii = false;
    std::uint64_t high = 0;
    for (;;) {
        if constexpr (runs_quick<Reader>) {
            if (!rows.watching() && at < spare) {
                slot_filler fill{slots + at * width, width, length, high};
                const std::size_t n = quick_into_slots(each, c, at, spare, converts, fill);
                high = fill.high;
                at += n;
                records += static_cast<long>(n);
            }
        }
        const next_result got = each.next(r);
        if (got != next_result::record) {
            if (got == next_result::end) break;
            return input_stop(cmd, all, got);
        }
        char* const slot = slots + at * width;
        std::memset(slot, 0, static_cast<std::size_t>(max_slot_width));
        const bool kept = at != spare;
        const bool counted = records < static_cast<long>(most_slots);
        if (counted) {
            lines[at] = r.line;
            bad_ones[at] = 0;
            copied[at] = static_cast<char>(r.copy || r.stored);
        }
        ++records;
        if (rows.watching()) rows.see(r.text, records);
        // The slot is all NULs now: the text alone goes in. An empty text
        // wraps round to a size beyond the field.
        if (r.clean && (r.stored || !converts) && r.text.size() - 1 < length) {
            high |= copy_short(slot, r.text.data(), r.text.size());
            if (kept) ++at;
            continue;
        }
        // A copy of an empty entry is one: its slot stays all NULs.
        if (r.copy && r.fault == nullptr && r.text.empty()) {
            if (kept) ++at;
            continue;
        }
        const std::string why =
            r.fault != nullptr ? r.fault : slot_fault(cmd, r.text, r.stored, slot, r.utf8);
        if (!why.empty()) {
            bad.add(line_label(r.line), why);
            if (counted) bad_ones[at] = 1;
        }
        for (std::size_t i = 0; i < width; ++i) beyond_ascii |= (slot[i] & 0x80) != 0;
        if (kept) ++at;
    }
    c.records = records;
    c.texts = static_cast<int>(std::min<long>(records, most));
    c.beyond_ascii = beyond_ascii || high != 0;
    c.list_rows = rows.all(records);
    return std::nullopt;
}

}  // namespace

namespace {

// The run of quick records that holds record i; nullptr when none does.
const collected::quick_records* run_of(const collected& c, std::size_t i) {
    const auto after = std::upper_bound(
        c.quick_runs.begin(), c.quick_runs.end(), i,
        [](std::size_t n, const collected::quick_records& run) { return n < run.first; });
    if (after == c.quick_runs.begin()) return nullptr;
    const collected::quick_records& run = *(after - 1);
    return i - run.first < run.count ? &run : nullptr;
}

}  // namespace

long collected::line_of(std::size_t record) const {
    const quick_records* run = run_of(*this, record);
    return run != nullptr ? run->line + static_cast<long>(record - run->first)
                          : record_lines[record];
}

bool collected::bad_at(std::size_t record) const {
    return run_of(*this, record) == nullptr && record_bad[record] != 0;
}

bool collected::copied_at(std::size_t record) const {
    const quick_records* run = run_of(*this, record);
    return run != nullptr ? run->copied : record_copied[record] != 0;
}

void tell_separated_by(const command& cmd, char separator) {
    if (separator == '\0') return;
    cmd.fail(std::string("the fields look separated by ") +
             (separator == '\t' ? "tabs" : quote(std::string_view(&separator, 1))) +
             ": add --delimiter=" + delimiter_name(separator));
}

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
                cmd.usage("unknown format " + quote(args.format) + " (lines, tsv, csv or json)");
            return std::nullopt;
        }
        c.format = f->second;
        c.format_given = true;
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
            status = cmd.usage("unknown input encoding " + quote(args.input_encoding) + " (" +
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
                status = cmd.usage("--column " + quote(column) + ": columns count from 1");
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
    // Without a format the lines may be list's text output, which is no
    // copy of the file.
    const bool watch_rows = !choice.format_given;
    const std::optional<int> stop = reader.with_reader(
        [&](auto& each) { return collect_from(each, reader, cmd, bad, c, watch_rows); });
    c.seems_separated_by = reader.seems_separated_by();
    c.all_copies = reader.copies_all();
    return stop;
}

// Every text of the command line into c, checked, a bad one told by itself.
void collect_operands(command& cmd, const command_args& args, bad_texts& bad, collected& c) {
    const auto width = static_cast<std::size_t>(cmd.width());
    c.slots.reset(new char[args.operands.size() * width]);
    for (std::string_view text : args.operands) {
        char* slot = c.slots.get() + static_cast<std::size_t>(c.texts) * width;
        ++c.texts;
        const std::string why = slot_fault(cmd, text, false, slot);
        if (!why.empty()) bad.add(quote(text), why);
    }
}

void tell_texts_not_utf8(command& cmd, const collected& c) {
    if (cmd.ctx().page != code_page::bytes || c.all_copies) return;
    const auto width = static_cast<std::size_t>(cmd.width());
    std::vector<long> lines;
    bool cp1252_letters = true;
    for (std::size_t i = 0; c.beyond_ascii && i < static_cast<std::size_t>(c.texts); ++i) {
        if (c.copied_at(i)) continue;
        const std::string_view text = entry_text(c.slots.get() + i * width, cmd.width());
        if (is_utf8(text)) continue;
        lines.push_back(c.line_of(i));
        cp1252_letters = cp1252_letters && reads_as_letters(input_encoding::cp1252, text);
    }
    // Bytes are what a locale of one byte a character types.
    if (lines.empty() || use_environment_locale() != charset::utf8) return;
    std::string which = lines.size() == 1 ? "line " : "lines ";
    which += number_text(lines[0]);
    if (lines.size() == 2) which += " and " + number_text(lines[1]);
    if (lines.size() > 2) {
        which += ", " + number_text(lines[1]) + " and " +
                 number_text(static_cast<long>(lines.size() - 2)) + " more";
    }
    const char* are = lines.size() == 1 ? " is" : " are";
    if (!cp1252_letters) {
        cmd.fail(which + are + " not UTF-8 and " + (lines.size() == 1 ? "was" : "were") +
                 " stored as bytes; --input-encoding names the input's encoding");
        return;
    }
    std::string how = "to store them as letters, ";
    if (cmd.file().journaled()) {
        how += "take this add back (" + command_as_typed(cmd.prof(), {"undo"}) + ") and ";
    }
    cmd.fail(which + are + " not UTF-8 but read as Windows-1252 letters; " + how +
             "add them with --input-encoding=cp1252");
}

}  // namespace league
