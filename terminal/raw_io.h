// SPDX-License-Identifier: MIT
// Standard input and output as a parent may hand them over, non-blocking: a
// descriptor that is not ready yet is waited for, never taken for an end or
// an error.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace league {

// After a read or write that failed: true, once fd is ready for events, when
// it failed only because fd was not ready; then the call is made again.
inline bool waited_until_ready(int fd, short events) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    pollfd p = {fd, events, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    return true;
}

// All of bytes to fd, through interrupted and short writes and waits for a
// descriptor that is not ready. False, with errno (EIO when a write took
// nothing), when fd took less than all of it.
inline bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && (errno == EINTR || waited_until_ready(fd, POLLOUT))) continue;
        if (n == 0) errno = EIO;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace league
