// SPDX-License-Identifier: MIT
#include "data/entry_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "data/file_lock.h"
#include "data/journal.h"

namespace league {

namespace {

// What a file made here holds when its count could not be written.
bool holds_no_count(file_system& files, int handle) {
    char bytes[3] = {1, 1, 1};
    long present = files.read_at(handle, bytes, sizeof bytes, 0);
    if (present < 0 || present > 2) return false;
    for (long i = 0; i < present; ++i) {
        if (bytes[i] != '\0') return false;
    }
    return true;
}

// The count's two bytes as the file stores them, low byte first.
struct stored_count {
    explicit stored_count(int count)
        : bytes{static_cast<char>(count & 0xff), static_cast<char>((count >> 8) & 0xff)} {}
    char bytes[2];
};

constexpr const char* cut_short = "the file ends before the slots its count names";
constexpr const char* name_lost = "the name no longer leads to a data file";
constexpr const char* held_elsewhere = "locked by another program";

}  // namespace

bool entry_file::note_failure() {
    error_ = files_.last_error();
    why_ = nullptr;
    return false;
}

void entry_file::fail_with(const char* why) {
    error_ = 0;
    why_ = why;
}

std::string entry_file::reason() const {
    if (why_ != nullptr) return why_;
    return error_ != 0 ? files_.reason(error_) : name_lost;
}

bool entry_file::name_gone() const {
    if (why_ != nullptr) return why_ == name_lost;
    return error_ == 0 || files_.leads_nowhere(error_);
}

lock_result entry_file::take_lock(lock_kind kind) {
    busy_ = false;
    error_ = 0;
    why_ = nullptr;
    lock_result r = files_.lock(handle_, kind, wait_.first_ms);
    if (r == lock_result::busy && wait_.waiter != nullptr) {
        wait_.waiter->waiting();
        r = files_.lock(handle_, kind, wait_forever);
        wait_.waiter->done_waiting();
    }
    if (r == lock_result::failed) note_failure();
    busy_ = r == lock_result::busy;
    if (busy_) fail_with(held_elsewhere);
    return r;
}

bool entry_file::open_for_reading() {
    close();
    handle_ = open_when_free(open_mode::read);
    return handle_ >= 0 || note_failure();
}

bool entry_file::create_empty() {
    close();
    handle_ = open_when_free(open_mode::create);
    const bool ours = handle_ >= 0;
    // Another program made the file meanwhile: it gets a count if it has none.
    if (!ours) {
        const int create_error = files_.last_error();
        handle_ = open_when_free(open_mode::update);
        if (handle_ < 0) {
            note_failure();
            // Nothing at the name: why the creation failed is the reason.
            file_identity named;
            if (!files_.identify(prof_.data_file, named)) error_ = create_error;
            return false;
        }
    }
    bool made = false;
    {
        file_lock lock(files_, handle_, take_lock(lock_kind::exclusive));
        char count[2];
        long present = lock.held() ? files_.read_at(handle_, count, sizeof count, 0) : -1;
        made = present >= 0;
        if (made && present < 2) {
            made = write_count(0) && files_.sync(handle_, sync_kind::all);
        }
        made = made && files_.sync_directory(prof_.data_file);
        // The journal of a file that was here before knows nothing of this
        // one.
        if (made && ours) change_journal(files_, prof_, journal_).mark_boundary(handle_);
        if (!made && lock.held()) note_failure();
        // An empty file left behind would pass the next start-up check.
        if (!made && ours && lock.held() && holds_no_count(files_, handle_)) {
            files_.remove_if_same(prof_.data_file, handle_);
        }
    }
    close();
    return made;
}

bool entry_file::open_for_update() {
    close();
    handle_ = open_when_free(open_mode::update);
    return handle_ >= 0 || note_failure();
}

void entry_file::close() {
    if (handle_ >= 0) files_.close(handle_);
    handle_ = -1;
}

bool entry_file::follow_name(bool locked) {
    constexpr int max_reopens = 3;
    for (int reopens = 0;; ++reopens) {
        file_identity held;
        file_identity named;
        // A look-up that fails is a failure, told as such: never taken for
        // a file that is gone.
        if (!files_.identify(handle_, held) || !files_.identify(prof_.data_file, named)) {
            return note_failure();
        }
        if (held.links > 0 && held.same_file(named)) return true;
        if (!named.regular || reopens == max_reopens) {
            fail_with(name_lost);
            return false;
        }
        if (locked) files_.unlock(handle_);
        int next = open_when_free(open_mode::update);
        if (next < 0) return note_failure();
        files_.close(handle_);
        handle_ = next;
        if (locked && take_lock(lock_kind::exclusive) != lock_result::held) return false;
    }
}

std::int16_t entry_file::read_count() {
    std::int16_t count = 0;
    if (!read_count_whole(count)) note_failure();
    return count;
}

bool entry_file::damaged(std::int16_t count, std::int64_t size) const {
    if (count < 0 || count > capacity(prof_)) return true;
    return count > 0 && size < slot_offset(count + 1, prof_.slot_width);
}

read_result entry_file::read_sound_count(std::int16_t& count) {
    count = 0;
    file_identity held;
    if (!read_count_whole(count) || !files_.identify(handle_, held)) {
        note_failure();
        return read_result::failed;
    }
    last_count_ = count;
    return damaged(count, held.size) ? read_result::damaged : read_result::done;
}

template <typename Body>
read_result entry_file::locked_read(Body body) {
    const lock_result taken = take_lock(lock_kind::shared);
    if (taken == lock_result::busy) return read_result::busy;
    file_lock lock(files_, handle_, taken);
    if (!lock.held()) return read_result::failed;
    return body();
}

read_result entry_file::read_entries(std::int16_t& count, std::span<char> slots) {
    return locked_read([&] {
        const read_result sound = read_sound_count(count);
        if (sound != read_result::done) return sound;
        const auto size =
            static_cast<std::size_t>(count) * static_cast<std::size_t>(prof_.slot_width);
        if (size > slots.size()) return read_result::damaged;
        if (size == 0) return read_result::done;
        const long got =
            files_.read_at(handle_, slots.data(), size, slot_offset(1, prof_.slot_width));
        if (got < 0) note_failure();
        if (got >= 0 && got != static_cast<long>(size)) fail_with(cut_short);
        return got == static_cast<long>(size) ? read_result::done : read_result::failed;
    });
}

read_result entry_file::read_entry(int n, std::int16_t& count, char* slot) {
    return locked_read([&] {
        const read_result sound = read_sound_count(count);
        if (sound != read_result::done) return sound;
        if (n < 1 || n > count) return read_result::done;
        return read_slot_whole(n, slot) ? read_result::done : read_result::failed;
    });
}

read_result entry_file::read_all_bytes(char* out, std::size_t size, long& got) {
    return locked_read([&] {
        got = files_.read_at(handle_, out, size, 0);
        if (got >= 0) return read_result::done;
        note_failure();
        return read_result::failed;
    });
}

void entry_file::read_slots(int first, int n, char* out) {
    if (n <= 0) return;
    std::size_t size = static_cast<std::size_t>(n) * static_cast<std::size_t>(prof_.slot_width);
    // What the file does not hold reads as empty slots; only that is
    // cleared, as List reads the whole file this way.
    long got = files_.read_at(handle_, out, size, slot_offset(first, prof_.slot_width));
    if (got < 0) note_failure();
    std::size_t kept = got > 0 ? std::min(static_cast<std::size_t>(got), size) : 0;
    std::memset(out + kept, 0, size - kept);
}

bool entry_file::write_slot(int n, const char* slot) {
    const auto width = static_cast<std::size_t>(prof_.slot_width);
    return files_.write_at(handle_, slot, width, slot_offset(n, prof_.slot_width)) == width;
}

bool entry_file::write_count(std::int16_t count) {
    return put_count(count) == 2;
}

std::size_t entry_file::put_count(std::int16_t count) {
    const stored_count stored(count);
    return files_.write_at(handle_, stored.bytes, sizeof stored.bytes, 0);
}

// A file that ends inside the count holds NUL there, as read_count has it;
// only a read that failed stops the update.
bool entry_file::read_count_whole(std::int16_t& count) {
    unsigned char bytes[2] = {0, 0};
    if (files_.read_at(handle_, reinterpret_cast<char*>(bytes), sizeof bytes, 0) < 0) {
        return false;
    }
    count = static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

// A live slot that the file does not hold whole is a file cut short
// meanwhile: nothing of it may be moved or compared as empty.
bool entry_file::read_slot_whole(int n, char* out) {
    const auto width = static_cast<long>(prof_.slot_width);
    const long got = files_.read_at(handle_, out, static_cast<std::size_t>(width),
                                    slot_offset(n, prof_.slot_width));
    if (got < 0) return note_failure();
    if (got != width) fail_with(cut_short);
    return got == width;
}

long entry_file::read_bytes(char* out, std::size_t size) {
    return files_.read_at(handle_, out, size, 0);
}

// The slot must be on the disk before a count that includes it, or a crash
// could leave the count pointing at bytes that were never written.
bool entry_file::write_slot_durably(int n, const char* slot) {
    return (write_slot(n, slot) && files_.sync(handle_, sync_kind::data)) || note_failure();
}

// The count is the last write: once it is in, the change is made.
update_result entry_file::write_count_durably(std::int16_t count) {
    if (!write_count(count)) {
        note_failure();
        return update_result::failed;
    }
    if (!files_.sync(handle_, sync_kind::data)) {
        note_failure();
        return update_result::unsynced;
    }
    return update_result::done;
}

// A write cut short leaves half the new entry and half the old one: the old
// bytes go back, once. What failed is not tried again, and nothing is written
// back after a failed sync, which may have dropped what it could not write.
update_result entry_file::overwrite_slot(int n, const char* old, const char* slot) {
    const auto width = static_cast<std::size_t>(prof_.slot_width);
    const std::int64_t offset = slot_offset(n, prof_.slot_width);
    const std::size_t written = files_.write_at(handle_, slot, width, offset);
    if (written == width) {
        if (files_.sync(handle_, sync_kind::data)) return update_result::done;
        note_failure();
        return update_result::unsynced;
    }
    note_failure();
    const int write_error = error_;
    // Only the bytes that the failed write reached need to be back.
    const bool restored = files_.write_at(handle_, old, width, offset) >= written &&
                          files_.sync(handle_, sync_kind::data);
    error_ = write_error;
    return restored ? update_result::failed : update_result::torn;
}

void entry_file::note_change(const change_words& words, std::span<const planned_write> writes) {
    journaled_ = change_journal(files_, prof_, journal_).record(handle_, words, writes);
}

template <typename Body>
update_result entry_file::locked_update(Body body) {
    journaled_ = false;
    if (journal_ != nullptr && journal_->enabled && journal_->user.empty()) {
        journal_->user = files_.user_name();
    }
    const lock_result taken = take_lock(lock_kind::exclusive);
    if (taken == lock_result::busy) return update_result::busy;
    file_lock lock(files_, handle_, taken);
    if (!lock.held()) return update_result::failed;
    if (!follow_name(true)) {
        if (busy_) return update_result::busy;
        // A name that leads nowhere is no failure of this update: the file
        // it was on is gone, and nothing was written.
        return name_gone() ? update_result::lost : update_result::failed;
    }
    std::int16_t num_of_entries = 0;
    // No count these programs write is negative or beyond capacity, nor one
    // that names slots the file lacks: nothing in such a file can be told
    // apart from damage.
    switch (read_sound_count(num_of_entries)) {
        case read_result::done: break;
        case read_result::damaged: return update_result::damaged;
        default: return update_result::failed;
    }
    return body(num_of_entries);
}

update_result entry_file::append(const char* slot) {
    return locked_update([&](std::int16_t num_of_entries) {
        if (num_of_entries == capacity(prof_)) return update_result::refused;
        const int n = num_of_entries + 1;
        const stored_count count(n);
        const planned_write writes[] = {
            {slot_offset(n, prof_.slot_width), {slot, static_cast<std::size_t>(prof_.slot_width)}},
            {0, {count.bytes, 2}}};
        note_change({change_kind::add, n, n, std::string(entry_text(slot, prof_.slot_width)), {}},
                    writes);
        // Beyond the count a slot shows nowhere: a failure there changes
        // nothing.
        if (!write_slot_durably(num_of_entries + 1, slot)) return update_result::failed;
        return write_count_durably(static_cast<std::int16_t>(num_of_entries + 1));
    });
}

update_result entry_file::append_all(const char* slots, int texts) {
    return locked_update([&](std::int16_t num_of_entries) {
        if (texts > capacity(prof_) - num_of_entries) return update_result::refused;
        if (texts <= 0) return update_result::done;
        const std::size_t size =
            static_cast<std::size_t>(texts) * static_cast<std::size_t>(prof_.slot_width);
        const int last = num_of_entries + texts;
        const stored_count count(last);
        const planned_write writes[] = {
            {slot_offset(num_of_entries + 1, prof_.slot_width), {slots, size}},
            {0, {count.bytes, 2}}};
        note_change({change_kind::add,
                     num_of_entries + 1,
                     last,
                     texts == 1 ? std::string(entry_text(slots, prof_.slot_width)) : std::string(),
                     {}},
                    writes);
        // The count must not cover a slot before every slot is on the disk;
        // slots beyond the count that a failed write left are a stale tail.
        if (files_.write_at(handle_, slots, size,
                            slot_offset(num_of_entries + 1, prof_.slot_width)) != size ||
            !files_.sync(handle_, sync_kind::data)) {
            note_failure();
            return update_result::failed;
        }
        return write_count_durably(static_cast<std::int16_t>(num_of_entries + texts));
    });
}

update_result entry_file::replace(int n, const char* old, const char* slot) {
    return locked_update([&](std::int16_t num_of_entries) {
        if (n < 1 || n > num_of_entries) return update_result::refused;
        char now[max_slot_width];
        if (!read_slot_whole(n, now)) return update_result::failed;
        // Another program may have changed or moved the entry since it was
        // chosen.
        if (std::memcmp(now, old, static_cast<std::size_t>(prof_.slot_width)) != 0) {
            return update_result::changed;
        }
        const planned_write writes[] = {
            {slot_offset(n, prof_.slot_width), {slot, static_cast<std::size_t>(prof_.slot_width)}}};
        note_change({change_kind::edit, n, n, std::string(entry_text(old, prof_.slot_width)),
                     std::string(entry_text(slot, prof_.slot_width))},
                    writes);
        return overwrite_slot(n, old, slot);
    });
}

update_result entry_file::remove(int k, const char* confirmed) {
    return locked_update([&](std::int16_t num_of_entries) {
        if (k < 1 || k > num_of_entries) return update_result::refused;
        const auto width = static_cast<std::size_t>(prof_.slot_width);
        char lstring[max_slot_width];
        if (!read_slot_whole(k, lstring)) return update_result::failed;
        // Another program may have changed or moved the entry since the user
        // confirmed it.
        if (std::memcmp(lstring, confirmed, width) != 0) return update_result::changed;
        char lstring2[max_slot_width];
        if (!read_slot_whole(num_of_entries, lstring2)) return update_result::failed;
        moved_from_ = num_of_entries;
        std::memcpy(moved_slot_, lstring2, width);
        const stored_count count(num_of_entries - 1);
        const planned_write writes[] = {{slot_offset(k, prof_.slot_width), {lstring2, width}},
                                        {0, {count.bytes, 2}}};
        note_change({change_kind::remove, k, num_of_entries,
                     std::string(entry_text(lstring, prof_.slot_width)),
                     std::string(entry_text(lstring2, prof_.slot_width))},
                    writes);
        const update_result moved = overwrite_slot(k, lstring, lstring2);
        if (moved != update_result::done && moved != update_result::unsynced) return moved;
        // The last entry is in slot k now, whatever its sync said: with the
        // old count it would show twice, so the new count follows.
        const int sync_error = error_;
        const std::size_t written = put_count(static_cast<std::int16_t>(num_of_entries - 1));
        if (written == 2) {
            if (!files_.sync(handle_, sync_kind::data)) {
                note_failure();
                return update_result::unsynced;
            }
            error_ = sync_error;
            return moved;
        }
        note_failure();
        const int write_error = error_;
        // With the old count the last entry shows twice and the removed one
        // is gone: both go back, once. The count first, if any of it was
        // written, so that no state on the way drops the last entry.
        update_result back = update_result::torn;
        if (written == 0 || write_count(num_of_entries)) {
            const std::size_t put =
                files_.write_at(handle_, lstring, width, slot_offset(k, prof_.slot_width));
            if (put == width) {
                // What it holds now is the old state, though a failed sync
                // cannot tell that it is on the disk.
                static_cast<void>(files_.sync(handle_, sync_kind::data));
                back = update_result::failed;
            } else if (put == 0) {
                // Slot k holds the last entry whole: a sound file, with that
                // entry twice.
                back = update_result::doubled;
            }
        }
        error_ = write_error;
        return back;
    });
}

}  // namespace league
