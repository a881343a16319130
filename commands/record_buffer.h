// SPDX-License-Identifier: MIT
// The bytes of standard input as the readers of records scan them: read a
// chunk at a time into one buffer, with a NUL and readable slack behind
// them so that a scan needs no bound of its own.
#pragma once

#include <cstddef>
#include <memory>

#include "commands/slot_scan.h"
#include "data/field_rules.h"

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
    explicit record_buffer(int from);

    // More bytes behind those not yet taken, which move to the front; false
    // at the end of input or when a read failed (failed set).
    bool fill();
    // Before the first record: a UTF-8 byte order mark is dropped.
    void start();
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

}  // namespace league
