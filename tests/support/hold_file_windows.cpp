// SPDX-License-Identifier: MIT
// Holds a file as another Windows program would, for tests/windows/run: open
// and shared with nobody (share-none) or for reading only (share-read), as
// an editor or a scanner may; or under the programs' own update lock (lock).
// Says "held" on standard output once it holds the file, and holds it until
// its standard input ends.
//   league_hold_file share-none|share-read|lock FILE
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "data/native_file_system.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: league_hold_file share-none|share-read|lock FILE\n", stderr);
        return 2;
    }
    const char* name = argv[2];
    league::native_file_system files;
    int fd = -1;
    HANDLE held = INVALID_HANDLE_VALUE;
    if (std::strcmp(argv[1], "lock") == 0) {
        fd = files.open(name, league::open_mode::update);
        if (fd < 0 || files.lock(fd, league::lock_kind::exclusive, league::wait_forever) !=
                          league::lock_result::held) {
            std::fprintf(stderr, "league_hold_file: %s: cannot lock\n", name);
            return 1;
        }
    } else {
        const DWORD share = std::strcmp(argv[1], "share-read") == 0 ? FILE_SHARE_READ : 0;
        held = ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (held == INVALID_HANDLE_VALUE) {
            std::fprintf(stderr, "league_hold_file: %s: cannot open\n", name);
            return 1;
        }
    }
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    char rest[64];
    DWORD got = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), rest, sizeof rest, &got, nullptr) != 0 &&
           got > 0) {
    }
    if (fd >= 0) {
        files.unlock(fd);
        files.close(fd);
    }
    if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
    return 0;
}
