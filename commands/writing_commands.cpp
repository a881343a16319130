// SPDX-License-Identifier: MIT
// The commands that write the file: add, edit, delete and create. Each
// takes all of its input before the first write.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/add_input.h"
#include "commands/command_runs.h"
#include "commands/output.h"
#include "commands/record_reader.h"
#include "data/field_rules.h"
#include "data/slot_layout.h"
#include "terminal/as_typed.h"
#include "terminal/reporter.h"

namespace league {

namespace {

// A text for a slot, reported as "what: fault" when it cannot be stored.
bool take_text(const command& cmd, std::string_view text, const std::string& what, char* slot) {
    const std::string why = slot_fault(cmd, text, false, slot);
    if (why.empty()) return true;
    cmd.fail(what + ": " + why);
    return false;
}

// An entry number N: decimal digits only. nullopt, reported, otherwise.
std::optional<int> operand_number(const command& cmd, std::string_view operand) {
    int n = 0;
    auto result = std::from_chars(operand.data(), operand.data() + operand.size(), n);
    const bool digits_only =
        !operand.empty() && operand.find_first_not_of("0123456789") == std::string_view::npos;
    if (digits_only && result.ec == std::errc::result_out_of_range) {
        cmd.fail(quote(operand) + ": entry number out of range");
        return std::nullopt;
    }
    if (operand.empty() || operand[0] == '+' || result.ec != std::errc() ||
        result.ptr != operand.data() + operand.size()) {
        cmd.fail(quote(operand) + ": not a decimal entry number");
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
        return cmd.fail("no entry " + number_text(n) + ": " + quote_name(cmd.prof().data_file) +
                        " holds " + number_text(count) + (count == 1 ? " entry" : " entries"));
    }
    if (expect == nullptr) return std::nullopt;
    std::string why;
    std::string expected = cmd.to_stored(expect, why);
    if (!why.empty()) return cmd.fail("--expect " + quote(expect) + ": " + why);
    const std::string_view held = entry_text(confirmed, cmd.width());
    if (held != expected) {
        return cmd.fail("entry " + number_text(n) + " holds " + quote(cmd.shown(held, false)) +
                        ", not " + quote(expect));
    }
    return std::nullopt;
}

std::string holds(const command& cmd, std::int16_t now) {
    return quote_name(cmd.prof().data_file) + " holds " + number_text(now) + " of at most " +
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
    if (first < c.records && !c.bad_at(static_cast<std::size_t>(first))) {
        cmd.fail(line_label(c.line_of(static_cast<std::size_t>(first))) + ": does not fit: " +
                 (known ? holds(cmd, now)
                        : quote_name(cmd.prof().data_file) + " holds at most " + number_text(most) +
                              " entries"));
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
            return cmd.fail(line_label(c.line_of(first)) + ": does not fit: " + holds(cmd, now));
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
    // Copied one entry a line, its numbers would go into the texts.
    if (c.list_rows) {
        return cmd.fail("this is list's text output; copy a file with --format=tsv, csv or json");
    }
    if (bad.any()) {
        bad.tell_named();
        if (from_input) tell_first_without_room(cmd, c);
        bad.finish();
        tell_separated_by(cmd, c.seems_separated_by);
        return 1;
    }
    const int appended = append_collected(cmd, c, from_input);
    if (appended == 0 && from_input) tell_texts_not_utf8(cmd, c);
    return appended;
}

int run_edit(command& cmd, const command_args& args) {
    std::optional<int> n = operand_number(cmd, args.operands[0]);
    if (!n) return 1;
    char slot[max_slot_width];
    if (!take_text(cmd, args.operands[1], quote(args.operands[1]), slot)) return 1;
    if (!cmd.open(open_mode::update)) return 1;
    char confirmed[max_slot_width];
    if (std::optional<int> status = confirm_entry(cmd, *n, args.expect, confirmed)) {
        return *status;
    }
    return report(cmd, cmd.file().replace(*n, confirmed, slot), *n);
}

int run_delete(command& cmd, const command_args& args) {
    std::optional<int> n = operand_number(cmd, args.operands[0]);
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
