// SPDX-License-Identifier: MIT
// The lock of one update or reading of the data file, let go when it ends.
#pragma once

#include "data/file_system.h"

namespace league {

// Holds the file's lock for one update or reading, taken before. The handle
// is followed by reference: follow_name may replace it.
class file_lock {
public:
    file_lock(file_system& files, int& handle, lock_result taken)
        : files_(files), handle_(handle), held_(taken == lock_result::held) {}
    ~file_lock() {
        if (held_) files_.unlock(handle_);
    }
    file_lock(const file_lock&) = delete;
    file_lock& operator=(const file_lock&) = delete;
    bool held() const { return held_; }

private:
    file_system& files_;
    int& handle_;
    bool held_;
};

}  // namespace league
