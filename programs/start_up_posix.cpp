// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "programs/start_up.h"

namespace league {

start_up::start_up(int argc, char** argv) : pointers_(argv, argv + argc) {
    pointers_.push_back(nullptr);
    // A closed standard descriptor would be the next one open() hands out:
    // the data file would be read as keys or written with the dialogue's
    // texts.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor: fd itself.
        static_cast<void>(::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY));
    }
    // A write beyond the file-size limit must fail and be reported, not kill
    // the program halfway through a command.
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
}

// The system takes the low byte itself.
int start_up::exit_status(int status) {
    return status;
}

}  // namespace league
