// SPDX-License-Identifier: MIT
// The records of --format=tsv and --format=csv (RFC 4180): fields apart by
// a separator, tsv's escapes and csv's quotes, and the choice of a column
// by the first record, which may be a header.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/record.h"
#include "commands/record_buffer.h"
#include "commands/slot_scan.h"

namespace league {

// The column, from 1, that name stands for among a header's names, in
// either case of ASCII letters; 0, with why, when none or two do.
int column_by_name(const std::vector<std::string_view>& names, std::string_view name,
                   std::string& why);

class delimited_reader {
public:
    // format is tsv or csv.
    delimited_reader(int fd, record_format format, const column_choice& column,
                     const input_settings& settings);

    next_result next(record& r) {
        if (quick_ && quick(r)) return next_result::record;
        return next_slow(r);
    }
    const std::string& usage_message() const { return usage_; }
    bool copies_all() const { return own_ || in_.as_stored; }
    // The separator that a comma csv refused for its columns seems to use
    // instead, going by its first record; 0 when none.
    char seems_separated_by() const { return column_refused_ ? seems_separated_by_ : '\0'; }

private:
    // A field of the record being read: in the buffer, or decoded into
    // decoded_.
    struct field {
        std::size_t at;
        std::size_t size;
        bool decoded;
        bool clean;
    };

    bool quick(record& r);
    next_result next_slow(record& r);
    next_result next_delimited(record& r);
    next_result first_delimited();
    scan_state scan_record();
    scan_state scan_csv_quoted(const char*& q, long& lines);
    void tsv_unescape(std::size_t first, std::size_t size);
    std::string_view field_text(const field& f) const;
    // Every field of the first record, which decides the column; after it,
    // the text's field alone.
    void add_field(const field& f);
    // The record scan_record found, as r: its text column, or its fault.
    void take_column(record& r);

    record_buffer in_;
    column_choice column_;
    // What ends a field of the format, and its escape (the separator in
    // csv, which has none).
    char separator_;
    char escape_;
    // What starts a quoted field: a quote in csv, a NUL in tsv.
    char quote_;
    stop_finder stop_;
    bool stopped_ = false;
    // quick may be tried: the column is known, nothing ended the reading.
    bool quick_ = false;
    long line_ = 1;

    // The record scan_record found.
    std::vector<field> fields_;
    int field_count_ = 0;
    // A field of the record holds something: it is no blank row.
    bool filled_ = false;
    field chosen_{};
    std::string decoded_;
    std::size_t record_end_ = 0;
    long record_lines_ = 0;
    const char* fault_ = nullptr;
    bool decided_ = false;
    int text_column_ = 1;
    // The fields of the header or the first record, which every record has.
    int columns_ = 1;
    bool header_ = false;
    // The header is list's own: each record is a copy of an entry.
    bool own_ = false;
    std::string usage_;
    std::string column_fault_;
    char seems_separated_by_ = '\0';
    bool column_refused_ = false;
};

// Inline, in the loop of its caller: it is most of what a record costs.
// The common record, read in one pass: whole in the buffer, ended by a line
// end, no field quoted or escaped, no byte that a field cannot store. False,
// with nothing taken, for any other, which scan_record reads.
inline bool delimited_reader::quick(record& r) {
    const char* const base = in_.data.data();
    const char* const end = base + in_.end;
    const char* start = base + in_.begin;
    if (line_ >= in_.next_bad_line) return false;
    const char* const first = start;
    const char* text = nullptr;
    std::size_t size = 0;
    // The stops of 16 bytes at a time, lowest first: a short record needs
    // no more than one such block.
    const char* block = start;
    std::uint32_t stops = stop_.in16(block);
    const char* p = nullptr;
    int column = 1;
    for (;; ++column) {
        if (*start == quote_) return false;
        while (stops == 0) {
            block += 16;
            if (block > end) return false;
            stops = stop_.in16(block);
        }
        p = block + std::countr_zero(stops);
        stops &= stops - 1;
        if (column == text_column_) {
            text = start;
            size = static_cast<std::size_t>(p - start);
        }
        // The NUL at end is no separator and no line end.
        if (*p != separator_) break;
        start = p + 1;
    }
    const bool line_end = *p == '\n' || (*p == '\r' && p[1] == '\n');
    // Every field empty: only the separators between them.
    const bool filled = p - first != column - 1;
    if (!line_end || column != columns_ || text == nullptr || !filled) return false;
    const char* const q = p + (*p == '\r' ? 2 : 1);
    r.text = {text, size};
    r.stored = in_.as_stored;
    r.clean = true;
    r.utf8 = in_.utf8;
    r.copy = own_;
    r.line = line_++;
    r.fault = nullptr;
    in_.begin = static_cast<std::size_t>(q - base);
    return true;
}

}  // namespace league
