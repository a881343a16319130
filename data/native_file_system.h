// SPDX-License-Identifier: MIT
// The file system of the platform the programs are built for: the
// mechanism only (descriptors and flock on POSIX, handles and LockFileEx on
// Windows); what an update means is entry_file's. Declared once here, made
// in posix_file_system.cpp or windows_file_system.cpp; no header of the
// platform shows here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "data/file_system.h"

namespace league {

// On Windows names are UTF-8, and a handle is a C runtime descriptor
// standing for the Win32 handle.
class native_file_system final : public file_system {
public:
    int open(const char* name, open_mode mode) override;
    long read_at(int handle, char* data, std::size_t size, std::int64_t offset) override;
    std::size_t write_at(int handle, const char* data, std::size_t size,
                         std::int64_t offset) override;
    bool sync(int handle, sync_kind kind) override;
    // A folder cannot be flushed on Windows; NTFS logs its entries itself.
    bool sync_directory(const char* name) override;
    // Ctrl-Z (POSIX), Ctrl-C, Ctrl-Break and closing the console window
    // (Windows) wait while the lock is held: a stopped program must not keep
    // the other one waiting, nor an update be cut in two.
    lock_result lock(int handle, lock_kind kind, int wait_ms) override;
    void unlock(int handle) override;
    void close(int handle) override;
    bool identify(int handle, file_identity& id) override;
    bool identify(const char* name, file_identity& id) override;
    bool remove_if_same(const char* name, int handle) override;
    // On Windows full sharing; a sharing violation is waited out for up to
    // 10 s.
    int open_beside(const char* name, const file_identity& like, open_mode mode) override;
    bool truncate(int handle, std::int64_t size) override;
    bool rename_over(const char* from, const char* to) override;
    std::int64_t now() override;
    int utc_offset(std::int64_t when) override;
    std::string user_name() override;
    int last_error() const override { return error_; }
    std::string reason(int code) const override;
    bool leads_nowhere(int code) const override;
    // Windows: another program holds the file open and shares it with no
    // one asking for this access: an editor, a spreadsheet, a virus
    // scanner. Never on POSIX, whose locks only advise.
    bool held_open(int code) const override;
    bool names_nothing(int code) const override;

    // The codes of our own beside the platform's (errno, or Win32's).
    // A name that stands for something other than a regular file.
    static constexpr int not_regular = -2;
    // POSIX: another user's symbolic link in a shared folder, which is not
    // followed.
    static constexpr int shared_link = -3;
    // POSIX: a file beside the data file that another user may have put
    // there.
    static constexpr int not_trusted = -4;
    // Windows: a folder, where a file was to be written or made.
    static constexpr int is_folder = -5;

private:
    // Keeps the code of the call that just failed (on Windows errno to
    // match it too, for whoever still words a failure by errno).
    template <typename T>
    T failed(T result);
    // POSIX: a handle on the name, or -1 with error_ set; the symbolic link
    // at the name, judged and followed: a handle, -1, or swapped when the
    // link changed while it was followed.
    int open_name(const char* name, int flags);
    int open_link(const char* name, int flags, int hops);
    static constexpr int swapped = -2;
    // Windows: keeps code, and errno to match it.
    void fail_with(int code);

    int error_ = 0;
    // POSIX: the signal mask from before the lock, as its bytes: a stop or
    // a signal waits until it is given back.
    alignas(8) unsigned char before_lock_[128] = {};
    // Windows: a lock is held, and with it the console's break keys.
    bool holding_ = false;
};

}  // namespace league
