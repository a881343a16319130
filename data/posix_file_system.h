// SPDX-License-Identifier: MIT
// The file system of a POSIX system: the mechanism only, descriptors and
// flock; what an update means is entry_file's.
#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>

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
    // the other one waiting.
    lock_result lock(int handle, lock_kind kind, int wait_ms) override;
    void unlock(int handle) override;
    void close(int handle) override;
    bool identify(int handle, file_identity& id) override;
    bool identify(const char* name, file_identity& id) override;
    bool remove_if_same(const char* name, int handle) override;
    int open_beside(const char* name, const file_identity& like, bool create) override;
    bool truncate(int handle, std::int64_t size) override;
    bool rename_over(const char* from, const char* to) override;
    std::int64_t now() override;
    int utc_offset(std::int64_t when) override;
    std::string user_name() override;
    int last_error() const override { return error_; }
    std::string reason(int code) const override;
    bool leads_nowhere(int code) const override {
        return code == ENOENT || code == ENOTDIR || code == not_regular;
    }
    bool names_nothing(int code) const override { return code == ENOENT; }

    // A name that stands for something other than a regular file.
    static constexpr int not_regular = -2;
    // Another user's symbolic link in a shared folder, which is not followed.
    static constexpr int shared_link = -3;
    // A file beside the data file that another user may have put there.
    static constexpr int not_trusted = -4;

private:
    // A handle on the name, or -1 with error_ set.
    int open_name(const char* name, int flags);
    // The symbolic link at the name, judged and followed: a handle, -1, or
    // swapped when the link changed while it was followed.
    int open_link(const char* name, int flags);
    bool may_follow(const char* name, const struct stat& link);
    static constexpr int swapped = -2;

    template <typename T>
    T failed(T result) {
        error_ = errno;
        return result;
    }

    int error_ = 0;
    // The signal mask from before the lock: a stop or a signal waits until
    // it is given back.
    sigset_t before_lock_ = {};
};

}  // namespace league
