// SPDX-License-Identifier: MIT
// Preloaded into a built program by the tests only, to act on the data file's
// system calls from outside:
//   LEAGUE_SHIM_KILL_AT=N       the process is killed just before its Nth pwrite
//   LEAGUE_SHIM_NO_LOCK=1       flock and fcntl's record locks do nothing, as if the
//                               program took no lock
//   LEAGUE_SHIM_SYNC_DELAY_US=T fdatasync first sleeps T microseconds, like a slow disk
//   LEAGUE_SHIM_CUT_AT=N        the Nth pwrite writes only the first half of its bytes
//   LEAGUE_SHIM_FAIL_AT=N       the Nth pwrite fails with ENOSPC and writes nothing,
//   LEAGUE_SHIM_FAIL_COUNT=K    and so do the K - 1 after it (all of them when K is 0)
//   LEAGUE_SHIM_SIGNAL_AT=N     the process sends itself LEAGUE_SHIM_SIGNAL just before
//                               its Nth pwrite (no core file for SIGQUIT)
//   LEAGUE_SHIM_FAIL_SYNC_AT=N  the Nth fdatasync fails with EIO
//   LEAGUE_SHIM_FAIL_LOCKED_STAT_AT=N  the Nth stat or fstat made while an exclusive
//                               flock is held fails with EIO
//   LEAGUE_SHIM_FAIL_LOCKED_READ_AT=N  the same for the Nth pread
//   LEAGUE_SHIM_TIME=T          time() gives T, so that two runs write the same journal
//   LEAGUE_SHIM_REPORT=PATH     a line is appended to PATH for every call made to fail,
//                               so that a test can tell that the shim did act
// Calls on the journal beside the data file (a name holding ".undo") pass and
// are not counted: every N counts the data file's own calls.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

bool names_journal(const char* path) {
    return path != nullptr && std::strstr(path, ".undo") != nullptr;
}

bool journal_fd(int fd) {
    char link[64];
    static_cast<void>(std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd));
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    if (n <= 0) return false;
    target[n] = '\0';
    return names_journal(target);
}

long setting(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? 0 : std::strtol(value, nullptr, 10);
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// Appends what to the report file, if one is named.
void report(const char* what) {
    const char* path = std::getenv("LEAGUE_SHIM_REPORT");
    if (path == nullptr) return;
    const int saved = errno;
    static auto real_open = next<int (*)(const char*, int, ...)>("open");
    int fd = real_open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        static_cast<void>(::write(fd, what, std::strlen(what)));
        static_cast<void>(::write(fd, "\n", 1));
        ::close(fd);
    }
    errno = saved;
}

// Whether an exclusive flock is held now: the calls of an update.
bool& exclusive_held() {
    static bool held = false;
    return held;
}

// True when this call under the lock is the one setting names to fail.
bool locked_call_fails(const char* setting_name, long& calls) {
    if (!exclusive_held()) return false;
    const long fail_at = setting(setting_name);
    return fail_at > 0 && ++calls == fail_at;
}

enum class fate { write, cut, fail };

fate before_write() {
    static long writes = 0;
    static const long kill_at = setting("LEAGUE_SHIM_KILL_AT");
    static const long cut_at = setting("LEAGUE_SHIM_CUT_AT");
    static const long fail_at = setting("LEAGUE_SHIM_FAIL_AT");
    static const long fail_count = setting("LEAGUE_SHIM_FAIL_COUNT");
    static const long signal_at = setting("LEAGUE_SHIM_SIGNAL_AT");
    ++writes;
    if (kill_at > 0 && writes == kill_at) ::kill(::getpid(), SIGKILL);
    if (signal_at > 0 && writes == signal_at) {
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        ::kill(::getpid(), static_cast<int>(setting("LEAGUE_SHIM_SIGNAL")));
    }
    if (cut_at > 0 && writes == cut_at) return fate::cut;
    if (fail_at > 0 && writes >= fail_at && (fail_count == 0 || writes < fail_at + fail_count)) {
        return fate::fail;
    }
    return fate::write;
}

// size, or what is left of it when the write is to be cut; -1 when it is to
// fail.
long size_to_write(size_t size) {
    switch (before_write()) {
        case fate::write: return static_cast<long>(size);
        case fate::cut: return static_cast<long>(size / 2);
        case fate::fail: break;
    }
    errno = ENOSPC;
    return -1;
}

// The time that time() gives, when one is set.
template <typename Time, typename Real>
Time time_now(Time* t, Real real) {
    const char* set = std::getenv("LEAGUE_SHIM_TIME");
    const Time now = set != nullptr ? static_cast<Time>(std::strtoll(set, nullptr, 10)) : real();
    if (t != nullptr) *t = now;
    return now;
}

}  // namespace

extern "C" {

// The C library names these parameters with reserved identifiers.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    long n = journal_fd(fd) ? static_cast<long>(size) : size_to_write(size);
    if (n < 0) return -1;
    static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return real(fd, data, static_cast<size_t>(n), offset);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
    long n = journal_fd(fd) ? static_cast<long>(size) : size_to_write(size);
    if (n < 0) return -1;
    static auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return real(fd, data, static_cast<size_t>(n), offset);
}

int flock(int fd, int operation) {
    if ((operation & LOCK_UN) != 0) exclusive_held() = false;
    if (setting("LEAGUE_SHIM_NO_LOCK") != 0) return 0;
    static auto real = next<int (*)(int, int)>("flock");
    const int r = real(fd, operation);
    if (r == 0 && (operation & LOCK_EX) != 0) exclusive_held() = true;
    return r;
}

// Record locks are taken beside flock: without the lock means without them
// too. fcntl's third argument, where there is one, is an integer or a
// pointer, passed on as the machine's word.
static int shim_fcntl(const char* name, int fd, int cmd, void* arg) {
    if (setting("LEAGUE_SHIM_NO_LOCK") != 0) {
        switch (cmd) {
#ifdef F_OFD_SETLK
            case F_OFD_SETLK:
            case F_OFD_SETLKW:
#endif
#if defined(F_SETLK64) && F_SETLK64 != F_SETLK
            // A 32-bit program's, with a 64-bit off_t.
            case F_SETLK64:
            case F_SETLKW64:
#endif
            case F_SETLK:
            case F_SETLKW: return 0;
            default: break;
        }
    }
    // Called as the variadic function it is: on ppc64el a variadic callee
    // may store its arguments in a save area that only such a call makes.
    auto real = next<int (*)(int, int, ...)>(name);
    return real(fd, cmd, arg);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int fcntl(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);
    va_end(args);
    return shim_fcntl("fcntl", fd, cmd, arg);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int fcntl64(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);
    va_end(args);
    return shim_fcntl("fcntl64", fd, cmd, arg);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
time_t time(time_t* t) noexcept {
    static auto real = next<time_t (*)(time_t*)>("time");
    return time_now(t, [] { return real(nullptr); });
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int fdatasync(int fd) {
    static const long delay = setting("LEAGUE_SHIM_SYNC_DELAY_US");
    if (delay > 0) {
        timespec pause{delay / 1000000, (delay % 1000000) * 1000};
        ::nanosleep(&pause, nullptr);
    }
    static long syncs = 0;
    static const long fail_at = setting("LEAGUE_SHIM_FAIL_SYNC_AT");
    if (fail_at > 0 && ++syncs == fail_at) {
        report("fdatasync");
        errno = EIO;
        return -1;
    }
    static auto real = next<int (*)(int)>("fdatasync");
    return real(fd);
}

namespace {

long locked_stats = 0;
long locked_reads = 0;

// -1 with EIO when this stat under the lock is to fail.
bool stat_fails() {
    if (!locked_call_fails("LEAGUE_SHIM_FAIL_LOCKED_STAT_AT", locked_stats)) return false;
    report("stat");
    errno = EIO;
    return true;
}

bool pread_fails() {
    if (!locked_call_fails("LEAGUE_SHIM_FAIL_LOCKED_READ_AT", locked_reads)) return false;
    report("pread");
    errno = EIO;
    return true;
}

}  // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int fstat(int fd, struct stat* st) {
    if (!journal_fd(fd) && stat_fails()) return -1;
    static auto real = next<int (*)(int, struct stat*)>("fstat");
    return real(fd, st);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int fstat64(int fd, struct stat64* st) {
    if (!journal_fd(fd) && stat_fails()) return -1;
    static auto real = next<int (*)(int, struct stat64*)>("fstat64");
    return real(fd, st);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int stat(const char* path, struct stat* st) {
    if (!names_journal(path) && stat_fails()) return -1;
    static auto real = next<int (*)(const char*, struct stat*)>("stat");
    return real(path, st);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int stat64(const char* path, struct stat64* st) {
    if (!names_journal(path) && stat_fails()) return -1;
    static auto real = next<int (*)(const char*, struct stat64*)>("stat64");
    return real(path, st);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t pread(int fd, void* data, size_t size, off_t offset) {
    if (!journal_fd(fd) && pread_fails()) return -1;
    static auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return real(fd, data, size, offset);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t pread64(int fd, void* data, size_t size, off64_t offset) {
    if (!journal_fd(fd) && pread_fails()) return -1;
    static auto real = next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    return real(fd, data, size, offset);
}

// A program built with a 64-bit time_t on a 32-bit C library calls these
// in place of time, fstat, stat and fcntl; the shim itself is built
// without, so that it can define both.
#if defined(__GLIBC__) && defined(__TIMESIZE) && __TIMESIZE == 32
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
int __fcntl_time64(int fd, int cmd, ...) {
    va_list args;
    va_start(args, cmd);
    void* arg = va_arg(args, void*);
    va_end(args);
    return shim_fcntl("__fcntl_time64", fd, cmd, arg);
}

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
std::int64_t __time64(std::int64_t* t) {
    static auto real = next<std::int64_t (*)(std::int64_t*)>("__time64");
    return time_now(t, [] { return real(nullptr); });
}

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
int __fstat64_time64(int fd, void* st) {
    if (stat_fails()) return -1;
    static auto real = next<int (*)(int, void*)>("__fstat64_time64");
    return real(fd, st);
}

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
int __stat64_time64(const char* path, void* st) {
    if (stat_fails()) return -1;
    static auto real = next<int (*)(const char*, void*)>("__stat64_time64");
    return real(path, st);
}
#endif

}  // extern "C"
