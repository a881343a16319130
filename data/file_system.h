// SPDX-License-Identifier: MIT
// The file system seam: every disk access of the data file goes through it,
// so that tests can record a call, make it fail or keep the file in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace league {

// create makes a new file and fails when the name is taken.
enum class open_mode { read, create, update };

// data: the bytes and what is needed to read them back; all: every attribute.
enum class sync_kind { data, all };

// shared: readers, any number at once; exclusive: one update, no readers.
enum class lock_kind { shared, exclusive };

// busy: another program held the file for the whole wait; failed: see
// last_error.
enum class lock_result { held, busy, failed };

// A wait for a lock that ends only when the lock comes.
inline constexpr int wait_forever = -1;

// Which file a handle or a name stands for.
struct file_identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 0;
    bool regular = false;
    // Bytes in the file.
    std::int64_t size = 0;
    // Who may use it: its owner and group, and its permission bits (0777);
    // zero where the platform has none.
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t permissions = 0;
    bool same_file(const file_identity& other) const {
        return device == other.device && inode == other.inode;
    }
};

class file_system {
public:
    virtual ~file_system() = default;
    // A handle (>= 0) on a regular file, or -1. Never waits, not even for a
    // FIFO.
    virtual int open(const char* name, open_mode mode) = 0;
    // Bytes read (fewer at the end of the file), or -1.
    virtual long read_at(int handle, char* data, std::size_t size, std::int64_t offset) = 0;
    // Bytes written: size, or fewer when the system cut the write short or
    // failed it; the bytes from there on are as they were.
    virtual std::size_t write_at(int handle, const char* data, std::size_t size,
                                 std::int64_t offset) = 0;
    // True once what was written through the handle is on the disk.
    virtual bool sync(int handle, sync_kind kind) = 0;
    // True once the entry of the named file in its directory is on the disk.
    virtual bool sync_directory(const char* name) = 0;
    // A lock on the file that binds other handles and other programs, not
    // this handle; waits at most wait_ms milliseconds for it, or as long as it
    // takes with wait_forever. The signals that stop or end the program act
    // while it waits and are held back from the moment it is held until
    // unlock, so that an update is never left half made.
    virtual lock_result lock(int handle, lock_kind kind, int wait_ms) = 0;
    virtual void unlock(int handle) = 0;
    virtual void close(int handle) = 0;
    // False when the handle or the name stands for no file.
    virtual bool identify(int handle, file_identity& id) = 0;
    virtual bool identify(const char* name, file_identity& id) = 0;
    // Removes the name only while it still stands for the handle's file.
    virtual bool remove_if_same(const char* name, int handle) = 0;

    // A file kept beside the data file, such as its journal: never reached
    // through a symbolic link, never a terminal or a FIFO, always a regular
    // file. Made (create, failing when the name is taken) with like's
    // permission bits, group and, where the caller may set it, owner; an
    // existing one is opened only when it belongs to the caller or to
    // like's owner and grants no access that like does not. mode is how
    // open_mode has it: read, update, or create.
    virtual int open_beside(const char* name, const file_identity& like, open_mode mode) = 0;
    // Cuts the file to size bytes, or makes it that long with NULs.
    virtual bool truncate(int handle, std::int64_t size) = 0;
    // Gives from's file the name to, in place of what is there, in one step
    // that a crash leaves done or not done.
    virtual bool rename_over(const char* from, const char* to) = 0;

    // Seconds since 1970 in UTC, and the local time's distance from UTC in
    // seconds at such a time.
    virtual std::int64_t now() = 0;
    virtual int utc_offset(std::int64_t when) = 0;
    // The user this program runs for: the name, else the number.
    virtual std::string user_name() = 0;

    // Why the last call that failed did: the platform's own code, such as an
    // errno value, kept until another call fails.
    virtual int last_error() const = 0;
    // A code from last_error as the platform words it for a person, such as
    // "Permission denied".
    virtual std::string reason(int code) const = 0;
    // True when a code from last_error tells that the name leads to no
    // regular file: nothing is there, or something other than a file is.
    virtual bool leads_nowhere(int code) const {
        static_cast<void>(code);
        return false;
    }
    // True when a code from last_error tells that an open was refused only
    // because another program has the file open and shares it with no one
    // who asks for that access (Windows' sharing violation): an open to try
    // again, as a lock is waited for.
    virtual bool held_open(int code) const {
        static_cast<void>(code);
        return false;
    }
    // True when a code from last_error tells that nothing is at the name,
    // so that making the file there is what the user may want.
    virtual bool names_nothing(int code) const {
        static_cast<void>(code);
        return false;
    }
};

}  // namespace league
