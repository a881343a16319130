// SPDX-License-Identifier: MIT
// Another program that holds the lock on a data file: flock(1) from
// util-linux, started by the test and stopped by its own PID.
#pragma once

#include <sys/types.h>

#include <string>

namespace league::test {

// False where flock(1) is not installed.
bool flock_installed();

class lock_holder {
public:
    // Holds path's lock (shared or exclusive) until release, and returns once
    // it is held: a program that tries for it must wait.
    explicit lock_holder(const std::string& path, bool shared = false);
    ~lock_holder();
    lock_holder(const lock_holder&) = delete;
    lock_holder& operator=(const lock_holder&) = delete;

    // True once the lock was seen held by it.
    bool holds() const { return holds_; }
    // Ends flock(1), and with it the lock.
    void release();

private:
    pid_t pid_ = -1;
    bool holds_ = false;
};

// True when an exclusive lock on path could not be had at once.
bool lock_is_held(const std::string& path);

}  // namespace league::test
