// SPDX-License-Identifier: MIT
#include "data/posix_file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace league {

int posix_file_system::open(const char* name, open_mode mode) {
    // O_NONBLOCK: a FIFO of that name must not hang the program.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (mode) {
        case open_mode::read: flags |= O_RDONLY; break;
        // O_EXCL: only a file made here may be removed again.
        case open_mode::create: flags |= O_RDWR | O_CREAT | O_EXCL; break;
        case open_mode::update: flags |= O_RDWR; break;
    }
    int fd = -1;
    do {
        fd = ::open(name, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // Only a regular file can be a data file: a directory or a device of
    // that name is treated as missing.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

long posix_file_system::read_at(int handle, char* data, std::size_t size, std::int64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(handle, data + done, size - done,
                            static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

std::size_t posix_file_system::write_at(int handle, const char* data, std::size_t size,
                                        std::int64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(handle, data + done, size - done,
                             static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// A failed sync is never retried: the kernel may already have dropped the
// pages it could not write, and a second call would report success.
bool posix_file_system::sync(int handle, sync_kind kind) {
    return (kind == sync_kind::data ? ::fdatasync(handle) : ::fsync(handle)) == 0;
}

bool posix_file_system::sync_directory(const char* name) {
    const char* slash = std::strrchr(name, '/');
    const std::string directory(name,
                                slash == nullptr ? 0 : static_cast<std::size_t>(slash - name));
    const char* path = slash == nullptr ? "." : directory.empty() ? "/" : directory.c_str();
    int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // EINVAL: a file system that has nothing to sync for a directory.
    bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
}

// flock belongs to the open file, so closing another handle on the same file
// never drops it, unlike a POSIX record lock.
bool posix_file_system::lock(int handle) {
    // Nor may a signal end the program between the writes of one update:
    // it acts once the file is whole again.
    sigset_t stop;
    sigemptyset(&stop);
    for (int sig : {SIGTSTP, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&stop, sig);
    ::sigprocmask(SIG_BLOCK, &stop, &before_lock_);
    int r = 0;
    do {
        r = ::flock(handle, LOCK_EX);
    } while (r != 0 && errno == EINTR);
    if (r != 0) ::sigprocmask(SIG_SETMASK, &before_lock_, nullptr);
    return r == 0;
}

void posix_file_system::unlock(int handle) {
    ::flock(handle, LOCK_UN);
    // A Ctrl-Z or a signal that came meanwhile strikes now.
    ::sigprocmask(SIG_SETMASK, &before_lock_, nullptr);
}

void posix_file_system::close(int handle) {
    ::close(handle);
}

namespace {

void identity_of(const struct stat& st, file_identity& id) {
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.links = static_cast<std::uint64_t>(st.st_nlink);
    id.regular = S_ISREG(st.st_mode);
}

}  // namespace

bool posix_file_system::identify(int handle, file_identity& id) {
    struct stat st {};
    if (::fstat(handle, &st) != 0) return false;
    identity_of(st, id);
    return true;
}

bool posix_file_system::identify(const char* name, file_identity& id) {
    struct stat st {};
    if (::stat(name, &st) != 0) return false;
    identity_of(st, id);
    return true;
}

bool posix_file_system::remove_if_same(const char* name, int handle) {
    file_identity named;
    file_identity held;
    if (!identify(name, named) || !identify(handle, held) || !named.same_file(held)) {
        return false;
    }
    return ::unlink(name) == 0;
}

}  // namespace league
