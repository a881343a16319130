// SPDX-License-Identifier: MIT
// Runs a program with a command line of UTF-16 units that no UTF-8 can
// spell, as a Windows parent may hand them over: in each argument, \uXXXX
// is that unit, and the rest is taken as UTF-8. Its exit status is the
// program's.
//   league_wide_spawn PROGRAM ARGUMENT...
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::wstring wide_of(const char* text) {
    std::wstring out;
    std::string plain;
    auto flush = [&] {
        if (plain.empty()) return;
        const int n = ::MultiByteToWideChar(CP_UTF8, 0, plain.data(),
                                            static_cast<int>(plain.size()), nullptr, 0);
        std::wstring part(static_cast<std::size_t>(n), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, plain.data(), static_cast<int>(plain.size()), part.data(),
                              n);
        out += part;
        plain.clear();
    };
    for (const char* p = text; *p != '\0'; ++p) {
        if (p[0] == '\\' && p[1] == 'u' && std::strlen(p) >= 6) {
            flush();
            out += static_cast<wchar_t>(std::stoul(std::string(p + 2, 4), nullptr, 16));
            p += 5;
        } else {
            plain += *p;
        }
    }
    flush();
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: league_wide_spawn PROGRAM ARGUMENT...\n", stderr);
        return 125;
    }
    // Each argument in quotes; the ones given here hold none.
    std::wstring line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += L' ';
        line += L'"';
        line += wide_of(argv[i]);
        line += L'"';
    }
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    start.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child = {};
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                         &child) == 0) {
        std::fprintf(stderr, "league_wide_spawn: cannot start: %lu\n", ::GetLastError());
        return 126;
    }
    ::WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 1;
    ::GetExitCodeProcess(child.hProcess, &status);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    return static_cast<int>(status);
}
