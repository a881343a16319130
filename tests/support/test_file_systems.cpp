// SPDX-License-Identifier: MIT
#include "tests/support/test_file_systems.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace league::test {

// The call is logged before its outcome is decided, so a call made to fail is in log too. The
// count goes up before it is compared, so fail_at = 1 hits the first call and 0 hits none. Each
// counted call sets failed_here_ afresh, which ends the effect of an earlier failure on
// last_error.
bool recording_file_system::counts(call c) {
    log.push_back(std::move(c));
    failed_here_ = ++calls_ == fail_at;
    return !failed_here_;
}

int recording_file_system::last_error() const {
    return failed_here_ ? EIO : forwarding_file_system::last_error();
}

long recording_file_system::read_at(int handle, char* data, std::size_t size, std::int64_t offset) {
    // The order of the tests matters: reads without the exclusive lock must not move the count.
    if (locked_ && ++locked_reads == fail_locked_read_at) {
        // A cut read of size 0 fails outright, since size - 1 would wrap around below.
        failed_here_ = !cut_locked_read || size == 0;
        if (failed_here_) return -1;
        // A read that starts in the first two bytes is passed on whole even when it is the one to
        // cut.
        if (offset < 2) return forwarding_file_system::read_at(handle, data, size, offset);
        return forwarding_file_system::read_at(handle, data, size - 1, offset);
    }
    return forwarding_file_system::read_at(handle, data, size, offset);
}

int recording_file_system::open(const char* name, open_mode mode) {
    const int handle = forwarding_file_system::open(name, mode);
    // An inner file system may give a number out again after a close; the newest name then
    // replaces the old one.
    if (handle >= 0) names_[handle] = name;
    return handle;
}

int recording_file_system::open_beside(const char* name, const file_identity& like,
                                       open_mode mode) {
    const int handle = forwarding_file_system::open_beside(name, like, mode);
    if (handle >= 0) names_[handle] = name;
    return handle;
}

// Empty for a handle that was not opened through this object.
std::string recording_file_system::name_of(int handle) const {
    const auto it = names_.find(handle);
    return it == names_.end() ? std::string() : it->second;
}

std::size_t recording_file_system::write_at(int handle, const char* data, std::size_t size,
                                            std::int64_t offset) {
    if (!counts({kind::write, offset, std::string(data, size), name_of(handle)})) return 0;
    return forwarding_file_system::write_at(handle, data, size, offset);
}

bool recording_file_system::sync(int handle, sync_kind how) {
    auto is_sync = [](const call& c) { return c.what == kind::sync; };
    // Applies only when the last logged call is a write and no sync has been logged yet. The flag
    // clears itself, so later syncs are made and counted as usual, and the one left out takes no
    // number from fail_at.
    if (omit_middle_sync && !log.empty() && log.back().what == kind::write &&
        std::none_of(log.begin(), log.end(), is_sync)) {
        omit_middle_sync = false;
        return true;
    }
    if (!counts({kind::sync, 0, {}, name_of(handle)})) return false;
    return forwarding_file_system::sync(handle, how);
}

std::string recording_file_system::with_write(std::string file, const call& write) {
    auto offset = static_cast<std::size_t>(write.offset);
    // A write past the end leaves NULs in the gap: two bytes at offset 4 of a 3-byte file make it
    // 6 long, with byte 3 NUL.
    if (file.size() < offset + write.bytes.size()) file.resize(offset + write.bytes.size(), '\0');
    file.replace(offset, write.bytes.size(), write.bytes);
    return file;
}

// Replays log, keeping the writes in order and the number of them a sync has made durable. For
// write A, write B, sync, write C it visits 1 state at the start, 2 after A, 4 after B and 2 after
// C (AB and ABC), 9 in all; equal states are visited again. The work doubles with each write not
// yet synced.
void recording_file_system::for_each_crash_state(
    const std::vector<call>& log, const std::string& before, const std::string& only,
    const std::function<void(const std::string&)>& visit) {
    // Pointers into log, so visit must not change that vector.
    std::vector<const call*> issued;
    std::size_t durable = 0;
    auto each_subset = [&] {
        const std::size_t pending = issued.size() - durable;
        std::string base = before;
        for (std::size_t i = 0; i < durable; ++i) base = with_write(base, *issued[i]);
        // Each bit of subset stands for one pending write. With none pending the loop still runs
        // once and visits the durable state alone.
        for (unsigned long subset = 0; subset < (1UL << pending); ++subset) {
            std::string state = base;
            for (std::size_t i = 0; i < pending; ++i) {
                // Chosen writes are applied in the order they were issued, so where two overlap
                // the later one wins.
                if ((subset >> i) & 1U) state = with_write(state, *issued[durable + i]);
            }
            visit(state);
        }
    };
    each_subset();
    for (const call& c : log) {
        // A directory sync is logged without a file name, so it is passed over here when only
        // names a file.
        if (!only.empty() && c.file != only) continue;
        if (c.what == kind::write) {
            issued.push_back(&c);
            each_subset();
        } else if (c.what == kind::sync || c.what == kind::sync_directory) {
            // No visit is needed here: the state with all the pending writes was visited after the
            // last write.
            durable = issued.size();
        }
    }
}

bool recording_file_system::sync_directory(const char* name) {
    if (!counts({kind::sync_directory, 0, {}})) return false;
    return forwarding_file_system::sync_directory(name);
}

lock_result recording_file_system::lock(int handle, lock_kind how, int wait_ms) {
    const bool shared = how == lock_kind::shared;
    if (shared) {
        log.push_back({kind::read_lock, 0, {}});
    } else if (!counts({kind::lock, 0, {}})) {
        return lock_result::failed;
    }
    // cppcheck-suppress returnDanglingLifetime ; a call of the base class, not an object
    const lock_result r = forwarding_file_system::lock(handle, how, wait_ms);
    // The counters of locked reads and look-ups run only while this is true. A busy or failed
    // exclusive attempt leaves it false.
    if (!shared) locked_ = r == lock_result::held;
    // cppcheck-suppress returnDanglingLifetime ; an enum, copied
    return r;
}

bool recording_file_system::identify(int handle, file_identity& id) {
    // Both identify overloads share one counter: with fail_locked_look_at = 2, a look-up by handle
    // and then one by name fail at the name.
    if (locked_ && ++locked_looks == fail_locked_look_at) {
        failed_here_ = true;
        return false;
    }
    return forwarding_file_system::identify(handle, id);
}

bool recording_file_system::identify(const char* name, file_identity& id) {
    if (locked_ && ++locked_looks == fail_locked_look_at) {
        failed_here_ = true;
        return false;
    }
    return forwarding_file_system::identify(name, id);
}

void recording_file_system::unlock(int handle) {
    // Logged but not counted, so fail_at can't land on an unlock.
    log.push_back({kind::unlock, 0, {}});
    locked_ = false;
    // cppcheck-suppress unusedScopedObject ; a call of the base class, not an object
    forwarding_file_system::unlock(handle);
}

// Holds the writes that were made to fail as well, since they are logged first.
std::vector<recording_file_system::call> recording_file_system::writes() const {
    std::vector<call> only;
    std::copy_if(log.begin(), log.end(), std::back_inserter(only),
                 [](const call& c) { return c.what == kind::write; });
    return only;
}

std::shared_ptr<memory_file_system::file> memory_file_system::make(const std::string& bytes) {
    auto f = std::make_shared<file>();
    f->bytes = bytes;
    // Numbers are not given out twice, so a file made again under an old name has another
    // identity.
    f->inode = next_inode_++;
    return f;
}

void memory_file_system::put(const std::string& name, const std::string& bytes) {
    auto it = files_.find(name);
    if (it == files_.end()) {
        files_[name] = make(bytes);
    } else {
        // Changed in place: the inode stays, and handles already open see the new bytes.
        it->second->bytes = bytes;
    }
}

void memory_file_system::replace(const std::string& name, const std::string& bytes) {
    remove(name);
    files_[name] = make(bytes);
}

void memory_file_system::remove(const std::string& name) {
    auto it = files_.find(name);
    if (it == files_.end()) return;
    // Handles may still share this file, and identify on them then reports no links. It must be
    // set before the erase, which may free the file.
    it->second->links = 0;
    files_.erase(it);
}

std::string memory_file_system::bytes(const std::string& name) const {
    auto it = files_.find(name);
    return it == files_.end() ? "<missing>" : it->second->bytes;
}

int memory_file_system::open(const char* name, open_mode mode) {
    auto it = files_.find(name);
    if (mode == open_mode::create) {
        if (it != files_.end()) return -1;
        it = files_.emplace(name, make("")).first;
    }
    if (it == files_.end()) return -1;
    // A handle is an index into handles_, whose entries are never erased, so a closed handle's
    // number is not used again.
    handles_.push_back({it->second, mode, true});
    return static_cast<int>(handles_.size()) - 1;
}

// Null for a handle out of range or closed. The other methods rely on this check before they index
// handles_ themselves.
memory_file_system::file* memory_file_system::file_of(int handle) {
    if (handle < 0 || static_cast<std::size_t>(handle) >= handles_.size()) return nullptr;
    const handle_state& h = handles_[static_cast<std::size_t>(handle)];
    return h.open ? h.f.get() : nullptr;
}

long memory_file_system::read_at(int handle, char* data, std::size_t size, std::int64_t offset) {
    file* f = file_of(handle);
    if (f == nullptr || offset < 0) {
        error_ = EBADF;
        return -1;
    }
    auto start = static_cast<std::size_t>(offset);
    // Reading at or past the end gives 0 bytes, and this keeps the subtraction below from
    // wrapping. From a 10-byte file, 6 bytes asked at offset 8 give 2.
    if (start >= f->bytes.size()) return 0;
    std::size_t n = std::min(size, f->bytes.size() - start);
    std::copy_n(f->bytes.data() + start, n, data);
    return static_cast<long>(n);
}

std::size_t memory_file_system::write_at(int handle, const char* data, std::size_t size,
                                         std::int64_t offset) {
    file* f = file_of(handle);
    if (f == nullptr || offset < 0 ||
        handles_[static_cast<std::size_t>(handle)].mode == open_mode::read) {
        return 0;
    }
    auto start = static_cast<std::size_t>(offset);
    if (f->bytes.size() < start + size) f->bytes.resize(start + size, '\0');
    std::memcpy(f->bytes.data() + start, data, size);
    return size;
}
bool memory_file_system::sync(int handle, sync_kind) {
    return file_of(handle) != nullptr;
}

bool memory_file_system::sync_directory(const char*) {
    return true;
}

// A handle's own hold is dropped before the new one is judged, so it can change from shared to
// exclusive without blocking itself. When the answer is then busy, the old hold is gone too.
lock_result memory_file_system::lock(int handle, lock_kind kind, int) {
    file* f = file_of(handle);
    if (f == nullptr) {
        error_ = EBADF;
        return lock_result::failed;
    }
    handle_state& h = handles_[static_cast<std::size_t>(handle)];
    const bool mine = f->locked_by == handle || h.shared;
    if (mine) unlock(handle);
    // An exclusive holder shuts out both kinds; readers shut out only an exclusive request. Free
    // is -1, since 0 is a valid handle.
    if (f->locked_by >= 0 || (kind == lock_kind::exclusive && f->readers > 0)) {
        return lock_result::busy;
    }
    if (kind == lock_kind::shared) {
        ++f->readers;
        h.shared = true;
    } else {
        f->locked_by = handle;
    }
    return lock_result::held;
}

void memory_file_system::unlock(int handle) {
    file* f = file_of(handle);
    if (f == nullptr) return;
    handle_state& h = handles_[static_cast<std::size_t>(handle)];
    if (f->locked_by == handle) f->locked_by = -1;
    if (h.shared) {
        --f->readers;
        h.shared = false;
    }
}

std::string memory_file_system::reason(int code) const {
    return std::strerror(code);
}

void memory_file_system::close(int handle) {
    // Must come before the handle is marked closed: after that file_of gives null and unlock would
    // leave the lock in place.
    unlock(handle);
    if (file_of(handle) != nullptr) handles_[static_cast<std::size_t>(handle)].open = false;
}

bool memory_file_system::identify(int handle, file_identity& id) {
    const file* f = file_of(handle);
    if (f == nullptr) return false;
    id = {1, f->inode, f->links, true, static_cast<std::int64_t>(f->bytes.size())};
    return true;
}

bool memory_file_system::identify(const char* name, file_identity& id) {
    auto it = files_.find(name);
    if (it == files_.end()) return false;
    id = {1, it->second->inode, it->second->links, true,
          static_cast<std::int64_t>(it->second->bytes.size())};
    return true;
}

bool memory_file_system::remove_if_same(const char* name, int handle) {
    auto it = files_.find(name);
    // Compares the file itself, not its name: false once the name has been given to another file.
    // A closed handle gives null, which matches no file.
    if (it == files_.end() || it->second.get() != file_of(handle)) return false;
    remove(name);
    return true;
}

int memory_file_system::open_beside(const char* name, const file_identity&, open_mode mode) {
    const bool there = files_.count(name) != 0;
    // Refuses the two mismatches, create where the name exists and any other mode where it
    // doesn't, so the open below finds what it needs.
    if ((mode == open_mode::create) == there) {
        error_ = there ? EEXIST : ENOENT;
        return -1;
    }
    return open(name, mode);
}

bool memory_file_system::truncate(int handle, std::int64_t size) {
    file* f = file_of(handle);
    if (f == nullptr || size < 0) {
        error_ = EBADF;
        return false;
    }
    // Also lengthens the file, filling with NULs.
    f->bytes.resize(static_cast<std::size_t>(size), '\0');
    return true;
}

bool memory_file_system::rename_over(const char* from, const char* to) {
    auto it = files_.find(from);
    if (it == files_.end()) {
        error_ = ENOENT;
        return false;
    }
    // The extra reference keeps the file alive while it has no name. Its inode and open handles go
    // with it.
    std::shared_ptr<file> moved = it->second;
    // Erased before remove(to), so that renaming a file to its own name finds nothing to remove
    // and doesn't set its links to 0.
    files_.erase(it);
    remove(to);
    files_[to] = moved;
    return true;
}

int memory_file_system::open_handles() const {
    return static_cast<int>(std::count_if(handles_.begin(), handles_.end(),
                                          [](const handle_state& h) { return h.open; }));
}

}  // namespace league::test
