// SPDX-License-Identifier: MIT
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "data/native_file_system.h"

namespace league {

namespace {

HANDLE handle_of(int fd) {
    // The C runtime keeps a handle as an integer.
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));  // NOLINT(performance-no-int-to-ptr)
}

// Names come as UTF-8; one that is not is taken in the system's code page.
std::wstring wide_name(const char* name) {
    const int size = static_cast<int>(std::char_traits<char>::length(name));
    for (UINT page : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
        const DWORD flags = page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
        const int n = ::MultiByteToWideChar(page, flags, name, size, nullptr, 0);
        if (n <= 0 && size > 0) continue;
        std::wstring wide(static_cast<std::size_t>(n), L'\0');
        ::MultiByteToWideChar(page, flags, name, size, wide.data(), n);
        return wide;
    }
    return {};
}

OVERLAPPED at_offset(std::uint64_t offset) {
    OVERLAPPED ov = {};
    ov.Offset = static_cast<DWORD>(offset & 0xffffffffU);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return ov;
}

// Windows locks are mandatory: a lock on the data would make another
// program's read of it fail. This byte lies beyond any data file.
constexpr std::uint64_t lock_offset = std::uint64_t{1} << 62;

// Held by the program's one thread from lock to unlock. A console control
// handler runs on a thread of its own, and reaches nothing but globals:
// this is the one, and it holds nothing but the moment of an update.
SRWLOCK update_in_progress = SRWLOCK_INIT;

// Called before the handler that gives the console back and ends the
// program: it waits for the update to end.
BOOL WINAPI wait_for_update(DWORD) {
    ::AcquireSRWLockExclusive(&update_in_progress);
    ::ReleaseSRWLockExclusive(&update_in_progress);
    return FALSE;
}

int errno_for(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME: return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT: return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA: return EPIPE;
        default: return EIO;
    }
}

bool is_directory(const std::wstring& name) {
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// CON, NUL, COM1 and their like, in any folder and with any extension on
// older systems: the system's own name for them is in its device space.
bool is_device(const std::wstring& name) {
    wchar_t full[16];
    const DWORD n = ::GetFullPathNameW(name.c_str(), 16, full, nullptr);
    return n > 4 && n < 16 && std::wstring_view(full, 4) == L"\\\\.\\";
}

// No folder's entry holds more than 255 UTF-16 units; some systems (wine
// among them) call a longer one missing, which it is not.
bool has_overlong_part(const std::wstring& name) {
    std::size_t part = 0;
    for (const wchar_t c : name) {
        part = c == L'\\' || c == L'/' ? 0 : part + 1;
        if (part > 255) return true;
    }
    return false;
}

}  // namespace

void native_file_system::fail_with(int code) {
    error_ = code;
    // errno as the POSIX file system leaves it: untouched for what is no
    // regular file, whose words are the caller's own.
    if (code == is_folder) {
        errno = EISDIR;
    } else if (code != not_regular) {
        errno = errno_for(static_cast<DWORD>(code));
    }
}

template <typename T>
T native_file_system::failed(T result) {
    fail_with(static_cast<int>(::GetLastError()));
    return result;
}

int native_file_system::open(const char* name, open_mode mode) {
    const std::wstring wide = wide_name(name);
    if (has_overlong_part(wide)) {
        fail_with(ERROR_FILENAME_EXCED_RANGE);
        return -1;
    }
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
        case open_mode::read: break;
        // CREATE_NEW: only a file made here may be removed again.
        case open_mode::create:
            access |= GENERIC_WRITE;
            disposition = CREATE_NEW;
            break;
        case open_mode::update: access |= GENERIC_WRITE; break;
    }
    // Every sharing, as on POSIX: other programs read, write, rename and
    // delete the file while it is open here.
    HANDLE h =
        ::CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        // A folder of that name cannot be opened as a file at all: read, it
        // is no regular file; written or made, it is a folder, as POSIX
        // systems tell.
        if ((code == ERROR_ACCESS_DENIED || code == ERROR_FILE_EXISTS) && is_directory(wide)) {
            fail_with(mode == open_mode::read ? not_regular : is_folder);
            return -1;
        }
        // CON fails to open with both accesses; it is a device all the same,
        // and no regular file to a creation too: that the name is taken
        // would tell nothing to a person who named COM1.
        if (is_device(wide)) {
            fail_with(not_regular);
            return -1;
        }
        fail_with(static_cast<int>(code));
        return -1;
    }
    // Only a disk file can be a data file: NUL, CON or a pipe of that name
    // is treated as missing.
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        fail_with(not_regular);
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(h), 0);
    if (fd < 0) {
        fail_with(ERROR_TOO_MANY_OPEN_FILES);
        ::CloseHandle(h);
    }
    return fd;
}

long native_file_system::read_at(int handle, char* data, std::size_t size, std::int64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED ov = at_offset(static_cast<std::uint64_t>(offset) + done);
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1U << 30));
        DWORD got = 0;
        if (::ReadFile(handle_of(handle), data + done, want, &got, &ov) == 0) {
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            return failed(-1L);
        }
        if (got == 0) break;
        done += got;
    }
    return static_cast<long>(done);
}

std::size_t native_file_system::write_at(int handle, const char* data, std::size_t size,
                                         std::int64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        OVERLAPPED ov = at_offset(static_cast<std::uint64_t>(offset) + done);
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - done, 1U << 30));
        DWORD put = 0;
        if (::WriteFile(handle_of(handle), data + done, want, &put, &ov) == 0) {
            failed(0);
            break;
        }
        // A write that makes no progress would never end.
        if (put == 0) {
            fail_with(ERROR_HANDLE_DISK_FULL);
            break;
        }
        done += put;
    }
    return done;
}

bool native_file_system::sync(int handle, sync_kind) {
    return ::FlushFileBuffers(handle_of(handle)) != 0 || failed(false);
}

bool native_file_system::sync_directory(const char*) {
    return true;
}

lock_result native_file_system::lock(int handle, lock_kind kind, int wait_ms) {
    const DWORD how = kind == lock_kind::exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0;
    const bool block = wait_ms == wait_forever;
    const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(std::max(wait_ms, 0));
    DWORD pause_ms = 1;
    for (;;) {
        OVERLAPPED ov = at_offset(lock_offset);
        // Waiting for ever blocks in LockFileEx, where Ctrl-C still ends the
        // program: it has written nothing yet.
        if (::LockFileEx(handle_of(handle), how | (block ? 0 : LOCKFILE_FAIL_IMMEDIATELY), 0, 1, 0,
                         &ov) != 0) {
            break;
        }
        if (::GetLastError() != ERROR_LOCK_VIOLATION) return failed(lock_result::failed);
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) return lock_result::busy;
        // Short pauses first: most updates hold the lock for milliseconds.
        ::Sleep(std::min<DWORD>(pause_ms, static_cast<DWORD>(deadline - now)));
        pause_ms = std::min<DWORD>(pause_ms * 2, 50);
    }
    if (!holding_) {
        // Put first among the handlers, before any added since the last
        // update, such as the console's. Never while an update holds the
        // lock below: the thread that runs the handlers may be waiting in
        // ours, with the list of them locked.
        ::SetConsoleCtrlHandler(wait_for_update, FALSE);
        ::SetConsoleCtrlHandler(wait_for_update, TRUE);
        ::AcquireSRWLockExclusive(&update_in_progress);
        holding_ = true;
    }
    return lock_result::held;
}

void native_file_system::unlock(int handle) {
    OVERLAPPED ov = at_offset(lock_offset);
    ::UnlockFileEx(handle_of(handle), 0, 1, 0, &ov);
    if (!holding_) return;
    holding_ = false;
    // A Ctrl-C that came meanwhile ends the program now; the handler stays,
    // and lets the next one through at once.
    ::ReleaseSRWLockExclusive(&update_in_progress);
}

void native_file_system::close(int handle) {
    ::_close(handle);
}

namespace {

bool identity_of(HANDLE h, file_identity& id) {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (::GetFileInformationByHandle(h, &info) == 0) return false;
    id.device = info.dwVolumeSerialNumber;
    id.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    id.links = info.nNumberOfLinks;
    // A deleted file lives on while it is open, as on POSIX with no link.
    FILE_STANDARD_INFO standard = {};
    if (::GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) != 0 &&
        standard.DeletePending != 0) {
        id.links = 0;
    }
    id.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                 ::GetFileType(h) == FILE_TYPE_DISK;
    id.size =
        static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    return true;
}

}  // namespace

bool native_file_system::identify(int handle, file_identity& id) {
    return identity_of(handle_of(handle), id) || failed(false);
}

bool native_file_system::identify(const char* name, file_identity& id) {
    // No access asked for: only the attributes are read, and a folder opens
    // too.
    const std::wstring wide = wide_name(name);
    if (has_overlong_part(wide)) {
        fail_with(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    HANDLE h =
        ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return failed(false);
    const bool known = identity_of(h, id);
    if (!known) failed(false);
    ::CloseHandle(h);
    return known;
}

bool native_file_system::remove_if_same(const char* name, int handle) {
    file_identity named;
    file_identity held;
    if (!identify(name, named) || !identify(handle, held) || !named.same_file(held)) {
        return false;
    }
    return ::DeleteFileW(wide_name(name).c_str()) != 0 || failed(false);
}

bool native_file_system::held_open(int code) const {
    return code == ERROR_SHARING_VIOLATION;
}

int native_file_system::open_beside(const char* name, const file_identity&, open_mode mode) {
    const bool create = mode == open_mode::create;
    const DWORD access = mode == open_mode::read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const std::wstring wide = wide_name(name);
    if (has_overlong_part(wide)) {
        fail_with(ERROR_FILENAME_EXCED_RANGE);
        return -1;
    }
    // FILE_FLAG_OPEN_REPARSE_POINT: a link at the name is opened itself, and
    // then refused, never followed.
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int waited_ms = 0;; waited_ms += 100) {
        h = ::CreateFileW(wide.c_str(), access,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          create ? CREATE_NEW : OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_SHARING_VIOLATION ||
            waited_ms >= 10000) {
            break;
        }
        ::Sleep(100);
    }
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_ACCESS_DENIED && is_directory(wide)) {
            fail_with(not_regular);
            return -1;
        }
        fail_with(static_cast<int>(code));
        return -1;
    }
    BY_HANDLE_FILE_INFORMATION info = {};
    const bool known = ::GetFileInformationByHandle(h, &info) != 0;
    if (!known || ::GetFileType(h) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        ::CloseHandle(h);
        fail_with(not_regular);
        return -1;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(h), 0);
    if (fd < 0) {
        fail_with(ERROR_TOO_MANY_OPEN_FILES);
        ::CloseHandle(h);
    }
    return fd;
}

bool native_file_system::truncate(int handle, std::int64_t size) {
    FILE_END_OF_FILE_INFO end = {};
    end.EndOfFile.QuadPart = size;
    return ::SetFileInformationByHandle(handle_of(handle), FileEndOfFileInfo, &end, sizeof end) !=
               0 ||
           failed(false);
}

bool native_file_system::rename_over(const char* from, const char* to) {
    return ::MoveFileExW(wide_name(from).c_str(), wide_name(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0 ||
           failed(false);
}

std::int64_t native_file_system::now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

int native_file_system::utc_offset(std::int64_t when) {
    const auto t = static_cast<__time64_t>(when);
    struct tm local = {};
    if (::_localtime64_s(&local, &t) != 0) return 0;
    // The local time read as if it were UTC, less the time itself.
    return static_cast<int>(::_mkgmtime64(&local) - t);
}

std::string native_file_system::user_name() {
    wchar_t wide[257];
    DWORD size = 257;
    if (::GetUserNameW(wide, &size) == 0 || size <= 1) return "unknown";
    const int n = static_cast<int>(size - 1);
    const int bytes = ::WideCharToMultiByte(CP_UTF8, 0, wide, n, nullptr, 0, nullptr, nullptr);
    std::string name(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, n, name.data(), bytes, nullptr, nullptr);
    return name;
}

bool native_file_system::names_nothing(int code) const {
    return code == ERROR_FILE_NOT_FOUND;
}

bool native_file_system::leads_nowhere(int code) const {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == not_regular ||
           code == is_folder;
}

std::string native_file_system::reason(int code) const {
    if (code == not_regular) return "not a regular file";
    // A folder is said as any name that is no file is, whatever the mode.
    if (code == is_folder) return "not a regular file";
    // Said as the wait for the lock ends: the system's words name a process.
    if (code == ERROR_SHARING_VIOLATION) return "in use by another program";
    wchar_t* text = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string words;
    if (n > 0) {
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), nullptr, 0,
                                               nullptr, nullptr);
        words.resize(static_cast<std::size_t>(std::max(size, 0)));
        ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(n), words.data(), size, nullptr,
                              nullptr);
    }
    ::LocalFree(text);
    // "Access is denied.\r\n": one line, no full stop, as strerror words it;
    // a message of several lines has them joined by spaces.
    std::string line;
    for (const char c : words) {
        const bool space = c == '\r' || c == '\n' || c == ' ' || c == '\t';
        if (space && (line.empty() || line.back() == ' ')) continue;
        line += space ? ' ' : c;
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
    words = std::move(line);
    if (words.empty()) {
        words = "error ";
        words += std::to_string(code);
    }
    return words;
}

}  // namespace league
