// SPDX-License-Identifier: MIT
// The data file: a little-endian 16-bit count at byte 0, then fixed-width
// slots. Owns the byte layout, the order and durability of every write, and
// the lock that lets two programs share one file; all disk access goes through
// file_system so that tests can record it or make it fail.
#pragma once

#include <signal.h>

#include <cstddef>
#include <cstdint>

#include "foundation/profile.h"

namespace league {

// create makes a new file and fails when the name is taken.
enum class open_mode { read, create, update };

// data: the bytes and what is needed to read them back; all: every attribute.
enum class sync_kind { data, all };

// Which file a handle or a name stands for.
struct file_identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t links = 0;
    bool regular = false;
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
    // An exclusive lock on the file, shared by no other handle; waits for it.
    virtual bool lock(int handle) = 0;
    virtual void unlock(int handle) = 0;
    virtual void close(int handle) = 0;
    // False when the handle or the name stands for no file.
    virtual bool identify(int handle, file_identity& id) = 0;
    virtual bool identify(const char* name, file_identity& id) = 0;
    // Removes the name only while it still stands for the handle's file.
    virtual bool remove_if_same(const char* name, int handle) = 0;
};

// The real file system, through POSIX calls on descriptors.
class posix_file_system final : public file_system {
public:
    int open(const char* name, open_mode mode) override;
    long read_at(int handle, char* data, std::size_t size, std::int64_t offset) override;
    std::size_t write_at(int handle, const char* data, std::size_t size,
                         std::int64_t offset) override;
    bool sync(int handle, sync_kind kind) override;
    bool sync_directory(const char* name) override;
    // Ctrl-Z waits while the lock is held: a stopped program must not keep
    // the other one waiting. So do the signals that end the program: an
    // update is never left half made.
    bool lock(int handle) override;
    void unlock(int handle) override;
    void close(int handle) override;
    bool identify(int handle, file_identity& id) override;
    bool identify(const char* name, file_identity& id) override;
    bool remove_if_same(const char* name, int handle) override;

private:
    // The signal mask from before the lock: a stop or a signal waits until
    // it is given back.
    sigset_t before_lock_ = {};
};

// Byte offset of slot n (from 1); wide enough for any slot.
constexpr std::int64_t slot_offset(int n, int slot_width) {
    return 2 + static_cast<std::int64_t>(n - 1) * slot_width;
}

// refused: the file, read again under the lock, no longer allows the change;
// changed: the entry no longer holds what the user saw. Nothing was written. failed: a write or
// sync failed; the file holds what it held before. torn: a write failed and so did putting the old
// bytes back. lost: the name no longer leads to a data file; nothing was written.
enum class update_result { done, refused, changed, failed, torn, lost };

// One handle on the data file, closed at the latest when it goes away.
class entry_file {
public:
    entry_file(file_system& files, const profile& prof) : files_(files), prof_(prof) {}
    ~entry_file() { close(); }
    entry_file(const entry_file&) = delete;
    entry_file& operator=(const entry_file&) = delete;

    bool open_for_reading();
    // Makes the file with the count 0, unless another program made it first,
    // and puts it and its directory entry on the disk; closes it again. A file
    // made here that could not get its count is removed again.
    bool create_empty();
    bool open_for_update();
    void close();

    // Makes the handle stand for the file that the name stands for now, when
    // another program has renamed or removed the one it was on; keeps the
    // lock if it holds it. False when the name leads to no data file.
    bool follow_name(bool locked);

    // Bytes missing at the end of the file read as NUL, so a file shorter
    // than 2 bytes has the count 0.
    std::int16_t read_count();
    // Slots first .. first + n - 1 into out (n * slot_width bytes), in one read.
    void read_slots(int first, int n, char* out);
    // The errno of the first read_count or read_slots that failed since the
    // file was opened, or 0: a failed read gives zeros, which look like an
    // empty file.
    int read_error() const { return read_errno_; }
    bool write_slot(int n, const char* slot);
    bool write_count(std::int16_t count);
    // The file's first size bytes into out: how many it has, or -1.
    long read_bytes(char* out, std::size_t size);

    // The combined updates. Each takes the lock, reads the count again under
    // it, and puts each of its writes on the disk before the next one.
    // Refused when the file is full.
    update_result append(const char* slot);
    // Texts slots of slot_width bytes each after the last entry: all slots,
    // one sync, then the count, one sync. Refused when they do not all fit.
    update_result append_all(const char* slots, int texts);
    // Refused when entry n is beyond the count, changed when it no longer
    // holds old.
    update_result replace(int n, const char* old, const char* slot);
    // The last live entry takes slot k's place; the file keeps its length.
    // Refused when k is beyond the count, changed unless slot k still holds
    // confirmed.
    update_result remove(int k, const char* confirmed);

private:
    // Under the lock a read that fails or comes up short stops the update:
    // the zeros it leaves would be written back as entries or as the count.
    bool read_count_whole(std::int16_t& count);
    bool read_slot_whole(int n, char* out);
    // The count's bytes at byte 0: how many were written.
    std::size_t put_count(std::int16_t count);
    bool write_slot_durably(int n, const char* slot);
    // Slot n from old to slot; on failure the old bytes go back once.
    update_result overwrite_slot(int n, const char* old, const char* slot);
    bool write_count_durably(std::int16_t count);
    void note_read_error();

    file_system& files_;
    const profile& prof_;
    int handle_ = -1;
    int read_errno_ = 0;
};

}  // namespace league
