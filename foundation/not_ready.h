// SPDX-License-Identifier: MIT
// Standard input and output as a parent may hand them over, non-blocking: a
// descriptor that is not ready yet is waited for, never taken for an end or
// an error.
#pragma once

#include <poll.h>

#include <cerrno>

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

}  // namespace league
