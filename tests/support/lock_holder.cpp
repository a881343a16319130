// SPDX-License-Identifier: MIT
#include "tests/support/lock_holder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace league::test {

// Takes a file's lock through a child process running flock(1) and probes it from this one. The
// constructor forks the child, then repeats lock_is_held until a probe is refused or ten seconds
// pass, so holds() tells which it was. release kills and reaps the child.
bool flock_installed() {
    return ::access("/usr/bin/flock", X_OK) == 0;
}

bool lock_is_held(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // LOCK_NB makes a conflict fail at once instead of waiting; a lock that was free is held only
    // until the close below.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

lock_holder::lock_holder(const std::string& path, bool shared) {
    pid_ = ::fork();
    if (pid_ == 0) {
        // No fork of its own: the PID that holds the lock is the one stopped.
        ::execl("/usr/bin/flock", "flock", "--no-fork", shared ? "--shared" : "--exclusive",
                path.c_str(), "sleep", "120", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pid_ > 0 && !holds_ && std::chrono::steady_clock::now() < deadline) {
        holds_ = lock_is_held(path);
        if (!holds_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

lock_holder::~lock_holder() {
    release();
}

void lock_holder::release() {
    // Lets the destructor follow an explicit release without a second kill.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace league::test
