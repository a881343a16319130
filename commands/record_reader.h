// SPDX-License-Identifier: MIT
// The records of standard input as add - reads them, in each format that
// list writes and as spreadsheets export: lines, tsv, csv (RFC 4180) and
// json. Owns the buffer they are read into and the choice of a column.
#pragma once

#include <bit>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "commands/slot_scan.h"

namespace league {

enum class record_format { lines, tsv, csv, json };

// Which field of a tsv or csv record holds the text.
struct column_choice {
    // From 1; 0 when none was given.
    int number = 0;
    // A column of the header, by its name; empty when none was given.
    std::string_view name;
    // The first record is a header, whatever it holds.
    bool header = false;
};

// The column, from 1, that name stands for among a header's names, in
// either case of ASCII letters; 0, with why, when none or two do.
int column_by_name(const std::vector<std::string_view>& names, std::string_view name,
                   std::string& why);

struct record {
    // Valid until the next call of next.
    std::string_view text;
    // The bytes as the file keeps them (json's hex): no code page applies.
    bool stored = false;
    // No byte in text that a field cannot store, found while reading; false
    // only says that the text must be looked at again.
    bool clean = false;
    // The record's first physical line, from 1.
    long line = 0;
    // UTF-8 whatever the locale (json): a code page takes it from UTF-8.
    bool utf8 = false;
    // Why the record itself cannot be read, valid as text is; nullptr when
    // it can.
    const char* fault = nullptr;
};

class record_reader {
public:
    record_reader(int fd, record_format format, const column_choice& column);

    // usage: the choice of a column does not fit the input (usage_message
    // says why); failed: a read failed, errno set.
    enum class result { record, end, failed, usage };
    result next(record& r) {
        if (quick_ && quick(r)) return result::record;
        return next_slow(r);
    }
    const std::string& usage_message() const { return usage_; }

private:
    // A field of the record being read: in the buffer, or decoded into
    // decoded_.
    struct field {
        std::size_t at;
        std::size_t size;
        bool decoded;
        bool clean;
    };
    enum class scan { done, more, fault };

    bool fill();
    bool quick(record& r);
    result next_slow(record& r);
    result next_delimited(record& r);
    result first_delimited();
    scan scan_record();
    scan scan_csv_quoted(const char*& q, long& lines);
    void tsv_unescape(std::size_t first, std::size_t size);
    std::string_view field_text(const field& f) const;
    // Every field of the first record, which decides the column; after it,
    // the text's field alone.
    void add_field(const field& f);
    // The record scan_record found, as r: its text column, or its fault.
    void take_column(record& r);

    result next_json(record& r);
    int peek();
    void skip_space();
    bool json_string(std::string& out);
    bool json_skip(int depth);
    bool json_member_name(std::string& name);
    bool json_object(record& r);
    result json_fault(record& r, const char* why);

    int fd_;
    record_format format_;
    column_choice column_;
    // What ends a field of the format: its separator (a line end where it
    // has none) and its escape (the separator where it has none).
    char separator_;
    char escape_;
    // What starts a quoted field: a quote in csv, a NUL elsewhere.
    char quote_;
    stop_finder stop_;
    // The bytes read and not yet taken, from begin_ to end_, and a NUL
    // behind them, so that a scan needs no bound of its own.
    std::vector<char> data_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;
    bool failed_ = false;
    bool started_ = false;
    bool stopped_ = false;
    // quick may be tried: the column is known, nothing ended the reading.
    bool quick_ = false;
    long line_ = 1;

    // The record scan_record found.
    std::vector<field> fields_;
    int field_count_ = 0;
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
    std::string usage_;
    std::string column_fault_;

    // json: where in the array the reading stands.
    enum class json_at { start, first, item, end } json_ = json_at::start;
    std::string json_text_;
    std::string json_hex_;
    std::string json_bytes_;
    std::string json_key_;
    std::string json_skipped_;
    const char* json_why_ = nullptr;
};

// Inline, in the loop of its caller: it is most of what a record costs.
// The common record, read in one pass: whole in the buffer, ended by a line
// end, no field quoted or escaped, no byte that a field cannot store. False,
// with nothing taken, for any other, which scan_record reads.
inline bool record_reader::quick(record& r) {
    const char* const base = data_.data();
    const char* const end = base + end_;
    const char* start = base + begin_;
    const char* text = nullptr;
    std::size_t size = 0;
    // The stops of 32 bytes at a time, lowest first.
    const char* block = start;
    std::uint32_t stops = stop_.in32(block);
    const char* q = nullptr;
    for (int column = 1;; ++column) {
        if (*start == quote_) return false;
        while (stops == 0) {
            block += 32;
            if (block > end) return false;
            stops = stop_.in32(block);
        }
        const char* p = block + std::countr_zero(stops);
        stops &= stops - 1;
        const char c = *p;
        const bool line_end = c == '\n' || (c == '\r' && p[1] == '\n');
        if (p == end || (!line_end && c != separator_)) return false;
        if (column == text_column_) {
            text = start;
            size = static_cast<std::size_t>(p - start);
        }
        if (line_end) {
            if (column != columns_) return false;
            q = p + (c == '\r' ? 2 : 1);
            break;
        }
        start = p + 1;
    }
    if (text == nullptr) return false;
    r.text = {text, size};
    r.stored = false;
    r.clean = true;
    r.utf8 = false;
    r.line = line_++;
    r.fault = nullptr;
    begin_ = static_cast<std::size_t>(q - base);
    return true;
}

}  // namespace league
