// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "programs/start_up.h"

namespace league {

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
            const int n =
                ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
            std::string a(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
            if (n > 1)
                ::WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, a.data(), n, nullptr, nullptr);
            arguments_.push_back(std::move(a));
        }
        ::LocalFree(wide);
    }
    for (std::string& a : arguments_) pointers_.push_back(a.data());
    pointers_.push_back(nullptr);
    // Bytes as they are, through the C runtime too: no CR LF for LF, no end
    // of input at Ctrl-Z.
    for (int fd = 0; fd <= 2; ++fd) static_cast<void>(::_setmode(fd, _O_BINARY));
    // A missing disk is a failed open, not a dialogue box.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

// Windows keeps all 32 bits: -1 would be 4294967295 to a batch file.
int start_up::exit_status(int status) {
    return status & 0xff;
}

}  // namespace league
