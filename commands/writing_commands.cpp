// SPDX-License-Identifier: MIT
// The commands that write the file: add, edit, delete and create. Each
// takes all of its input before the first write.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <memory>
#include <vector>

#include "commands/command_runs.h"
#include "commands/output.h"
#include "commands/record_reader.h"
#include "data/field_rules.h"
#include "data/slot_layout.h"
#include "terminal/as_typed.h"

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

// A text for a slot: converted (unless it is stored bytes already),
// checked, NUL filled into slot. An empty why when it can be stored.
std::string slot_fault(const command& cmd, std::string_view text, bool stored_bytes, char* slot,
                       bool utf8 = false) {
    std::string why;
    std::string stored = stored_bytes ? std::string(text) : cmd.to_stored(text, why, utf8);
    if (why.empty()) why = field_fault(cmd, stored);
    if (!why.empty()) return why;
    // The NULs behind the text are the slot's own: it is no C string.
    std::fill_n(slot, cmd.width(), '\0');
    std::copy(stored.begin(), stored.end(), slot);
    return why;
}

// A text for a slot, reported as "what: fault" when it cannot be stored.
bool take_text(const command& cmd, std::string_view text, const std::string& what, char* slot) {
    const std::string why = slot_fault(cmd, text, false, slot);
    if (why.empty()) return true;
    cmd.fail(what + ": " + why);
    return false;
}

// Every text that cannot be stored, told as it is found: the first ones
// by name, the rest by their number.
class bad_texts {
public:
    explicit bad_texts(const command& cmd) : cmd_(cmd) {}
    void add(std::string_view what, std::string_view why) {
        if (named_ < most_named) {
            std::string line(what);
            line += ": ";
            line += why;
            cmd_.fail(line);
            ++named_;
        } else {
            ++more_;
        }
    }
    bool any() const { return named_ > 0; }
    // Status 1.
    int finish() const {
        if (more_ == 0) return 1;
        return cmd_.fail("and " + number_text(more_) +
                         (more_ == 1 ? " more bad line" : " more bad lines"));
    }

private:
    static constexpr long most_named = 20;
    const command& cmd_;
    long named_ = 0;
    long more_ = 0;
};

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

std::string line_label(long line) {
    return "line " + number_text(line);
}

struct input_choice {
    record_format format = record_format::lines;
    column_choice column;
};

// The format and column of add -; nullopt, reported as a usage error in
// status, when they are wrong.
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

// An entry number N: decimal digits only. nullopt, reported, otherwise.
std::optional<int> entry_number(const command& cmd, std::string_view operand) {
    int n = 0;
    auto result = std::from_chars(operand.data(), operand.data() + operand.size(), n);
    const bool digits_only =
        !operand.empty() && operand.find_first_not_of("0123456789") == std::string_view::npos;
    if (digits_only && result.ec == std::errc::result_out_of_range) {
        cmd.fail(quoted(operand) + ": entry number out of range");
        return std::nullopt;
    }
    if (operand.empty() || operand[0] == '+' || result.ec != std::errc() ||
        result.ptr != operand.data() + operand.size()) {
        cmd.fail(quoted(operand) + ": not a decimal entry number");
        return std::nullopt;
    }
    return n;
}

// The exit status of a combined update on entry n (0 for add), reported.
int report(const command& cmd, update_result result, int n) {
    const std::string entry = "entry " + number_text(n);
    switch (result) {
        case update_result::done: return 0;
        case update_result::refused:
        case update_result::changed:
            return cmd.fail(entry + " was changed or removed meanwhile; nothing was written");
        case update_result::damaged: return cmd.damaged(cmd.file().last_count());
        case update_result::busy: return cmd.file_error("locked by another program");
        case update_result::failed:
            return cmd.file_error("the change was not made: " + cmd.file().reason());
        case update_result::unsynced:
            return cmd.file_error("the change was made but may not be on disk: " +
                                  cmd.file().reason());
        case update_result::torn:
            return cmd.file_error(
                "cannot write the data file, nor put back what " + entry +
                " held; to see what is wrong: " + command_as_typed(cmd.prof(), {"check"}));
        case update_result::doubled: {
            // Removing the copy at the end finishes what this one began.
            const std::string last = number_text(cmd.file().last_count());
            return cmd.file_error(
                "the change was half made: " + cmd.file().reason() + "; the last entry, " + last +
                ", now shows twice, also as " + entry +
                "; to finish it: " + command_as_typed(cmd.prof(), {"delete", last}));
        }
        case update_result::lost:
            return cmd.file_error("renamed or removed meanwhile; nothing was written");
    }
    return 1;
}

// Reads the slot that entry n holds now into confirmed and checks it against
// --expect when given: nullopt when it passes, else the status, reported.
std::optional<int> confirm_entry(command& cmd, int n, const char* expect, char* confirmed) {
    std::int16_t count = 0;
    const read_result read = cmd.file().read_entry(n, count, confirmed);
    if (read != read_result::done) return cmd.cannot_read(read, count);
    if (n < 1 || n > count) {
        return cmd.fail("no entry " + number_text(n) + ": " + cmd.prof().data_file + " holds " +
                        number_text(count) + (count == 1 ? " entry" : " entries"));
    }
    if (expect == nullptr) return std::nullopt;
    std::string why;
    std::string expected = cmd.to_stored(expect, why);
    if (!why.empty()) return cmd.fail("--expect " + quoted(expect) + ": " + why);
    const std::string_view holds = entry_text(confirmed, cmd.width());
    if (holds != expected) {
        return cmd.fail("entry " + number_text(n) + " holds " + quoted(cmd.shown(holds, false)) +
                        ", not " + quoted(expect));
    }
    return std::nullopt;
}

// What add takes in, each text checked and in its slot.
// Its arrays are left unset: each entry is written as its record is read,
// so that a few records cost a few entries, not a full file's worth.
struct collected {
    // With max_slot_width bytes behind the last, so that a slot is cleared
    // by one fixed-size write.
    std::unique_ptr<char[]> slots;
    int texts = 0;
    // Records beyond what any file can hold are read to be checked and
    // counted, one after another in the slot past the last, and not kept.
    long records = 0;
    // The first line of each record that a file can hold, and of the one
    // after them; whether each was bad.
    std::unique_ptr<long[]> record_lines;
    std::unique_ptr<char[]> record_bad;
};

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
    // Slot at (at most most) takes the next record.
    const std::size_t most_slots = static_cast<std::size_t>(most) + 1;
    c.slots.reset(new char[most_slots * width + static_cast<std::size_t>(max_slot_width)]);
    c.record_lines.reset(new long[most_slots]);
    c.record_bad.reset(new char[most_slots]);
    std::size_t at = 0;
    char* const slots = c.slots.get();
    long* const lines = c.record_lines.get();
    char* const bad_ones = c.record_bad.get();
    long records = 0;
    for (;;) {
        const next_result got = each.next(r);
        if (got != next_result::record) {
            if (got == next_result::end) break;
            if (got == next_result::usage) return cmd.usage(all.usage_message());
            return cmd.fail(std::string("standard input: ") + std::strerror(errno));
        }
        char* const slot = slots + at * width;
        std::memset(slot, 0, static_cast<std::size_t>(max_slot_width));
        // Past the last slot that a file can hold, each record goes into
        // the one after it, which is never written to the file.
        const bool kept = at != most_slots - 1;
        const bool counted = records < static_cast<long>(most_slots);
        if (counted) {
            lines[at] = r.line;
            bad_ones[at] = 0;
        }
        ++records;
        // The slot is all NULs now: the text alone goes in. An empty text
        // wraps round to a size beyond the field.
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

// Every record of standard input into c, each by a loop of its format's own.
std::optional<int> collect_records(command& cmd, const input_choice& choice, bad_texts& bad,
                                   collected& c) {
    record_reader reader(cmd.ctx().in_fd, choice.format, choice.column);
    return reader.with_reader([&](auto& each) { return collect_from(each, reader, cmd, bad, c); });
}

// Every text of the command line into c, checked, a bad one told by itself.
void collect_operands(command& cmd, const command_args& args, bad_texts& bad, collected& c) {
    const auto width = static_cast<std::size_t>(cmd.width());
    c.slots.reset(new char[args.operands.size() * width]);
    for (std::string_view text : args.operands) {
        char* slot = c.slots.get() + static_cast<std::size_t>(c.texts) * width;
        ++c.texts;
        const std::string why = slot_fault(cmd, text, false, slot);
        if (!why.empty()) bad.add(quoted(text), why);
    }
}

std::string holds(const command& cmd, std::int16_t now) {
    return cmd.prof().data_file + std::string(" holds ") + number_text(now) + " of at most " +
           number_text(capacity(cmd.prof())) + " entries";
}

// Beside the bad records, the first record without room is named too,
// unless it is bad anyway: the count as it is now, read only for this,
// says which.
void tell_first_without_room(command& cmd, const collected& c) {
    const int most = capacity(cmd.prof());
    std::int16_t now = 0;
    const bool known =
        cmd.file().open_for_reading() && cmd.file().read_sound_count(now) == read_result::done;
    cmd.file().close();
    const auto first = static_cast<long>(known ? std::clamp(most - now, 0, most) : most);
    if (first < c.records && c.record_bad[static_cast<std::size_t>(first)] == 0) {
        cmd.fail(line_label(c.record_lines[static_cast<std::size_t>(first)]) + ": does not fit: " +
                 (known ? holds(cmd, now)
                        : cmd.prof().data_file + std::string(" holds at most ") +
                              number_text(most) + " entries"));
    }
}

// The texts collected, appended in one update if the file has room.
int append_collected(command& cmd, const collected& c, bool from_input) {
    if (!cmd.open(open_mode::update)) return 1;
    std::optional<std::int16_t> count = cmd.sound_count();
    if (!count) return 1;
    const int most = capacity(cmd.prof());
    auto full = [&](std::int16_t now) {
        // Each line is one text: the first that does not fit is named.
        if (from_input) {
            const auto first = static_cast<std::size_t>(std::clamp(most - now, 0, c.texts));
            return cmd.fail(line_label(c.record_lines[first]) +
                            ": does not fit: " + holds(cmd, now));
        }
        return cmd.fail(number_text(c.texts) + (c.texts == 1 ? " text does" : " texts do") +
                        " not fit: " + holds(cmd, now));
    };
    if (c.records > most || c.texts > most - *count) return full(*count);
    update_result result = cmd.file().append_all(c.slots.get(), c.texts);
    // Another program added entries meanwhile.
    if (result == update_result::refused) return full(cmd.file().read_count());
    return report(cmd, result, 0);
}

}  // namespace

int run_add(command& cmd, const command_args& args) {
    const bool from_input = args.operands.size() == 1 && args.operands[0] == "-";
    if (!from_input &&
        std::find(args.operands.begin(), args.operands.end(), "-") != args.operands.end()) {
        return cmd.usage("'-' stands for standard input, which takes no other text");
    }
    int status = 0;
    const std::optional<input_choice> choice = take_input_choice(cmd, args, from_input, status);
    if (!choice) return status;
    bad_texts bad(cmd);
    collected c;
    if (from_input) {
        if (const std::optional<int> stop = collect_records(cmd, *choice, bad, c)) return *stop;
    } else {
        collect_operands(cmd, args, bad, c);
    }
    if (bad.any()) {
        if (from_input) tell_first_without_room(cmd, c);
        return bad.finish();
    }
    return append_collected(cmd, c, from_input);
}

int run_edit(command& cmd, const command_args& args) {
    std::optional<int> n = entry_number(cmd, args.operands[0]);
    if (!n) return 1;
    char slot[max_slot_width];
    if (!take_text(cmd, args.operands[1], quoted(args.operands[1]), slot)) return 1;
    if (!cmd.open(open_mode::update)) return 1;
    char confirmed[max_slot_width];
    if (std::optional<int> status = confirm_entry(cmd, *n, args.expect, confirmed)) {
        return *status;
    }
    return report(cmd, cmd.file().replace(*n, confirmed, slot), *n);
}

int run_delete(command& cmd, const command_args& args) {
    std::optional<int> n = entry_number(cmd, args.operands[0]);
    if (!n) return 1;
    if (!cmd.open(open_mode::update)) return 1;
    char confirmed[max_slot_width];
    if (std::optional<int> status = confirm_entry(cmd, *n, args.expect, confirmed)) {
        return *status;
    }
    return report(cmd, cmd.file().remove(*n, confirmed), *n);
}

int run_create(command& cmd, const command_args&) {
    // A file that is there is kept as it is, read under the shared lock; a
    // damaged one is said to be. One of 0 or 1 bytes whose count reads as 0
    // is an empty one.
    if (cmd.file().open_for_reading()) {
        std::int16_t count = 0;
        char none[max_slot_width];
        const read_result read = cmd.file().read_entry(0, count, none);
        return read == read_result::done ? 0 : cmd.cannot_read(read, count);
    }
    if (!cmd.file().create_empty()) return cmd.file_failure();
    return 0;
}

int run_repair(command& cmd, const command_args& args) {
    if (!cmd.open(open_mode::read)) return 1;
    entry_file::mend m;
    const update_result result = cmd.file().repair(m, args.force);
    if (result == update_result::refused) {
        std::string why = count_fault(cmd.prof(), m);
        if (m.slot_without_nul > 0) {
            why += ", and entry " + number_text(m.slot_without_nul) + " has no NUL in its " +
                   number_text(cmd.width()) + " bytes";
        }
        return cmd.file_error(why + ": this may not be a data file, so nothing was written; " +
                              forced_repair_hint(cmd.prof()));
    }
    if (result == update_result::failed && m.added > 0) {
        // The file did change: it is longer, its count as it was.
        return cmd.file_error(number_text(m.added) + " NUL " +
                              (m.added == 1 ? "byte was" : "bytes were") +
                              " added at the end, but the count " + number_text(m.old_count) +
                              " was not changed: " + cmd.file().reason());
    }
    if (result != update_result::done && result != update_result::unsynced) {
        return report(cmd, result, 0);
    }
    if (!m.needed) return 0;
    output out(cmd.ctx().out_fd);
    auto said = [&](const std::string& what) {
        // The name as typed: at a terminal it must not drive it.
        out.put_text(cmd.prof().data_file);
        out.put(": " + what + "\n");
    };
    if (m.completed > 0) {
        said(number_text(m.completed) + " NUL " + (m.completed == 1 ? "byte" : "bytes") +
             " added at the end, so that nothing the file holds is lost");
    }
    if (m.old_count != m.new_count) {
        said("count " + number_text(m.old_count) + " changed to " + number_text(m.new_count));
    }
    if (m.out_of_range && m.new_count > 0) {
        said("entries deleted long ago may be among them again; to see them: " +
             command_as_typed(cmd.prof(), {"list"}));
    }
    const bool shown = out.finish();
    if (result == update_result::unsynced) return report(cmd, result, 0);
    return shown ? 0 : cmd.write_error();
}

}  // namespace league
