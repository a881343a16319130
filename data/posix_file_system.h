// SPDX-License-Identifier: MIT
// The file system of a POSIX system: the mechanism only, descriptors and
// flock; what an update means is entry_file's.
#pragma once

#include <signal.h>

#include "data/file_system.h"

namespace league {

// The real file system, through POSIX calls on descriptors.
class posix_file_system final : public file_system {
public:
    int open(const char* name, open_mode mode) override;
    long read_at(int handle, char* data, std::size_t size, std::int64_t offset) override;
    std::size_t write_at(int handle, const char* data, std::size_t size,
                         std::int64_t offset) override;
    bool sync(int handle, sync_kind kind) override;
    bool sync_directory(const char* name) override;
    // Ctrl-Z waits while the lock is held: a stopped program must not keep
    // the other one waiting. So do the signals that end the program: an
    // update is never left half made.
    bool lock(int handle) override;
    void unlock(int handle) override;
    void close(int handle) override;
    bool identify(int handle, file_identity& id) override;
    bool identify(const char* name, file_identity& id) override;
    bool remove_if_same(const char* name, int handle) override;

private:
    // The signal mask from before the lock: a stop or a signal waits until
    // it is given back.
    sigset_t before_lock_ = {};
};

}  // namespace league
