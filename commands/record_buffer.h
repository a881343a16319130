// SPDX-License-Identifier: MIT
// The bytes of standard input as the readers of records scan them: read a
// chunk at a time into one buffer, with a NUL and readable slack behind
// them so that a scan needs no bound of its own.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "commands/record.h"
#include "commands/slot_scan.h"
#include "data/field_rules.h"
#include "data/text_encoding.h"

// A reader's loop over its quick records, a function of its own: the
// registers are then its own, not shared with its caller's loop.
#if defined(__GNUC__) || defined(__clang__)
#define LEAGUE_RUN_APART [[gnu::noinline]]
#else
#define LEAGUE_RUN_APART
#endif

namespace league {

// A record this long fits no field: what is read is enough to refuse it,
// and nothing behind it is read.
inline constexpr std::size_t longest_record = std::size_t{1} << 20;
inline constexpr const char* too_long_fault = "a record longer than 1 MiB";

enum class scan_state { done, more, fault };

// Bytes that are written before they are read: growing them keeps what
// they hold and clears nothing.
class unset_bytes {
public:
    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    char& operator[](std::size_t i) { return bytes_[i]; }
    char operator[](std::size_t i) const { return bytes_[i]; }
    // At least n bytes, the first kept of them as they were.
    void grow(std::size_t n, std::size_t kept);

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
};

struct record_buffer {
    // named: what --input-encoding says the input is in.
    explicit record_buffer(int from, input_encoding named = input_encoding::unnamed);

    // More bytes behind those not yet taken, which move to the front; false
    // at the end of input or when a read failed (failed set).
    bool fill();
    // Before the first record: a byte order mark, or the encoding named,
    // decides how the bytes are read; a UTF-8 mark alone is dropped.
    void start();
    // The fault of the whole input that start found, as line 1's, once;
    // false when there is none.
    bool refused_at_start(record& r);
    // What every reader does before a record: r cleared, start, and then
    // the end once stopped, or the whole input's refusal as a record, which
    // stops the reading; nullopt to read on.
    std::optional<next_result> opening(record& r, bool& stopped) {
        r = record{};
        start();
        if (stopped) return failed ? next_result::failed : next_result::end;
        if (!refused_at_start(r)) return std::nullopt;
        stopped = true;
        return next_result::record;
    }
    // A line from first to last held what is no text of the encoding; the
    // lines before first are behind the reading.
    bool bad_within(long first, long last);
    // r refused for such a line.
    void refuse_bad_line(record& r) const {
        r.fault = decoder_->fault();
        r.clean = false;
    }
    // The byte at begin, or -1 at the end of input.
    int peek() {
        if (begin == end && !fill()) return -1;
        return static_cast<unsigned char>(data[begin]);
    }
    // Scans until the record ends within what was read, reading more as it
    // needs; false when it grows past longest_record.
    template <class Scan>
    bool whole(Scan scan) {
        while (scan() == scan_state::more) {
            if (end - begin > longest_record) return false;
            fill();
        }
        return true;
    }

    // Past the rest of a record too long to keep, to the line feed that
    // ends its line: the line ends passed, 0 or 1.
    long skip_line();
    // The same for a csv record, whose quoted fields hold line feeds and
    // separators: past the line feed that ends it, outside quotes; the
    // line ends passed.
    long skip_record(char quote, char separator);
    // The NUL behind the bytes read, and the slack behind it.
    void end_here();

    int fd;
    // The bytes read and not yet taken are from begin to end.
    unset_bytes data;
    std::size_t begin = 0;
    std::size_t end = 0;
    bool ended = false;
    bool failed = false;
    bool started = false;
    // What start decided: the texts are UTF-8 whatever the locale (decoded
    // or checked), or bytes to be stored as they are.
    bool utf8 = false;
    bool as_stored = false;
    // The first line not yet behind the reading that held what is no text;
    // LONG_MAX for none. A quick path takes no record from there on.
    long next_bad_line = LONG_MAX;

private:
    bool fill_decoded();
    void next_bad();

    input_encoding named_;
    std::unique_ptr<text_decoder> decoder_;
    // What is read before it is decoded.
    unset_bytes raw_;
    std::size_t bad_at_ = 0;
    std::string start_fault_;
    bool start_told_ = false;
};

// The end of a field from q: a line end, the separator, or the end of
// input; nullptr when it may lie beyond what was read. stop finds the
// separator and the escape. clean: the field holds no byte that a field
// cannot store; escapes: it holds the escape.
inline const char* field_end(const stop_finder& stop, const record_buffer& in, const char* q,
                             char separator, char escape, bool& clean, bool& escapes) {
    const char* const end = in.data.data() + in.end;
    for (;; ++q) {
        // The NUL behind the bytes stops it in time.
        q = stop.next(q);
        const char c = *q;
        if (c == '\n' || c == separator) return q;
        if (q == end) return in.ended ? q : nullptr;
        if (c == '\r') {
            if (q + 1 == end && !in.ended) return nullptr;
            if (q[1] == '\n') return q;
            clean = false;
        } else if (c == escape) {
            escapes = true;
        } else if (!field_can_store(static_cast<unsigned char>(c))) {
            clean = false;
        }
    }
}

// A reader's quick path over the records from in.begin on, none from the
// first bad line on. scan(at, text) gives the end of the record at at and
// its text, or nullptr where the record needs the slow path.

// One record into r, line its line; false where the slow path takes it.
template <class Scan>
LEAGUE_SCAN_INLINE bool take_quick_record(record_buffer& in, long& line, record& r,
                                          const Scan& scan) {
    if (line >= in.next_bad_line) return false;
    const char* const base = in.data.data();
    std::string_view text;
    const char* const after = scan(base + in.begin, text);
    if (after == nullptr) return false;
    r.text = text;
    r.stored = in.as_stored;
    r.clean = true;
    r.utf8 = in.utf8;
    r.line = line++;
    r.fault = nullptr;
    in.begin = static_cast<std::size_t>(after - base);
    return true;
}

// Up to most records, each text handed to take until it says false: how
// many it took.
template <class Scan, class Take>
LEAGUE_SCAN_INLINE long take_quick_records(record_buffer& in, long& line, long most,
                                           const Scan& scan, Take& take) {
    const long count = std::min(most, in.next_bad_line - line);
    const char* const base = in.data.data();
    const char* at = base + in.begin;
    long n = 0;
    for (; n < count; ++n) {
        std::string_view text;
        const char* const after = scan(at, text);
        if (after == nullptr || !take(text)) break;
        at = after;
    }
    line += n;
    in.begin = static_cast<std::size_t>(at - base);
    return n;
}

}  // namespace league
