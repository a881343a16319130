// SPDX-License-Identifier: MIT
// The commands of the journal: undo and redo take changes back and put them
// back, history lists them.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_runs.h"
#include "commands/output.h"
#include "commands/output_formats.h"
#include "data/journal.h"
#include "terminal/as_typed.h"
#include "terminal/reporter.h"

namespace league {

namespace {

// A change's words are the program's own, its texts are the file's: they
// show as list shows an entry's.
struct change_text {
    // Pieces are kept in printing order, each with its own flag, because put_change picks put_text
    // or put piece by piece; joining them early would lose which bytes came from the file.
    struct piece {
        std::string bytes;
        bool text;
    };
    std::vector<piece> pieces;
    // Both adders return the object so that calls chain. Chained on a temporary, the reference
    // lasts only to the end of the full expression, which is enough to pass it straight to a
    // function.
    change_text& own(std::string_view s) {
        pieces.push_back({std::string(s), false});
        return *this;
    }
    change_text& text(std::string s) {
        pieces.push_back({std::move(s), true});
        return *this;
    }
    // Drops the flags, for the formats that escape the whole change as one field.
    std::string whole() const {
        std::string w;
        for (const piece& p : pieces) w += p.bytes;
        return w;
    }
};

std::string entries_word(long n) {
    return number_text(n) + (n == 1 ? " entry" : " entries");
}

// What a change did, in words like "deleted 5 Pumas; 9 Wolves moved to 5".
change_text words_of(const command& cmd, const change_words& w, bool utf8) {
    change_text t;
    auto shown = [&](const std::string& stored) { return cmd.shown(stored, utf8); };
    switch (w.kind) {
        case change_kind::add:
            // first and second are the ends of an inclusive range, hence the + 1: 5 and 7 read
            // "added 3 entries, 5 to 7". Only a single entry shows its text.
            if (w.first == w.second) {
                t.own("added " + number_text(w.first) + " ").text(shown(w.text1));
            } else {
                t.own("added " + entries_word(w.second - w.first + 1) + ", " +
                      number_text(w.first) + " to " + number_text(w.second));
            }
            break;
        case change_kind::edit:
            t.own("entry " + number_text(w.first) + ": ").text(shown(w.text1));
            t.own(" -> ").text(shown(w.text2));
            break;
        case change_kind::remove:
            t.own("deleted " + number_text(w.first) + " ").text(shown(w.text1));
            // first is the number deleted, second the entry that filled its place: with 5 and 9, 9
            // moved to 5. Equal numbers mean that nothing moved.
            if (w.first != w.second) {
                t.own("; " + number_text(w.second) + " ").text(shown(w.text2));
                t.own(" moved to " + number_text(w.first));
            }
            break;
        case change_kind::repair:
            // Here the two numbers are counts, before and after, not entry numbers.
            t.own("repair: count " + number_text(w.first) + " -> " + number_text(w.second));
            break;
        default: t.own("changed by another program"); break;
    }
    return t;
}

// Days since 1970-01-01 as a date of the proleptic Gregorian calendar.
void civil_from_days(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    // Counts from 1 March of year 0 instead, so that a leap day falls at the end of a year. Day 0
    // becomes 719468: era 4, day 135080 of it, year 369 of it, day 306 of that year, which comes
    // out as 1970-01-01.
    z += 719468;
    // Division truncates toward zero, so a negative z is lowered first to round down: -1 gives era
    // -1, and doe stays within 0 to 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters only on an era's final
    // day: 146096 gives 145999 / 365 = 399, where without it the year would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, and each five of them from there hold 153 days; January and
    // February are 10 and 11, so they belong to the next calendar year below.
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
}

std::string two(long v) {
    // Appended, not prefixed: mingw's g++ 12 takes the prefix for an
    // overlapping copy (-Wrestrict) and fails the Windows build.
    std::string text(v < 10 ? "0" : "");
    text += number_text(v);
    return text;
}

// Local time, ISO 8601 with its offset, to the second.
std::string local_time(command& cmd, std::int64_t utc) {
    // The offset is asked for at the change's own moment, not for now, so an old change keeps the
    // offset that held then. It is in seconds.
    const int offset = cmd.ctx().files.utc_offset(utc);
    const std::int64_t t = utc + offset;
    std::int64_t days = t / 86400;
    std::int64_t secs = t % 86400;
    // The remainder of a negative time is negative: -1 gives day 0 and second -1, which becomes
    // day -1 and second 86399, the last second of 1969-12-31.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    std::int64_t y = 0;
    unsigned m = 0;
    unsigned d = 0;
    civil_from_days(days, y, m, d);
    // The sign is printed apart, so the hours and minutes are taken from the absolute value:
    // -12600 gives "-03:30".
    const int off = offset < 0 ? -offset : offset;
    return number_text(static_cast<long>(y)) + "-" + two(m) + "-" + two(d) + "T" +
           two(static_cast<long>(secs / 3600)) + ":" + two(static_cast<long>(secs / 60 % 60)) +
           ":" + two(static_cast<long>(secs % 60)) + (offset < 0 ? "-" : "+") + two(off / 3600) +
           ":" + two(off / 60 % 60);
}

// A change's words to out, its texts as list shows an entry's.
void put_change(output& out, const change_text& what) {
    for (const change_text::piece& p : what.pieces) {
        if (p.text) {
            out.put_text(p.bytes);
        } else {
            out.put(p.bytes);
        }
    }
}

// undo and redo refuse without a journal to follow.
bool journal_on(const command& cmd) {
    // No journal at all and one that is switched off count the same; the null test must come
    // first.
    return cmd.ctx().journal != nullptr && cmd.ctx().journal->enabled;
}

// N of undo and redo: 1 when not given; nullopt, a usage error, unless it
// is a decimal number of at least 1.
std::optional<long> how_many(const command& cmd, const command_args& args, int& status) {
    if (args.operands.empty()) return 1;
    const std::string_view n = args.operands[0];
    long value = 0;
    const auto r = std::from_chars(n.data(), n.data() + n.size(), value);
    // from_chars alone would take "3x" as 3 and "-3" as a number, so anything but digits is
    // refused here. r.ec catches a number too large for long, and the last test catches 0.
    if (n.empty() || n.find_first_not_of("0123456789") != std::string_view::npos ||
        r.ec != std::errc() || value < 1) {
        status = cmd.usage(quote(n) + ": not a number of changes (1 or more)");
        return std::nullopt;
    }
    return value;
}

// Why taking back (or putting back) stopped, told; status 1.
int take_back_failed(const command& cmd, entry_file::take_result r, update_result update,
                     std::uint64_t change, bool more, bool put_back) {
    const profile& prof = cmd.prof();
    const std::string number = number_text(static_cast<long>(change));
    switch (r) {
        case entry_file::take_result::done: break;
        case entry_file::take_result::nothing:
            // more is true once this run has taken back at least one change, so that "nothing
            // more" tells running out from having had nothing to begin with.
            return cmd.file_error(std::string("nothing ") + (more ? "more " : "") +
                                  (put_back ? "to redo" : "to take back"));
        case entry_file::take_result::changed:
            return cmd.file_error("changed by another program since change " + number);
        case entry_file::take_result::boundary:
            return cmd.file_error("changed by another program at " + number +
                                  " in its history: nothing before it can be taken back");
        case entry_file::take_result::journal:
            cmd.ctx().errors.tell(quote_name(journal_name(prof.data_file)) + ": " +
                                  cmd.file().journal_problem());
            return 1;
        case entry_file::take_result::update:
            // update says something only for this result; the other cases ignore it.
            switch (update) {
                case update_result::busy: return cmd.file_error("locked by another program");
                case update_result::lost:
                    return cmd.file_error("renamed or removed meanwhile; nothing was written");
                case update_result::unsynced:
                    return cmd.file_error("the change was made but may not be on disk: " +
                                          cmd.file().reason());
                default:
                    return cmd.file_error(
                        "the change was not made whole: " + cmd.file().reason() +
                        "; to finish it: " + command_as_typed(prof, {put_back ? "redo" : "undo"}));
            }
    }
    return 1;
}

int take_back(command& cmd, const command_args& args, bool put_back) {
    int status = 0;
    // The operand is checked before the journal and the file, so a usage error is told without
    // opening anything.
    const std::optional<long> n = how_many(cmd, args, status);
    if (!n) return status;
    if (!journal_on(cmd)) {
        return cmd.file_error("nothing can be taken back: LEAGUE_UNDO=off keeps no journal");
    }
    if (!cmd.open(open_mode::update)) return 1;
    output out(cmd.ctx().out_fd);
    const profile& prof = cmd.prof();
    auto said = [&](const change_text& what) {
        out.put_text(prof.data_file);
        out.put(": ");
        put_change(out, what);
        out.put("\n");
    };
    // Changes go one at a time, and nothing here rolls back the earlier ones when a later one
    // fails. With two changes to take back, undo 3 prints two lines, then reports "nothing more to
    // take back".
    for (long i = 0; i < *n; ++i) {
        entry_file::taken_back t;
        update_result update = update_result::done;
        const entry_file::take_result r = cmd.file().take_back(put_back, t, update);
        if (r != entry_file::take_result::done) {
            status = take_back_failed(cmd, r, update, t.number, i > 0, put_back);
            // Leaves the loop, not the function, so that the lines of the changes already made
            // still reach out.finish() below.
            break;
        }
        change_text line;
        line.own(put_back ? "put back " : "took back ");
        // Copied piece by piece, so that the file's texts keep their flag inside the longer line.
        for (const auto& p : words_of(cmd, t.words, false).pieces) line.pieces.push_back(p);
        line.own(" (by ").text(t.user).own(", " + local_time(cmd, t.time) + ")");
        said(line);
        if (t.damaged) {
            said(change_text().own("damaged again, as before the repair; to mend it: " +
                                   command_as_typed(prof, {"repair"})));
        }
    }
    // Output that could not be written decides the status, even over a failure from the loop.
    if (!out.finish()) return cmd.write_error();
    return status;
}

}  // namespace

int run_undo(command& cmd, const command_args& args) {
    return take_back(cmd, args, false);
}

int run_redo(command& cmd, const command_args& args) {
    return take_back(cmd, args, true);
}

namespace {

// Which records were taken back, as history marks them: a change stays
// taken back until it is put back, whatever came after, though a new change
// ends the chance to redo it.
std::vector<bool> taken_back_of(const std::vector<journal_record>& records) {
    std::vector<bool> taken_back(records.size(), false);
    // Finds records by their number, not their position; a number that no record has marks
    // nothing.
    auto mark = [&](std::uint64_t number, bool value) {
        for (std::size_t j = 0; j < records.size(); ++j) {
            if (records[j].number == number) taken_back[j] = value;
        }
    };
    // Replayed in the order of the records, so the last mark wins: change 4 undone, redone and
    // undone again ends as taken back. Undo marks both its target and its change, while redo
    // clears its change alone.
    for (const journal_record& r : records) {
        if (r.kind == change_kind::undo) {
            mark(r.target, true);
            mark(r.change, true);
        } else if (r.kind == change_kind::redo) {
            mark(r.change, false);
        }
    }
    return taken_back;
}

// A field that holds texts, as the format escapes it; text: at a terminal
// it is shown so that it cannot drive it.
void put_field(output& out, format_kind kind, const std::string& bytes, bool text) {
    std::string room(6 * bytes.size() + 16 + text_slack, '\0');
    // The row functions also read past the text's end, so they get a padded copy, with v covering
    // only the real bytes.
    std::string padded = bytes;
    padded.append(text_slack, '\0');
    const std::string_view v(padded.data(), bytes.size());
    char* end = room.data();
    switch (kind) {
        case format_kind::text: end = std::copy(bytes.begin(), bytes.end(), end); break;
        case format_kind::tsv: end = rows::tsv_field(end, v); break;
        case format_kind::csv: end = rows::csv_quoted(end, v); break;
        case format_kind::json: end = rows::json_string(end, v); break;
    }
    const std::string_view shown(room.data(), static_cast<std::size_t>(end - room.data()));
    if (text) {
        out.put_text(shown);
    } else {
        out.put(shown);
    }
}

// One record of history in the format: number, time, user, how, what it
// did, and whether it was taken back.
struct history_row {
    // References only: what they name must outlive the call that prints the row.
    const journal_record& record;
    const change_text& what;
    const std::string& number;
    const std::string& time;
    bool taken_back;
    bool first;
};

void put_history_row(output& out, format_kind kind, const history_row& row) {
    const journal_record& r = row.record;
    if (kind == format_kind::json) {
        out.put(row.first ? "\n  {\"number\": " : ",\n  {\"number\": ");
        out.put(row.number);
        out.put(", \"time\": \"");
        out.put(row.time);
        out.put("\", \"user\": ");
        // put_field writes JSON's quotes itself, whereas the time, which needs no escape, gets
        // them by hand.
        put_field(out, kind, r.user, true);
        out.put(", \"how\": ");
        put_field(out, kind, r.how, false);
        out.put(", \"change\": ");
        put_field(out, kind, row.what.whole(), true);
        out.put(std::string(", \"taken_back\": ") + (row.taken_back ? "true" : "false") + "}");
        return;
    }
    const char* separator = kind == format_kind::tsv ? "\t" : kind == format_kind::csv ? "," : "  ";
    for (const std::string_view part : {std::string_view(row.number), std::string_view(separator),
                                        std::string_view(row.time), std::string_view(separator)}) {
        out.put(part);
    }
    if (kind == format_kind::text) {
        out.put_text(r.user);
        out.put(separator);
        out.put_text(r.how);
        out.put(separator);
        put_change(out, row.what);
        out.put(row.taken_back ? "  (taken back)\n" : "\n");
        return;
    }
    put_field(out, kind, r.user, true);
    out.put(separator);
    put_field(out, kind, r.how, false);
    out.put(separator);
    // One field for the whole change, so the comma in "added 3 entries, 5 to 7" makes csv quote
    // it.
    put_field(out, kind, row.what.whole(), true);
    out.put(std::string(separator) + (row.taken_back ? "yes" : "no") + "\n");
}

}  // namespace

int run_history(command& cmd, const command_args& args) {
    const output_format* format =
        args.format == nullptr ? &default_format() : format_by_name(args.format);
    if (format == nullptr) {
        return cmd.usage("unknown format " + quote(args.format) + " (" + format_names() + ")");
    }
    if (!cmd.open(open_mode::read)) return 1;
    journal_contents c;
    bool matches = true;
    const change_journal::found found = cmd.file().read_journal(c, matches);
    cmd.file().close();
    int status = 0;
    if (found == change_journal::found::unusable) {
        cmd.ctx().errors.tell(quote_name(journal_name(cmd.prof().data_file)) + ": " +
                              cmd.file().journal_problem());
        // Not a return: the records that were read all the same are still listed, and the status
        // stays 1.
        status = 1;
    }
    // Without records nothing is printed, neither a header nor JSON's brackets.
    if (c.records.empty()) return status;
    const std::vector<bool> taken_back = taken_back_of(c.records);
    const format_kind kind = format->kind;
    const bool utf8 = kind == format_kind::json;
    output out(cmd.ctx().out_fd);
    if (kind == format_kind::tsv || kind == format_kind::csv) {
        const std::string separator = kind == format_kind::tsv ? "\t" : ",";
        out.put("number" + separator + "time" + separator + "user" + separator + "how" + separator +
                "change" + separator + "taken_back\n");
    }
    if (kind == format_kind::json) out.put("[");
    bool first = true;
    // Last record first; testing before the decrement lets the unsigned index end at 0 without
    // wrapping.
    for (std::size_t i = c.records.size(); i-- > 0;) {
        const journal_record& r = c.records[i];
        change_text what;
        if (r.kind == change_kind::undo || r.kind == change_kind::redo) {
            what.own((r.kind == change_kind::undo ? "took back " : "put back ") +
                     number_text(static_cast<long>(r.change)) + ": ");
        }
        for (const auto& p : words_of(cmd, r.words, utf8).pieces) what.pieces.push_back(p);
        const std::string number = number_text(static_cast<long>(r.number));
        const std::string time = local_time(cmd, r.time);
        put_history_row(out, kind, {r, what, number, time, taken_back[i], first});
        first = false;
    }
    if (kind == format_kind::json) out.put("\n]\n");
    if (!out.finish()) return cmd.write_error();
    return status;
}

}  // namespace league
