// SPDX-License-Identifier: MIT
// The data file: owns the order and durability of every write, and the lock
// that lets two programs share one file; all disk access goes through
// file_system.
#pragma once

#include <cstddef>
#include <cstdint>

#include "data/file_system.h"
#include "data/profile.h"
#include "data/slot_layout.h"

namespace league {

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
    // The file's first size bytes into out: how many it has, or -1.
    long read_bytes(char* out, std::size_t size);

    // The combined updates. Each takes the lock, reads the count again under
    // it, and puts each of its writes on the disk before the next one. All
    // are refused when the count is outside 0 to the capacity. Append is
    // refused when the file is full.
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
    // The frame of every combined update: the lock, the file that the name
    // leads to, and its count, read whole under the lock and within the
    // capacity; then body(num_of_entries) makes the update's own checks and
    // writes, and its result is the update's.
    template <typename Body>
    update_result locked_update(Body body);
    // Only inside locked_update, or on a file made here that nobody else can
    // see yet: a write elsewhere could interleave with another program's
    // update, or leave a count covering a slot not yet on the disk.
    bool write_slot(int n, const char* slot);
    bool write_count(std::int16_t count);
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
