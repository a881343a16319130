// SPDX-License-Identifier: MIT
// The records of --format=lines: a text a line, ended by LF or CRLF.
#pragma once

#include <bit>
#include <cstdint>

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

private:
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

// Inline, in the loop of its caller: it is most of what a record costs.
// The common line, read in one pass: whole in the buffer, ended by a line
// end, no byte that a field cannot store. False, with nothing taken, for
// any other, which scan_line reads.
inline bool lines_reader::quick(record& r) {
    const char* const base = in_.data.data();
    const char* const end = base + in_.end;
    const char* const start = base + in_.begin;
    if (line_ >= in_.next_bad_line) return false;
    // The stops of 32 bytes at a time, lowest first.
    const char* block = start;
    std::uint32_t stops = stop_.in32(block);
    while (stops == 0) {
        block += 32;
        if (block > end) return false;
        stops = stop_.in32(block);
    }
    const char* const p = block + std::countr_zero(stops);
    const std::size_t ending = *p == '\n' ? 1 : *p == '\r' && p[1] == '\n' ? 2 : 0;
    if (p == end || ending == 0 || p == start) return false;
    r.text = {start, static_cast<std::size_t>(p - start)};
    r.stored = in_.as_stored;
    r.clean = true;
    r.utf8 = in_.utf8;
    r.line = line_++;
    r.fault = nullptr;
    in_.begin = static_cast<std::size_t>(p + ending - base);
    return true;
}

}  // namespace league
