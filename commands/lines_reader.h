// SPDX-License-Identifier: MIT
// The records of --format=lines: a text a line, ended by LF or CRLF.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>

#include "commands/record.h"
#include "commands/record_buffer.h"
#include "commands/slot_scan.h"

namespace league {

class lines_reader {
public:
    lines_reader(int fd, const input_settings& settings)
        : in_(fd, settings.encoding), stop_('\n', '\n') {}

    bool copies_all() const { return in_.as_stored; }
    next_result next(record& r) {
        if (quick_ && quick(r)) return next_result::record;
        return next_slow(r);
    }
    // As delimited_reader's: the quick lines from here on, each given to
    // take, until one is no quick line or take refuses it.
    template <class Take>
    long quick_run(long most, Take& take);
    long line() const { return line_; }
    bool stored() const { return in_.as_stored; }
    bool copy() const { return false; }

private:
    static const char* quick_line(const stop_finder& stop, const char* end, const char* start,
                                  std::string_view& text);
    bool quick(record& r);
    next_result next_slow(record& r);
    scan_state scan_line();

    record_buffer in_;
    stop_finder stop_;
    // quick may be tried: the byte order mark is behind, nothing ended the
    // reading.
    bool quick_ = false;
    bool stopped_ = false;
    long line_ = 1;
    // The line scan_line found.
    const char* text_ = nullptr;
    std::size_t size_ = 0;
    bool clean_ = false;
    std::size_t line_end_ = 0;
    long line_ends_ = 0;
};

// The common line, read in one pass: whole in the buffer, ended by a line
// end, not empty, no byte that a field cannot store. nullptr for any other,
// which scan_line reads; else where the next line starts, with its text.
LEAGUE_ROW_INLINE const char* lines_reader::quick_line(const stop_finder& stop, const char* end,
                                                       const char* start, std::string_view& text) {
    // The stops of 32 bytes at a time, lowest first.
    const char* block = start;
    std::uint32_t stops = stop.in32(block);
    while (stops == 0) {
        block += 32;
        if (block > end) return nullptr;
        stops = stop.in32(block);
    }
    const char* const p = block + std::countr_zero(stops);
    const std::size_t ending = *p == '\n' ? 1 : *p == '\r' && p[1] == '\n' ? 2 : 0;
    if (p == end || ending == 0 || p == start) return nullptr;
    text = {start, static_cast<std::size_t>(p - start)};
    return p + ending;
}

inline bool lines_reader::quick(record& r) {
    const char* const end = in_.data.data() + in_.end;
    return take_quick_record(in_, line_, r, [&](const char* at, std::string_view& text) {
        return quick_line(stop_, end, at, text);
    });
}

template <class Take>
LEAGUE_RUN_APART long lines_reader::quick_run(long most, Take& take) {
    if (!quick_) return 0;
    // Copies, kept in registers while take writes its bytes.
    const stop_finder stop = stop_;
    const char* const end = in_.data.data() + in_.end;
    Take t = take;
    const long n = take_quick_records(
        in_, line_, most,
        [&](const char* at, std::string_view& text) { return quick_line(stop, end, at, text); }, t);
    take = t;
    return n;
}

}  // namespace league
