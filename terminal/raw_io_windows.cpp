// SPDX-License-Identifier: MIT
// Descriptors are the C runtime's; every read and write goes to the Win32
// handle behind one, so nothing is translated: no CR LF, no Ctrl-Z as the
// end of a pipe. A console is read and written in UTF-16 and met here in
// UTF-8, and its key records come out as the bytes a terminal sends for
// them, so that the key decoder above sees one kind of input.
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>

#include "terminal/console_keys_windows.h"
#include "terminal/raw_io.h"

namespace league {

namespace {

HANDLE handle_of(int fd) {
    // The C runtime keeps a handle as an integer.
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));  // NOLINT(performance-no-int-to-ptr)
}

bool is_console(HANDLE h, DWORD& mode) {
    return h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode) != 0;
}

// More of a paste may still be coming: what comes this soon after it is
// its rest, as no person types that fast after a paste.
constexpr DWORD paste_rest_wait_ms = 30;

// Reads the records waiting into the batch, at least one, waiting for it
// when none is. False when the console failed.
bool read_records(HANDLE h, key_batch& batch) {
    DWORD waiting = 0;
    if (::GetNumberOfConsoleInputEvents(h, &waiting) == 0) return false;
    INPUT_RECORD records[64];
    // Once the batch is full, what is read is only dropped.
    const std::size_t fits = batch.record_room() > 0 ? batch.record_room() : std::size(records);
    const DWORD want =
        static_cast<DWORD>(std::clamp<std::size_t>(waiting, 1, std::min(fits, std::size(records))));
    DWORD got = 0;
    if (::ReadConsoleInputW(h, records, want, &got) == 0) return false;
    for (DWORD i = 0; i < got; ++i) batch.add(records[i]);
    return true;
}

// Keys from the console, as many as are there already; waits for the first.
long read_console_keys(HANDLE h, char* data, std::size_t size) {
    key_batch batch(data, size);
    for (;;) {
        if (!read_records(h, batch)) {
            if (!batch.wants_more()) break;
            errno = EIO;
            return -1;
        }
        if (batch.wants_more()) continue;
        DWORD waiting = 0;
        if (batch.record_room() == 0 || ::GetNumberOfConsoleInputEvents(h, &waiting) == 0 ||
            waiting == 0) {
            break;
        }
    }
    if (batch.is_paste()) {
        // The rest of a long paste arrives while the first of it is read;
        // what finds no room is dropped with it.
        DWORD waiting = 0;
        while (::WaitForSingleObject(h, paste_rest_wait_ms) == WAIT_OBJECT_0 &&
               ::GetNumberOfConsoleInputEvents(h, &waiting) != 0 && waiting > 0 &&
               read_records(h, batch)) {
        }
    }
    return static_cast<long>(batch.finish());
}

// Where the console sends a terminal's bytes, a paste comes marked: the
// records' characters are passed on as they are, waiting for the first, and
// a marked paste is read to its end, so that no read stops inside one; what
// does not fit is dropped, its end mark kept. Keys that came together
// unmarked are marked as a paste all the same.
long read_console_terminal_bytes(HANDLE h, char* data, std::size_t size) {
    constexpr std::string_view start = "\x1b[200~";
    constexpr std::string_view end = "\x1b[201~";
    std::string bytes;
    wchar_t high = 0;
    const auto inside_paste = [&bytes, start, end] {
        const std::size_t from = bytes.rfind(start);
        return from != std::string::npos && bytes.find(end, from) == std::string::npos;
    };
    for (;;) {
        DWORD waiting = 0;
        if (::GetNumberOfConsoleInputEvents(h, &waiting) == 0) break;
        if (!bytes.empty() && high == 0 && waiting == 0 && !inside_paste()) break;
        INPUT_RECORD records[64];
        const DWORD want = static_cast<DWORD>(std::clamp<DWORD>(waiting, 1, std::size(records)));
        DWORD got = 0;
        if (::ReadConsoleInputW(h, records, want, &got) == 0) break;
        for (DWORD i = 0; i < got; ++i) {
            if (records[i].EventType != KEY_EVENT) continue;
            char one[key_record_room];
            const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
            const std::size_t n = terminal_sent_bytes_of(k, high, one);
            for (WORD r = 0; r < std::max<WORD>(k.wRepeatCount, 1); ++r) bytes.append(one, n);
        }
    }
    if (bytes.empty()) {
        errno = EIO;
        return -1;
    }
    if (size < start.size() + end.size() + key_record_room) {
        errno = EIO;
        return -1;
    }
    if (bytes.find(start) != std::string::npos) {
        if (bytes.size() > size) {
            bytes.resize(size - end.size());
            bytes += end;
        }
        std::copy(bytes.begin(), bytes.end(), data);
        return static_cast<long>(bytes.size());
    }
    // Room for the marks; keys beyond it are dropped, as a full queue drops them.
    const std::size_t kept = std::min(bytes.size(), size - start.size() - end.size());
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept), data);
    return static_cast<long>(mark_unmarked_paste(data, kept, size));
}

std::size_t utf8_from(const wchar_t* wide, int units, char* data, std::size_t size) {
    if (units <= 0) return 0;
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide, units, data, static_cast<int>(size),
                                        nullptr, nullptr);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// A line from the console's own line editing, its end as CR LF. Ctrl-Z
// first on a line ends the input, as the console's convention has it.
long read_console_line(HANDLE h, char* data, std::size_t size) {
    wchar_t wide[1024];
    // Three bytes of UTF-8 at most for each unit, four for a pair.
    const DWORD room = static_cast<DWORD>(std::min<std::size_t>(size / 3, std::size(wide)));
    for (;;) {
        DWORD got = 0;
        if (::ReadConsoleW(h, wide, room, &got, nullptr) == 0) {
            // Ctrl-C aborts the read; the control handler ends the program.
            if (::GetLastError() == ERROR_OPERATION_ABORTED) continue;
            errno = EIO;
            return -1;
        }
        if (got > 0 && wide[0] == 0x1a) return 0;
        if (got == 0) continue;
        return static_cast<long>(utf8_from(wide, static_cast<int>(got), data, size));
    }
}

int errno_for_write() {
    switch (::GetLastError()) {
        // A pipe whose reader has gone: Windows says it is being closed,
        // wine that it is not connected.
        case ERROR_NO_DATA:
        case ERROR_BROKEN_PIPE:
        case ERROR_PIPE_NOT_CONNECTED: return EPIPE;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        default: return EIO;
    }
}

bool write_console(HANDLE h, std::string_view bytes) {
    // In pieces that end where a character ends.
    while (!bytes.empty()) {
        std::size_t piece = std::min<std::size_t>(bytes.size(), 4096);
        while (piece < bytes.size() && piece > 0 &&
               (static_cast<unsigned char>(bytes[piece]) & 0xC0) == 0x80) {
            --piece;
        }
        if (piece == 0) piece = std::min<std::size_t>(bytes.size(), 4096);
        wchar_t wide[4096];
        const int units = ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(piece),
                                                wide, static_cast<int>(std::size(wide)));
        const wchar_t* from = wide;
        DWORD left = units > 0 ? static_cast<DWORD>(units) : 0;
        while (left > 0) {
            DWORD put = 0;
            if (::WriteConsoleW(h, from, left, &put, nullptr) == 0 || put == 0) {
                errno = EIO;
                return false;
            }
            from += put;
            left -= put;
        }
        bytes.remove_prefix(piece);
    }
    return true;
}

}  // namespace

long read_some(int fd, char* data, std::size_t size) {
    HANDLE h = handle_of(fd);
    DWORD mode = 0;
    if (is_console(h, mode)) {
        if ((mode & ENABLE_LINE_INPUT) != 0) return read_console_line(h, data, size);
        return (mode & ENABLE_VIRTUAL_TERMINAL_INPUT) != 0
                   ? read_console_terminal_bytes(h, data, size)
                   : read_console_keys(h, data, size);
    }
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1U << 30));
    if (::ReadFile(h, data, want, &got, nullptr) != 0) return static_cast<long>(got);
    const DWORD e = ::GetLastError();
    // The writer of a pipe has closed it: the end of input.
    if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return 0;
    errno = EIO;
    return -1;
}

bool write_all(int fd, std::string_view bytes) {
    HANDLE h = handle_of(fd);
    DWORD mode = 0;
    if (is_console(h, mode)) return write_console(h, bytes);
    while (!bytes.empty()) {
        DWORD put = 0;
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
        if (::WriteFile(h, bytes.data(), want, &put, nullptr) == 0) {
            errno = errno_for_write();
            return false;
        }
        if (put == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(put);
    }
    return true;
}

bool readable_within(int fd, int milliseconds) {
    HANDLE h = handle_of(fd);
    const ULONGLONG deadline =
        ::GetTickCount64() + static_cast<ULONGLONG>(std::max(milliseconds, 0));
    DWORD mode = 0;
    const bool console = is_console(h, mode);
    if (!console && ::GetFileType(h) != FILE_TYPE_PIPE) return true;
    for (;;) {
        if (console) {
            // Records that make no key (a key let go, the mouse, focus) are
            // dropped here, or the wait would end for them.
            INPUT_RECORD r;
            DWORD count = 0;
            while (::PeekConsoleInputW(h, &r, 1, &count) != 0 && count == 1) {
                wchar_t high = 0;
                char bytes[key_record_room];
                if (r.EventType == KEY_EVENT &&
                    (terminal_bytes_of(r.Event.KeyEvent, high, bytes) > 0 || high != 0)) {
                    return true;
                }
                ::ReadConsoleInputW(h, &r, 1, &count);
            }
        } else {
            DWORD available = 0;
            // A pipe whose writer has gone: the read finds the end.
            if (::PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr) == 0 ||
                available > 0) {
                return true;
            }
        }
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) return false;
        const DWORD left = static_cast<DWORD>(deadline - now);
        // A pipe cannot be waited on: it is looked at again shortly.
        if (console) {
            if (::WaitForSingleObject(h, left) == WAIT_TIMEOUT) return false;
        } else {
            ::Sleep(std::min<DWORD>(left, 5));
        }
    }
}

bool is_terminal(int fd) {
    DWORD mode = 0;
    return is_console(handle_of(fd), mode);
}

window_size terminal_window_size(int fd) {
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    if (::GetConsoleScreenBufferInfo(handle_of(fd), &info) == 0) return {};
    return {info.srWindow.Bottom - info.srWindow.Top + 1,
            info.srWindow.Right - info.srWindow.Left + 1};
}

}  // namespace league
