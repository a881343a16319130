// SPDX-License-Identifier: MIT
#include "commands/record_buffer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "terminal/raw_io.h"

namespace league {

namespace {

constexpr std::size_t chunk = 65536;
// Readable bytes behind the NUL after what was read, for stop_finder.
constexpr std::size_t scan_slack = 32;

}  // namespace

record_buffer::record_buffer(int from) : fd(from), data(1 + scan_slack, '\0') {}

bool record_buffer::fill() {
    if (ended) return false;
    const std::size_t kept = end - begin;
    std::memmove(data.data(), data.data() + begin, kept);
    begin = 0;
    end = kept;
    // Room for two reads at once, so that what a record keeps of the last
    // one seldom makes it grow.
    const std::size_t needed = kept + chunk + 1 + scan_slack;
    if (data.size() < needed) data.resize(std::max(needed, 2 * chunk + 1 + scan_slack));
    const long n = read_some(fd, data.data() + end, chunk);
    if (n < 0) failed = true;
    if (n <= 0) {
        ended = true;
        data[end] = '\0';
        return false;
    }
    end += static_cast<std::size_t>(n);
    data[end] = '\0';
    return true;
}

void record_buffer::start() {
    if (started) return;
    started = true;
    while (end - begin < 3 && fill()) {
    }
    if (std::string_view(data.data() + begin, end - begin).starts_with("\xEF\xBB\xBF")) begin += 3;
}

}  // namespace league
