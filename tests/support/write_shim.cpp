// SPDX-License-Identifier: MIT
// Preloaded into a built program by the tests only, to act on the data file's
// system calls from outside:
//   LEAGUE_SHIM_KILL_AT=N       the process is killed just before its Nth pwrite
//   LEAGUE_SHIM_NO_LOCK=1       flock does nothing, as if the program took no lock
//   LEAGUE_SHIM_SYNC_DELAY_US=T fdatasync first sleeps T microseconds, like a slow disk
#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace {

long setting(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? 0 : std::strtol(value, nullptr, 10);
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void before_write() {
    static long writes = 0;
    static const long kill_at = setting("LEAGUE_SHIM_KILL_AT");
    if (kill_at > 0 && ++writes == kill_at) ::kill(::getpid(), SIGKILL);
}

}  // namespace

extern "C" {

// The C library names these parameters with reserved identifiers.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    before_write();
    static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return real(fd, data, size, offset);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
    before_write();
    static auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return real(fd, data, size, offset);
}

int flock(int fd, int operation) {
    if (setting("LEAGUE_SHIM_NO_LOCK") != 0) return 0;
    static auto real = next<int (*)(int, int)>("flock");
    return real(fd, operation);
}

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
int fdatasync(int fd) {
    static const long delay = setting("LEAGUE_SHIM_SYNC_DELAY_US");
    if (delay > 0) {
        timespec pause{delay / 1000000, (delay % 1000000) * 1000};
        ::nanosleep(&pause, nullptr);
    }
    static auto real = next<int (*)(int)>("fdatasync");
    return real(fd);
}

}  // extern "C"
