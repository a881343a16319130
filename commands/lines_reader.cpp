// SPDX-License-Identifier: MIT
#include "commands/lines_reader.h"

namespace league {

next_result lines_reader::next_slow(record& r) {
    if (const std::optional<next_result> done = in_.opening(r, stopped_)) return *done;
    for (;;) {
        if (in_.begin == in_.end && !in_.fill()) {
            return in_.failed ? next_result::failed : next_result::end;
        }
        r.line = line_;
        if (!in_.whole([this] { return scan_line(); })) {
            // Refused, and the lines behind it read on, so that every bad
            // one is counted.
            r.fault = too_long_fault;
            line_ += in_.skip_line();
            return next_result::record;
        }
        // An empty line holds no text, as a spreadsheet's empty row.
        if (size_ != 0) break;
        line_ += line_ends_;
        in_.begin = line_end_;
    }
    r.text = {text_, size_};
    r.clean = clean_;
    r.stored = in_.as_stored;
    r.utf8 = in_.utf8;
    if (in_.bad_within(line_, line_)) in_.refuse_bad_line(r);
    line_ += line_ends_;
    in_.begin = line_end_;
    quick_ = true;
    return next_result::record;
}

// One line from begin: its text, whether it is clean, and where it ends;
// more when it does not end within what was read.
scan_state lines_reader::scan_line() {
    const char* const base = in_.data.data();
    const char* const end = base + in_.end;
    const char* const from = base + in_.begin;
    bool clean = true;
    bool escapes = false;
    const char* q = field_end(stop_, in_, from, '\n', '\n', clean, escapes);
    if (q == nullptr) return scan_state::more;
    text_ = from;
    size_ = static_cast<std::size_t>(q - from);
    clean_ = clean;
    line_ends_ = 0;
    if (q != end) {
        q += *q == '\r' ? 2 : 1;
        line_ends_ = 1;
    }
    line_end_ = static_cast<std::size_t>(q - base);
    return scan_state::done;
}

}  // namespace league
