// SPDX-License-Identifier: MIT
// The data file: owns the order and durability of every write, and the lock
// that lets two programs share one file; all disk access goes through
// file_system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "data/file_system.h"
#include "data/journal.h"
#include "data/mend_plan.h"
#include "data/profile.h"
#include "data/slot_layout.h"

namespace league {

// refused: the file, read again under the lock, no longer allows the change;
// changed: the entry no longer holds what the user saw; damaged: the file's
// count is outside 0 to the capacity or names slots that the file is too short
// to hold; busy: another program held the lock for the whole wait. Nothing was
// written in any of these. failed: a check, read or write failed and the file
// holds what it held before. unsynced: every write went through, but the
// system could not say that it is on the disk. torn: a write failed and so did
// putting the old bytes back. doubled: a removal moved the last entry into
// the removed one's slot, and neither the lowered count nor the old bytes
// went in: the last entry shows twice, which removing it once mends. lost:
// the name no longer leads to a data file; nothing was written. error() tells
// why for failed, unsynced, torn and doubled.
enum class update_result {
    done,
    refused,
    changed,
    damaged,
    busy,
    failed,
    unsynced,
    torn,
    doubled,
    lost
};

// A reading under the shared lock: done, or why it gave nothing.
enum class read_result { done, damaged, busy, failed };

// Told when the first wait for the lock has run out and the wait goes on,
// and when it ends: what a person sees meanwhile.
class lock_waiter {
public:
    virtual void waiting() = 0;
    virtual void done_waiting() = 0;

protected:
    ~lock_waiter() = default;
};

// How long the lock is waited for: first_ms, then, with a waiter, for ever;
// without one the file is busy.
struct lock_wait {
    int first_ms = wait_forever;
    lock_waiter* waiter = nullptr;
};

// One handle on the data file, closed at the latest when it goes away.
class entry_file {
public:
    // journal null: no journal is kept.
    entry_file(file_system& files, const profile& prof, lock_wait wait = {},
               journal_settings* journal = nullptr)
        : files_(files), prof_(prof), wait_(wait), journal_(journal) {}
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
    // The count, without the lock, and whether the file can hold the slots
    // it names: damaged when it is outside 0 to the capacity, or above 0 with
    // the file too short for its slots.
    read_result read_sound_count(std::int16_t& count);
    // The count that the last of those found, as in a damaged file.
    std::int16_t last_count() const { return last_count_; }
    // Under the shared lock, let go again before it returns: the count, read
    // again, and every live slot into slots (room for the capacity), as one
    // state of the file.
    read_result read_entries(std::int16_t& count, std::span<char> slots);
    // The same for entry n alone (one slot): count tells whether it is there.
    read_result read_entry(int n, std::int16_t& count, char* slot);
    // Under the shared lock: the file's first size bytes into out, got
    // telling how many it has.
    read_result read_all_bytes(char* out, std::size_t size, long& got);
    // Slots first .. first + n - 1 into out (n * slot_width bytes), in one read.
    void read_slots(int first, int n, char* out);
    // Why the last call that failed did, as the file system words it; for a
    // name that no longer leads to a data file, that.
    int error() const { return error_; }
    std::string reason() const;
    // The last failure says that the name leads to no data file: nothing is
    // there, or no regular file.
    bool name_gone() const;
    // The last failure says that nothing is at the name.
    bool nothing_there() const { return why_ == nullptr && files_.names_nothing(error_); }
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
    // confirmed. Once the last entry is in slot k, the new count is written
    // whatever the sync said: the file must never show an entry twice.
    update_result remove(int k, const char* confirmed);
    // Once remove has moved the last entry: the number it had (k itself when
    // the removed one was the last), and its slot, as the lock found them.
    int moved_from() const { return moved_from_; }
    const char* moved_slot() const { return moved_slot_; }

    // What repair made of the file: its plan, and of the NULs it completed
    // the bytes that are in the file, also when the repair failed after them.
    struct mend : mend_plan {
        long added = 0;
    };
    // Mends a damaged file as plan_mend says, on a file opened for reading:
    // judged under the shared lock, so that a sound file is only read; only
    // one with something to mend is opened for update, and under the
    // exclusive lock the name is followed and the file judged afresh.
    // Refused, with nothing written, for a file that may be no data file,
    // unless forced.
    update_result repair(mend& done, bool force);

    // Whether the last update's record is in the journal, so that it can be
    // taken back.
    bool journaled() const { return journaled_; }

    // What undo and redo took back or put back, and why they did not.
    struct taken_back {
        change_words words;
        std::string user;
        std::int64_t time = 0;
        // The change refused: the one that does not match the file, or the
        // boundary that ends what can be taken back.
        std::uint64_t number = 0;
        // A repair taken back left the file damaged again.
        bool damaged = false;
    };
    // Takes back the newest change not taken back (put_back: puts back the
    // one most recently taken back), under the exclusive lock, its record
    // in the journal first. done; refused when there is none (nothing),
    // changed when the file no longer matches it, damaged when a boundary
    // stands before it (number says which), failed or unsynced as for any
    // update; journal problems are failed with journal_problem().
    enum class take_result { done, nothing, changed, boundary, journal, update };
    take_result take_back(bool put_back, taken_back& out, update_result& update);
    // The journal's records under the shared lock, oldest first, those
    // that hold changes never made left out: sound or none; unusable with
    // journal_problem() saying why; and the file's fingerprint matches
    // the newest record's states (matches).
    change_journal::found read_journal(journal_contents& out, bool& matches);
    const std::string& journal_problem() const { return journal_problem_; }

private:
    // The frame of every combined update: the lock, the file that the name
    // leads to, and its count, read whole under the lock and within the
    // capacity; then body(num_of_entries) makes the update's own checks and
    // writes, and its result is the update's.
    template <typename Body>
    update_result locked_update(Body body);
    // Takes the lock as wait_ says; the waiter is told.
    lock_result take_lock(lock_kind kind);
    // Opens the data file; while another program holds it open so that the
    // open is refused, tries again for as long as wait_ says the lock is
    // waited for, the waiter told alike.
    int open_when_free(open_mode mode);
    // The frame of every reading: the shared lock, the count read whole and
    // sound, then body(count).
    template <typename Body>
    read_result locked_read(Body body);
    // Damaged: the count outside 0 to the capacity, or above 0 with size too
    // short for its slots.
    bool damaged(std::int16_t count, std::int64_t size) const;
    // What repair would make of the file, into done, and its size: false
    // when it could not be read.
    bool plan_repair(mend& done, std::int64_t& size);
    // Keeps the file system's code of the call that just failed: false.
    bool note_failure();
    // A failure that no call reported: why is its reason.
    void fail_with(const char* why);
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
    update_result write_count_durably(std::int16_t count);
    // Under the exclusive lock, before the first write: the change's record.
    void note_change(const change_words& words, std::span<const planned_write> writes);
    // Writes the steps of r from state from to to, each on the disk before
    // the next.
    update_result write_steps(const journal_record& r, int from, int to);

    file_system& files_;
    const profile& prof_;
    lock_wait wait_;
    journal_settings* journal_;
    bool journaled_ = false;
    std::string journal_problem_;
    int handle_ = -1;
    int error_ = 0;
    const char* why_ = nullptr;
    std::int16_t last_count_ = 0;
    int moved_from_ = 0;
    char moved_slot_[max_slot_width] = {};
    bool busy_ = false;
};

}  // namespace league
