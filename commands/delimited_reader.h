// SPDX-License-Identifier: MIT
// The records of --format=tsv and --format=csv (RFC 4180): fields apart by
// a separator, tsv's escapes and csv's quotes, and the choice of a column
// by the first record, which may be a header.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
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
    // The quick records from here on, at most most, each text given to
    // take as it is read (valid until the next is): until one is no quick
    // record, or take refuses one (false), which next reads then. How many
    // it took: each one line, clean, stored() and a copy() as the reader
    // says. take is copied in and back, so that its state stays in
    // registers.
    template <class Take>
    long quick_run(long most, Take& take);
    // The line of the record that is read next.
    long line() const { return line_; }
    // Every quick record's text is bytes as stored, or a copy of an entry.
    bool stored() const { return in_.as_stored; }
    bool copy() const { return own_; }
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

    // What the quick path reads a record by: the reader's settings, copied
    // so that a loop keeps them in registers.
    struct quick_scan {
        stop_finder stop;
        const char* end;
        char separator;
        char quote;
        int text_column;
        int columns;
        // Where a text of doubled quotes goes undoubled.
        std::string* unquoted;
    };
    quick_scan quick_settings() {
        return {stop_,    in_.data.data() + in_.end, separator_, quote_, text_column_, columns_,
                &decoded_};
    }
    static const char* quick_record(const quick_scan& s, const char* start, std::string_view& text);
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
    // The fields that scan_record decoded, or the text that quick_record
    // undid the doubled quotes of.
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

// The common record, read in one pass: whole in the buffer, ended by a line
// end, its text not empty, no field escaped, no quoted field but one closed
// where it is followed by the separator or the line end, no byte that a
// field cannot store. nullptr for any other, which scan_record reads; else
// where the next record starts, with the text's field.
LEAGUE_ROW_INLINE const char* delimited_reader::quick_record(const quick_scan& s, const char* start,
                                                             std::string_view& text) {
    // The stops of 16 bytes at a time, lowest first: a short record needs
    // no more than one such block. The NUL at end is the last stop, and no
    // separator, quote or line end.
    const char* block = start;
    std::uint32_t stops = s.stop.in16(block);
    auto next_stop = [&]() -> const char* {
        while (stops == 0) {
            block += 16;
            if (block > s.end) return s.end;
            stops = s.stop.in16(block);
        }
        const char* const at = block + std::countr_zero(stops);
        stops &= stops - 1;
        return at;
    };
    const char* field = nullptr;
    std::size_t size = 0;
    bool doubled = false;
    const char* p = nullptr;
    int column = 1;
    for (;; ++column) {
        p = next_stop();
        const char* from = start;
        const char* to = p;
        // csv's quote is a stop, as is the NUL, which tsv takes for its
        // quote.
        if (p == start && *p == s.quote) {
            if (s.quote == '\0') return nullptr;
            from = start + 1;
            bool pairs = false;
            for (;;) {
                to = next_stop();
                if (*to == s.separator) continue;
                if (*to != s.quote) return nullptr;
                // Only a stop may follow a closing quote; a quote after it
                // makes the two one.
                p = next_stop();
                if (p != to + 1) return nullptr;
                if (*p != s.quote) break;
                pairs = true;
            }
            if (column == s.text_column) doubled = pairs;
        }
        if (column == s.text_column) {
            field = from;
            size = static_cast<std::size_t>(to - from);
        }
        if (*p != s.separator) break;
        start = p + 1;
    }
    const bool line_end = *p == '\n' || (*p == '\r' && p[1] == '\n');
    // An empty text may be a blank row's, which scan_record knows.
    if (!line_end || column != s.columns || size == 0) return nullptr;
    if (doubled) {
        // Each pair of quotes one quote: the text is shorter than its field.
        s.unquoted->resize(size);
        char* const to = s.unquoted->data();
        char* out = to;
        for (const char* q = field; q != field + size; ++q) {
            *out++ = *q;
            q += *q == s.quote ? 1 : 0;
        }
        field = to;
        size = static_cast<std::size_t>(out - to);
    }
    text = {field, size};
    return p + (*p == '\r' ? 2 : 1);
}

inline bool delimited_reader::quick(record& r) {
    const quick_scan s = quick_settings();
    if (!take_quick_record(in_, line_, r, [&](const char* at, std::string_view& text) {
            return quick_record(s, at, text);
        })) {
        return false;
    }
    r.copy = own_;
    return true;
}

template <class Take>
LEAGUE_RUN_APART long delimited_reader::quick_run(long most, Take& take) {
    if (!quick_) return 0;
    // Copies, kept in registers while take writes its bytes.
    const quick_scan s = quick_settings();
    Take t = take;
    const long n = take_quick_records(
        in_, line_, most,
        [&](const char* at, std::string_view& text) { return quick_record(s, at, text); }, t);
    take = t;
    return n;
}

}  // namespace league
