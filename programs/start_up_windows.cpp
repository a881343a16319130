// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdint>

#include "programs/start_up.h"

namespace league {

namespace {

// A standard stream the parent closed: no handle, one the system calls
// invalid, or (as wine hands a closed descriptor over) a disk file's type on
// a handle that takes not even an empty read or write. An empty write to a
// pipe would be an end of input to its reader: only a disk file's is tried.
bool is_closed(HANDLE h, bool input) {
    if (h == nullptr || h == INVALID_HANDLE_VALUE) return true;
    const DWORD type = ::GetFileType(h);
    if (type == FILE_TYPE_UNKNOWN) return ::GetLastError() != NO_ERROR;
    if (type != FILE_TYPE_DISK) return false;
    char none = 0;
    DWORD moved = 0;
    const BOOL done = input ? ::ReadFile(h, &none, 0, &moved, nullptr)
                            : ::WriteFile(h, &none, 0, &moved, nullptr);
    return done == 0 && ::GetLastError() == ERROR_INVALID_HANDLE;
}

// A closed standard stream is NUL, as /dev/null stands in for it on POSIX
// systems: reads find the end, writes go nowhere and succeed.
void stand_in_for_closed(int fd) {
    // The C runtime keeps a handle as an integer.
    const auto handle = reinterpret_cast<HANDLE>(  // NOLINT(performance-no-int-to-ptr)
        ::_get_osfhandle(fd));
    if (!is_closed(handle, fd == 0)) return;
    const DWORD access = fd == 0 ? GENERIC_READ : GENERIC_WRITE;
    HANDLE nul = ::CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (nul == INVALID_HANDLE_VALUE) return;
    const int opened =
        ::_open_osfhandle(reinterpret_cast<std::intptr_t>(nul), fd == 0 ? _O_RDONLY : _O_WRONLY);
    if (opened < 0) {
        ::CloseHandle(nul);
        return;
    }
    if (opened != fd) {
        static_cast<void>(::_dup2(opened, fd));
        ::_close(opened);
    }
    const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    ::SetStdHandle(
        which[fd],
        reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

// argv as the C runtime gives it is in the system's code page, which loses
// every character beyond it: the arguments are taken from the wide command
// line instead.
start_up::start_up(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) {
        arguments_.assign(argv, argv + argc);
    } else {
        for (int i = 0; i < count; ++i) {
            // An unpaired surrogate fails the conversion rather than become
            // U+FFFD: a name or a text must never change silently.
            const int n = ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide[i], -1, nullptr,
                                                0, nullptr, nullptr);
            if (n <= 0 && i > 0 && broken_argument_ == 0) broken_argument_ = i;
            std::string a(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
            if (n > 1) {
                ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide[i], -1, a.data(), n,
                                      nullptr, nullptr);
            }
            arguments_.push_back(std::move(a));
        }
        ::LocalFree(wide);
    }
    for (std::string& a : arguments_) pointers_.push_back(a.data());
    pointers_.push_back(nullptr);
    for (int fd = 0; fd <= 2; ++fd) {
        stand_in_for_closed(fd);
        // Bytes as they are, through the C runtime too: no CR LF for LF, no
        // end of input at Ctrl-Z.
        static_cast<void>(::_setmode(fd, _O_BINARY));
    }
    // A missing disk is a failed open, not a dialogue box.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

// Windows keeps all 32 bits: -1 would be 4294967295 to a batch file.
int start_up::exit_status(int status) {
    return status & 0xff;
}

}  // namespace league
