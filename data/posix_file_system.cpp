// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "data/native_file_system.h"

namespace league {

namespace {

int open_retrying(const char* name, int flags) {
    int fd = -1;
    do {
        fd = ::open(name, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// The folder that holds the name, as the kernel judges a link in it.
std::string folder_of(const char* name) {
    const char* slash = std::strrchr(name, '/');
    if (slash == nullptr) return ".";
    if (slash == name) return "/";
    return {name, static_cast<std::size_t>(slash - name)};
}

bool same_inode(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Another user's link in a folder that everyone may write and that keeps
// its files to their owners is not followed: whoever planted it chose where
// root's writes go. The kernel's protected_symlinks says the same, but may
// be off. 0, or why the link is not followed.
int follow_refusal(const char* name, const struct stat& link) {
    struct stat folder {};
    if (::stat(folder_of(name).c_str(), &folder) != 0) return errno;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    if (!shared || link.st_uid == ::geteuid() || link.st_uid == folder.st_uid) return 0;
    return native_file_system::shared_link;
}

}  // namespace

template <typename T>
T native_file_system::failed(T result) {
    error_ = errno;
    return result;
}

bool native_file_system::leads_nowhere(int code) const {
    return code == ENOENT || code == ENOTDIR || code == not_regular;
}

bool native_file_system::held_open(int) const {
    return false;
}

bool native_file_system::names_nothing(int code) const {
    return code == ENOENT;
}

// The link is judged, then followed one step at a time, each link on the way
// judged in its own folder as the kernel's rule would: a link of our own may
// lead to a name in a shared folder where another user has planted one. The
// file opened must be the one that the same link leads to, or it was
// swapped in between: then swapped.
int native_file_system::open_link(const char* name, int flags, int hops) {
    // As many as the kernel follows on one path.
    constexpr int most_hops = 40;
    struct stat link {};
    if (::lstat(name, &link) != 0) return failed(-1);
    if (!S_ISLNK(link.st_mode) || hops >= most_hops) {
        // Links in a loop on the way to the name, or too many.
        error_ = ELOOP;
        return -1;
    }
    if (const int refused = follow_refusal(name, link); refused != 0) {
        error_ = refused;
        return -1;
    }
    std::string target(static_cast<std::size_t>(link.st_size) + 1, '\0');
    const ssize_t length = ::readlink(name, target.data(), target.size());
    if (length < 0) return failed(-1);
    if (static_cast<std::size_t>(length) != target.size() - 1) return swapped;
    target.resize(static_cast<std::size_t>(length));
    const std::string next =
        !target.empty() && target.front() == '/' ? target : folder_of(name) + "/" + target;
    int fd = open_retrying(next.c_str(), flags);
    if (fd < 0 && errno == ELOOP) {
        fd = open_link(next.c_str(), flags, hops + 1);
        if (fd < 0) return fd;
    } else if (fd < 0) {
        error_ = errno == EISDIR ? not_regular : errno;
        return -1;
    }
    struct stat again {};
    struct stat target_now {};
    struct stat held {};
    if (::lstat(name, &again) == 0 && same_inode(again, link) && again.st_uid == link.st_uid &&
        ::stat(name, &target_now) == 0 && ::fstat(fd, &held) == 0 && same_inode(target_now, held)) {
        return fd;
    }
    ::close(fd);
    return swapped;
}

int native_file_system::open_name(const char* name, int flags) {
    constexpr int tries = 3;
    for (int i = 0; i < tries; ++i) {
        const int fd = open_retrying(name, flags);
        if (fd >= 0) return fd;
        if (errno == EISDIR) {
            // Said as for any name that is no regular file, whatever the mode.
            error_ = not_regular;
            return -1;
        }
        // ELOOP: a link at the name. O_EXCL never follows one.
        if (errno != ELOOP || (flags & O_EXCL) != 0) return failed(-1);
        const int followed = open_link(name, flags, 0);
        if (followed != swapped) return followed;
    }
    error_ = EAGAIN;
    return -1;
}

int native_file_system::open(const char* name, open_mode mode) {
    // O_NONBLOCK: a FIFO of that name must not hang the program; O_NOCTTY: a
    // terminal of that name must not become the program's own.
    int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
    switch (mode) {
        case open_mode::read: flags |= O_RDONLY; break;
        // O_EXCL: only a file made here may be removed again.
        case open_mode::create: flags |= O_RDWR | O_CREAT | O_EXCL; break;
        case open_mode::update: flags |= O_RDWR; break;
    }
    const int fd = open_name(name, flags);
    if (fd < 0) return -1;
    // Only a regular file can be a data file: a directory or a device of
    // that name is treated as missing. Judged on the handle, before any read.
    struct stat st {};
    const bool stated = ::fstat(fd, &st) == 0;
    if (!stated || !S_ISREG(st.st_mode)) {
        error_ = stated ? not_regular : errno;
        ::close(fd);
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        error_ = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

long native_file_system::read_at(int handle, char* data, std::size_t size, std::int64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(handle, data + done, size - done,
                            static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failed(-1L);
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

std::size_t native_file_system::write_at(int handle, const char* data, std::size_t size,
                                         std::int64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(handle, data + done, size - done,
                             static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error_ = errno;
        // A write that makes no progress would never end.
        if (n == 0) error_ = ENOSPC;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// A failed sync is never retried: the kernel may already have dropped the
// pages it could not write, and a second call would report success.
bool native_file_system::sync(int handle, sync_kind kind) {
#if defined(__APPLE__)
    // macOS's fsync leaves the data in the drive's cache; F_FULLFSYNC does
    // not, where the file system knows it.
    static_cast<void>(kind);
    if (::fcntl(handle, F_FULLFSYNC) == 0) return true;
    if (errno != ENOTSUP && errno != EINVAL) return failed(false);
    if (::fsync(handle) == 0) return true;
#elif defined(__linux__) || (defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0)
    if ((kind == sync_kind::data ? ::fdatasync(handle) : ::fsync(handle)) == 0) return true;
#else
    // No fdatasync here: fsync does all of it.
    static_cast<void>(kind);
    if (::fsync(handle) == 0) return true;
#endif
    return failed(false);
}

bool native_file_system::sync_directory(const char* name) {
    int fd = ::open(folder_of(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failed(false);
    // EINVAL: a file system that has nothing to sync for a directory.
    bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    if (!synced) error_ = errno;
    ::close(fd);
    return synced;
}

namespace {

std::int64_t now_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1000000;
}

// The byte that the Windows build locks with LockFileEx. wine, and Samba for
// its Windows clients, turn that lock into a POSIX record lock on the byte,
// which flock never sees: both are taken.
constexpr off_t windows_lock_byte = off_t{1} << 62;
static_assert(sizeof(off_t) >= 8, "the Windows build's lock byte needs a 64-bit off_t");

// A record lock of the open file description, as flock is: closing another
// descriptor on the file never drops it, unlike a process's record lock.
// 0, or errno.
int record_lock(int fd, short type, bool wait) {
#ifdef F_OFD_SETLK
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = windows_lock_byte;
    range.l_len = 1;
    return ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) == 0 ? 0 : errno;
#else
    static_cast<void>(fd);
    static_cast<void>(type);
    static_cast<void>(wait);
    return EOPNOTSUPP;
#endif
}

// A file system, or a kernel before 3.15 (EINVAL), without such locks:
// flock alone keeps the programs of this build apart.
bool no_record_locks(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL;
}

}  // namespace

// flock first, then the record lock; never a wait for flock while the record
// lock is held, so that two programs of either build cannot wait for each
// other. flock belongs to the open file, so closing another handle on the
// same file never drops it.
lock_result native_file_system::lock(int handle, lock_kind kind, int wait_ms) {
    sigset_t stop;
    sigemptyset(&stop);
    for (int sig : {SIGTSTP, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&stop, sig);
    const int how = kind == lock_kind::shared ? LOCK_SH : LOCK_EX;
    const short record = kind == lock_kind::shared ? F_RDLCK : F_WRLCK;
    const std::int64_t deadline = now_ms() + std::max(wait_ms, 0);
    // Waiting for ever blocks in the calls, where the signals act; a signal
    // that comes between the lock and the mask ends a program that has
    // written nothing yet.
    const bool block = wait_ms == wait_forever;
    long pause_us = 1000;
    // Short pauses first: most updates hold the lock for milliseconds.
    const auto pause = [&] {
        const std::int64_t left = deadline - now_ms();
        if (left <= 0) return false;
        const long us = std::min<long>(pause_us, static_cast<long>(left) * 1000);
        timespec t{us / 1000000, (us % 1000000) * 1000};
        ::nanosleep(&t, nullptr);
        pause_us = std::min(pause_us * 2, 50000L);
        return true;
    };
    bool flocked = false;
    for (;;) {
        if (!flocked) {
            if (::flock(handle, how | (block ? 0 : LOCK_NB)) != 0) {
                if (errno == EINTR) continue;
                if (errno != EWOULDBLOCK) return failed(lock_result::failed);
                if (!pause()) return lock_result::busy;
                continue;
            }
            flocked = true;
        }
        const int error = record_lock(handle, record, block);
        if (error == 0 || no_record_locks(error)) break;
        if (error == EINTR) continue;
        if (error != EAGAIN && error != EACCES) {
            ::flock(handle, LOCK_UN);
            error_ = error;
            return lock_result::failed;
        }
        if (!pause()) {
            ::flock(handle, LOCK_UN);
            return lock_result::busy;
        }
    }
    sigset_t before{};
    ::sigprocmask(SIG_BLOCK, &stop, &before);
    static_assert(sizeof before <= sizeof before_lock_);
    std::memcpy(before_lock_, &before, sizeof before);
    return lock_result::held;
}

void native_file_system::unlock(int handle) {
    // In the reverse order of the taking.
    record_lock(handle, F_UNLCK, false);
    ::flock(handle, LOCK_UN);
    // A Ctrl-Z or a signal that came meanwhile strikes now.
    sigset_t before{};
    std::memcpy(&before, before_lock_, sizeof before);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void native_file_system::close(int handle) {
    ::close(handle);
}

namespace {

void identity_of(const struct stat& st, file_identity& id) {
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.links = static_cast<std::uint64_t>(st.st_nlink);
    id.regular = S_ISREG(st.st_mode);
    id.size = static_cast<std::int64_t>(st.st_size);
    id.owner = static_cast<std::uint32_t>(st.st_uid);
    id.group = static_cast<std::uint32_t>(st.st_gid);
    id.permissions = static_cast<std::uint32_t>(st.st_mode & 0777);
}

}  // namespace

bool native_file_system::identify(int handle, file_identity& id) {
    struct stat st {};
    if (::fstat(handle, &st) != 0) return failed(false);
    identity_of(st, id);
    return true;
}

bool native_file_system::identify(const char* name, file_identity& id) {
    struct stat st {};
    if (::stat(name, &st) != 0) return failed(false);
    identity_of(st, id);
    return true;
}

bool native_file_system::remove_if_same(const char* name, int handle) {
    file_identity named;
    file_identity held;
    if (!identify(name, named) || !identify(handle, held) || !named.same_file(held)) {
        return false;
    }
    return ::unlink(name) == 0 || failed(false);
}

int native_file_system::open_beside(const char* name, const file_identity& like, open_mode mode) {
    // O_NOFOLLOW: a link planted at the name must not lead the write
    // elsewhere; O_NOCTTY and O_NONBLOCK: a device or FIFO there must
    // neither become the terminal nor hang the program.
    const bool create = mode == open_mode::create;
    int flags = (mode == open_mode::read ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY |
                O_NONBLOCK;
    if (create) flags |= O_CREAT | O_EXCL;
    const auto bits = static_cast<mode_t>(like.permissions & 0666);
    int fd = -1;
    do {
        fd = ::open(name, flags, create ? bits : 0);
    } while (fd < 0 && errno == EINTR);
    // A symbolic link is no regular file, whatever it leads to, nor is a
    // directory.
    if (fd < 0 && (errno == ELOOP || errno == EISDIR)) {
        error_ = not_regular;
        return -1;
    }
    if (fd < 0) return failed(-1);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        failed(0);
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        error_ = not_regular;
        ::close(fd);
        return -1;
    }
    if (create) {
        // The data file's owner and group where this user may give them;
        // a group it cannot give gets no access at all.
        auto given = static_cast<mode_t>(like.permissions & 0666);
        if (::fchown(fd, static_cast<uid_t>(like.owner), static_cast<gid_t>(like.group)) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), static_cast<gid_t>(like.group)) != 0 &&
            st.st_gid != static_cast<gid_t>(like.group)) {
            given &= ~static_cast<mode_t>(070);
        }
        // The umask may have taken bits away; none is added beyond like's.
        if (::fchmod(fd, given) != 0) {
            failed(0);
            ::unlink(name);
            ::close(fd);
            return -1;
        }
        return fd;
    }
    const bool owned = st.st_uid == ::geteuid() || st.st_uid == static_cast<uid_t>(like.owner);
    const bool wider = (st.st_mode & 0777 & ~static_cast<mode_t>(like.permissions)) != 0;
    if (!owned || wider) {
        error_ = not_trusted;
        ::close(fd);
        return -1;
    }
    return fd;
}

bool native_file_system::truncate(int handle, std::int64_t size) {
    int r = 0;
    do {
        r = ::ftruncate(handle, static_cast<off_t>(size));
    } while (r != 0 && errno == EINTR);
    return r == 0 || failed(false);
}

bool native_file_system::rename_over(const char* from, const char* to) {
    return ::rename(from, to) == 0 || failed(false);
}

std::int64_t native_file_system::now() {
    return static_cast<std::int64_t>(::time(nullptr));
}

int native_file_system::utc_offset(std::int64_t when) {
    const auto t = static_cast<time_t>(when);
    struct tm local {};
    if (::localtime_r(&t, &local) == nullptr) return 0;
    return static_cast<int>(local.tm_gmtoff);
}

std::string native_file_system::user_name() {
    const uid_t uid = ::geteuid();
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[1024];
    if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && *found->pw_name != '\0') {
        return found->pw_name;
    }
    return std::to_string(uid);
}

std::string native_file_system::reason(int code) const {
    if (code == not_regular) return "not a regular file";
    if (code == not_trusted) {
        return "belongs to another user, or is open to more users than the data file";
    }
    if (code == shared_link)
        return "a symbolic link in a shared folder, owned by another user; not followed";
    return std::strerror(code);
}

}  // namespace league
