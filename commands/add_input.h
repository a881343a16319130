// SPDX-License-Identifier: MIT
// What add takes in, before it writes: the texts of its command line or the
// records of standard input, each checked and put into its slot, and the
// bad ones named.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_runs.h"
#include "commands/record.h"

namespace league {

// A text for a slot: converted (unless it is stored bytes already),
// checked, NUL filled into slot. An empty why when it can be stored.
std::string slot_fault(const command& cmd, std::string_view text, bool stored_bytes, char* slot,
                       bool utf8 = false);

// Every text that cannot be stored: the first ones by name, the rest by
// their number, told at the end, when it is known that they are to be.
class bad_texts {
public:
    explicit bad_texts(const command& cmd) : cmd_(cmd) {}
    void add(std::string_view what, std::string_view why) {
        if (lines_.size() < most_named) {
            std::string line(what);
            line += ": ";
            line += why;
            lines_.push_back(std::move(line));
        } else {
            ++more_;
        }
    }
    bool any() const { return !lines_.empty(); }
    void tell_named() const {
        for (const std::string& line : lines_) cmd_.fail(line);
    }
    // How many more there were; status 1.
    int finish() const {
        if (more_ == 0) return 1;
        return cmd_.fail("and " + number_text(more_) +
                         (more_ == 1 ? " more bad line" : " more bad lines"));
    }

private:
    static constexpr std::size_t most_named = 20;
    const command& cmd_;
    std::vector<std::string> lines_;
    long more_ = 0;
};

std::string line_label(long line);

struct input_choice {
    record_format format = record_format::lines;
    bool format_given = false;
    column_choice column;
    input_settings settings;
};

// The format, column and settings of add -; nullopt, reported as a usage
// error in status, when they are wrong.
std::optional<input_choice> take_input_choice(const command& cmd, const command_args& args,
                                              bool from_input, int& status);

// What add takes in, each text checked and in its slot. Its arrays are
// left unset: each entry is written as its record is read, so that a few
// records cost a few entries, not a full file's worth.
struct collected {
    // With max_slot_width bytes behind the last, so that a slot is cleared
    // by one write of a fixed size.
    std::unique_ptr<char[]> slots;
    int texts = 0;
    // Records beyond what any file can hold are read to be checked and
    // counted, one after another in the slot past the last, and not kept.
    long records = 0;
    // The first line of each record that a file can hold, and of the one
    // after them; whether it was bad; whether it is a copy: list's own
    // output, or bytes as stored.
    long line_of(std::size_t record) const;
    bool bad_at(std::size_t record) const;
    bool copied_at(std::size_t record) const;
    // Of the records not read on a quick path; the arrays stay unset for
    // the others, whose runs say the same.
    std::unique_ptr<long[]> record_lines;
    std::unique_ptr<char[]> record_bad;
    std::unique_ptr<char[]> record_copied;
    // Records one after another on a quick path: a line each, none bad.
    struct quick_records {
        std::size_t first;
        std::size_t count;
        long line;
        bool copied;
    };
    std::vector<quick_records> quick_runs;
    // Some text may hold a byte beyond ASCII: when none does, every text
    // is UTF-8.
    bool beyond_ascii = true;
    // Every record is a copy, as the reader says.
    bool all_copies = false;
    // Two or more lines, all as list's text output numbers its entries.
    bool list_rows = false;
    // The separator a comma csv refused for its columns seems to use.
    char seems_separated_by = '\0';
};

// "the fields look separated by ';'", and how to say so; nothing for 0.
void tell_separated_by(const command& cmd, char separator);

// What add says after it stored texts of standard input that are not
// UTF-8, in a UTF-8 locale and with no code page: whether they read as
// Windows-1252, and how to store them as letters if so.
void tell_texts_not_utf8(command& cmd, const collected& c);

// Every record of standard input into c, checked, each bad one kept in bad;
// the status when the input cannot be taken at all.
std::optional<int> collect_records(command& cmd, const input_choice& choice, bad_texts& bad,
                                   collected& c);
// Every text of the command line into c, checked, a bad one kept by itself.
void collect_operands(command& cmd, const command_args& args, bad_texts& bad, collected& c);

}  // namespace league
