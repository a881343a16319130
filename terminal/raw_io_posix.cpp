// SPDX-License-Identifier: MIT
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "terminal/raw_io.h"

namespace league {

namespace {

// After a read or write that failed: true, once fd is ready for events, when
// it failed only because fd was not ready; then the call is made again.
bool waited_until_ready(int fd, short events) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd p = {fd, events, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace

long read_some(int fd, char* data, std::size_t size) {
    for (;;) {
        ssize_t n = ::read(fd, data, size);
        if (n >= 0) return static_cast<long>(n);
        if (errno != EINTR && !waited_until_ready(fd, POLLIN)) return -1;
    }
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && (errno == EINTR || waited_until_ready(fd, POLLOUT))) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool readable_within(int fd, int milliseconds) {
    pollfd p = {fd, POLLIN, 0};
    int n = 0;
    do {
        n = ::poll(&p, 1, milliseconds);
    } while (n < 0 && errno == EINTR);
    return n != 0;  // an error or a hang-up is for the read to find
}

bool is_terminal(int fd) {
    return ::isatty(fd) == 1;
}

window_size terminal_window_size(int fd) {
    winsize ws = {};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0) return {};
    return {ws.ws_row, ws.ws_col};
}

}  // namespace league
