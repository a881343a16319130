// SPDX-License-Identifier: MIT
// The file system of Windows: the mechanism only, handles and LockFileEx;
// what an update means is entry_file's.
#pragma once

#include "data/file_system.h"

namespace league {

// The real file system, through the Win32 calls on file handles; names are
// UTF-8. A handle is a C runtime descriptor standing for the Win32 handle.
class windows_file_system final : public file_system {
public:
    int open(const char* name, open_mode mode) override;
    long read_at(int handle, char* data, std::size_t size, std::int64_t offset) override;
    std::size_t write_at(int handle, const char* data, std::size_t size,
                         std::int64_t offset) override;
    bool sync(int handle, sync_kind kind) override;
    // A folder cannot be flushed on Windows; NTFS logs its entries itself.
    bool sync_directory(const char* name) override;
    // Ctrl-C, Ctrl-Break and closing the console window wait while the lock
    // is held.
    lock_result lock(int handle, lock_kind kind, int wait_ms) override;
    void unlock(int handle) override;
    void close(int handle) override;
    bool identify(int handle, file_identity& id) override;
    bool identify(const char* name, file_identity& id) override;
    bool remove_if_same(const char* name, int handle) override;
    // Full sharing; a sharing violation is waited out for up to 10 s.
    int open_beside(const char* name, const file_identity& like, bool create) override;
    bool truncate(int handle, std::int64_t size) override;
    bool rename_over(const char* from, const char* to) override;
    std::int64_t now() override;
    int utc_offset(std::int64_t when) override;
    std::string user_name() override;
    int last_error() const override { return error_; }
    std::string reason(int code) const override;
    bool leads_nowhere(int code) const override;
    // Another program holds the file open and shares it with no one asking
    // for this access: an editor, a spreadsheet, a virus scanner.
    bool held_open(int code) const override;
    bool names_nothing(int code) const override;

    // A name that stands for something other than a disk file.
    static constexpr int not_regular = -2;
    // A folder, where a file was to be written or made.
    static constexpr int is_folder = -3;

private:
    // Keeps the code of the call that just failed, and errno to match it
    // for whoever still words a failure by errno.
    template <typename T>
    T failed(T result);
    void fail_with(int code);

    int error_ = 0;
    bool holding_ = false;
};

}  // namespace league
