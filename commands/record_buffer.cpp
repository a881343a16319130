// SPDX-License-Identifier: MIT
#include "commands/record_buffer.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "terminal/raw_io.h"

namespace league {

namespace {

constexpr std::size_t chunk = 65536;
// Readable bytes behind the NUL after what was read, for stop_finder.
constexpr std::size_t scan_slack = 32;

}  // namespace

void unset_bytes::grow(std::size_t n, std::size_t kept) {
    if (n <= size_) return;
    // Doubled at least, so that a long record is copied few times.
    n = std::max(n, 2 * size_);
    std::unique_ptr<char[]> bigger(new char[n]);
    if (kept > 0) std::memcpy(bigger.get(), bytes_.get(), kept);
    bytes_ = std::move(bigger);
    size_ = n;
}

record_buffer::record_buffer(int from, input_encoding named) : fd(from), named_(named) {
    data.grow(1 + scan_slack, 0);
    std::memset(data.data(), 0, data.size());
}

bool record_buffer::fill() {
    if (ended) return false;
    const std::size_t kept = end - begin;
    std::memmove(data.data(), data.data() + begin, kept);
    begin = 0;
    end = kept;
    // Room for two reads at once, so that what a record keeps of the last
    // one seldom makes it grow.
    const std::size_t needed = kept + chunk + 1 + scan_slack;
    data.grow(std::max(needed, 2 * chunk + 1 + scan_slack), kept);
    if (decoder_) return fill_decoded();
    const long n = read_some(fd, data.data() + end, chunk);
    if (n < 0) failed = true;
    if (n <= 0) {
        ended = true;
        end_here();
        return false;
    }
    end += static_cast<std::size_t>(n);
    end_here();
    return true;
}

long record_buffer::skip_line() {
    for (;;) {
        const char* const from = data.data() + begin;
        const auto* lf = static_cast<const char*>(std::memchr(from, '\n', end - begin));
        if (lf != nullptr) {
            begin = static_cast<std::size_t>(lf + 1 - data.data());
            return 1;
        }
        begin = end;
        if (!fill()) return 0;
    }
}

long record_buffer::skip_record(char quote, char separator) {
    long lines = 0;
    bool field_start = true;
    bool quoted = false;
    // A quote inside a quoted field: it closes it, unless a second follows.
    bool quote_seen = false;
    for (;;) {
        for (; begin < end; ++begin) {
            const char c = data[begin];
            if (quote_seen) {
                quote_seen = false;
                if (c == quote) continue;
                quoted = false;
            }
            if (quoted) {
                if (c == quote) quote_seen = true;
                if (c == '\n') ++lines;
                continue;
            }
            if (c == '\n') {
                ++begin;
                return lines + 1;
            }
            if (field_start && c == quote) quoted = true;
            field_start = c == separator;
        }
        if (!fill()) return lines;
    }
}

void record_buffer::end_here() {
    // The slack is cleared too: a scan reads it, though it stops before.
    std::memset(data.data() + end, 0, 1 + scan_slack);
}

// Read through the decoder: the text it makes goes behind what is kept.
bool record_buffer::fill_decoded() {
    raw_.grow(chunk, 0);
    const std::size_t before = end;
    while (end == before && !ended) {
        const long n = read_some(fd, raw_.data(), chunk);
        if (n < 0) failed = true;
        const auto size = static_cast<std::size_t>(std::max(n, 0L));
        data.grow(end + text_decoder::room_for(size) + 1 + scan_slack, end);
        char* const to = data.data() + end;
        char* const last = n > 0 ? decoder_->decode({raw_.data(), size}, to) : decoder_->finish(to);
        ended = n <= 0;
        end += static_cast<std::size_t>(last - to);
    }
    end_here();
    next_bad();
    return end != before;
}

void record_buffer::next_bad() {
    const std::vector<long>& lines = decoder_->bad_lines();
    next_bad_line = bad_at_ < lines.size() ? lines[bad_at_] : LONG_MAX;
}

bool record_buffer::bad_within(long first, long last) {
    if (!decoder_) return false;
    const std::vector<long>& lines = decoder_->bad_lines();
    while (bad_at_ < lines.size() && lines[bad_at_] < first) ++bad_at_;
    next_bad();
    return next_bad_line <= last;
}

bool record_buffer::refused_at_start(record& r) {
    if (start_fault_.empty() || start_told_) return false;
    start_told_ = true;
    r = record{};
    r.line = 1;
    r.fault = start_fault_.c_str();
    return true;
}

namespace {

const char* mark_name(input_encoding e) {
    return e == input_encoding::utf8      ? "UTF-8"
           : e == input_encoding::utf16le ? "UTF-16LE"
                                          : "UTF-16BE";
}

// NULs in every other byte and none between: UTF-16, Latin letters most
// of it, with no mark to say so. Any NUL refuses the input anyway, as no
// field can store one, so nothing that goes in today is taken for it.
const char* utf16_without_mark(std::string_view head) {
    const std::size_t n = std::min<std::size_t>(head.size(), 64) & ~std::size_t{1};
    std::size_t nul_even = 0;
    std::size_t nul_odd = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (head[i] == '\0') ++(i % 2 == 0 ? nul_even : nul_odd);
    }
    // Half the units or more, and two at least: one NUL is a typing slip.
    const std::size_t half = std::max<std::size_t>(n / 4, 2);
    if (nul_even == 0 && nul_odd >= half) return "utf-16le";
    if (nul_odd == 0 && nul_even >= half) return "utf-16be";
    return nullptr;
}

}  // namespace

void record_buffer::start() {
    if (started) return;
    started = true;
    // Enough to see a mark, or UTF-16 without one.
    while (end - begin < 64 && fill()) {
    }
    const std::string_view head(data.data() + begin, end - begin);
    input_encoding mark = input_encoding::unnamed;
    std::size_t mark_size = 0;
    if (head.starts_with("\xEF\xBB\xBF")) {
        mark = input_encoding::utf8;
        mark_size = 3;
    } else if (head.starts_with("\xFF\xFE")) {
        mark = input_encoding::utf16le;
        mark_size = 2;
    } else if (head.starts_with("\xFE\xFF")) {
        mark = input_encoding::utf16be;
        mark_size = 2;
    }
    if (mark != input_encoding::unnamed && named_ != input_encoding::unnamed && mark != named_) {
        start_fault_ = std::string("a ") + mark_name(mark) +
                       " byte-order mark, but --input-encoding=" + input_encoding_name(named_);
        return;
    }
    if (mark == input_encoding::unnamed && named_ == input_encoding::unnamed) {
        if (const char* guess = utf16_without_mark(head)) {
            start_fault_ = std::string(
                               "looks like UTF-16 without a byte-order mark; add "
                               "--input-encoding=") +
                           guess;
        }
        return;
    }
    begin += mark_size;
    const input_encoding chosen = mark != input_encoding::unnamed ? mark : named_;
    if (chosen == input_encoding::bytes) {
        as_stored = true;
        return;
    }
    // A UTF-8 mark alone leaves the bytes after it as they always were.
    if (chosen == input_encoding::utf8 && named_ == input_encoding::unnamed) return;
    utf8 = true;
    decoder_ = std::make_unique<text_decoder>(chosen);
    // What was read before the decoder is decoded first, from where it
    // was read into a buffer of its own.
    unset_bytes read_already;
    std::swap(read_already, data);
    const std::string_view first(read_already.data() + begin, end - begin);
    begin = 0;
    data.grow(text_decoder::room_for(first.size()) + 1 + scan_slack, 0);
    char* last = decoder_->decode(first, data.data());
    if (ended) last = decoder_->finish(last);
    end = static_cast<std::size_t>(last - data.data());
    end_here();
    next_bad();
}

}  // namespace league
