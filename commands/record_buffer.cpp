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

record_buffer::record_buffer(int from) : fd(from) {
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

void record_buffer::end_here() {
    // The slack is cleared too: a scan reads it, though it stops before.
    std::memset(data.data() + end, 0, 1 + scan_slack);
}

void record_buffer::start() {
    if (started) return;
    started = true;
    while (end - begin < 3 && fill()) {
    }
    if (std::string_view(data.data() + begin, end - begin).starts_with("\xEF\xBB\xBF")) begin += 3;
}

}  // namespace league
