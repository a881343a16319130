// SPDX-License-Identifier: MIT
// File systems for tests: one that passes every call on, one that records
// and can fail calls, and one that keeps its files in memory.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/entry_file.h"

namespace league::test {

// Passes every call to another file system; override what a test changes.
class forwarding_file_system : public file_system {
public:
    explicit forwarding_file_system(file_system& inner) : inner_(inner) {}
    int open(const char* name, open_mode mode) override { return inner_.open(name, mode); }
    long read_at(int handle, char* data, std::size_t size, std::int64_t offset) override {
        return inner_.read_at(handle, data, size, offset);
    }
    std::size_t write_at(int handle, const char* data, std::size_t size,
                         std::int64_t offset) override {
        return inner_.write_at(handle, data, size, offset);
    }
    bool sync(int handle, sync_kind kind) override { return inner_.sync(handle, kind); }
    bool sync_directory(const char* name) override { return inner_.sync_directory(name); }
    lock_result lock(int handle, lock_kind kind, int wait_ms) override {
        return inner_.lock(handle, kind, wait_ms);
    }
    void unlock(int handle) override { inner_.unlock(handle); }
    void close(int handle) override { inner_.close(handle); }
    bool identify(int handle, file_identity& id) override { return inner_.identify(handle, id); }
    bool identify(const char* name, file_identity& id) override {
        return inner_.identify(name, id);
    }
    bool remove_if_same(const char* name, int handle) override {
        return inner_.remove_if_same(name, handle);
    }
    int open_beside(const char* name, const file_identity& like, open_mode mode) override {
        return inner_.open_beside(name, like, mode);
    }
    bool truncate(int handle, std::int64_t size) override { return inner_.truncate(handle, size); }
    bool rename_over(const char* from, const char* to) override {
        return inner_.rename_over(from, to);
    }
    std::int64_t now() override { return inner_.now(); }
    int utc_offset(std::int64_t when) override { return inner_.utc_offset(when); }
    std::string user_name() override { return inner_.user_name(); }
    int last_error() const override { return inner_.last_error(); }
    std::string reason(int code) const override { return inner_.reason(code); }
    bool leads_nowhere(int code) const override { return inner_.leads_nowhere(code); }
    bool held_open(int code) const override { return inner_.held_open(code); }
    bool names_nothing(int code) const override { return inner_.names_nothing(code); }

private:
    file_system& inner_;
};

// Logs every write, sync and lock. fail_at = N makes the Nth of those calls
// fail without reaching the inner file system; a shared lock is logged as
// read_lock and never counted, so that the Nth call is one of an update.
class recording_file_system : public forwarding_file_system {
public:
    enum class kind { write, sync, sync_directory, lock, unlock, read_lock };
    struct call {
        kind what;
        std::int64_t offset = 0;
        std::string bytes;
        // The name the handle was opened by, for writes and syncs.
        std::string file = {};
    };

    using forwarding_file_system::forwarding_file_system;
    int open(const char* name, open_mode mode) override;
    int open_beside(const char* name, const file_identity& like, open_mode mode) override;
    long read_at(int handle, char* data, std::size_t size, std::int64_t offset) override;
    // A failed write writes nothing.
    std::size_t write_at(int handle, const char* data, std::size_t size,
                         std::int64_t offset) override;
    bool sync(int handle, sync_kind how) override;
    bool sync_directory(const char* name) override;
    lock_result lock(int handle, lock_kind how, int wait_ms) override;
    void unlock(int handle) override;
    // The code that a call failed here gives.
    int last_error() const override;

    std::vector<call> log;
    int fail_at = 0;
    // Test only: the sync that follows the first write is neither made nor
    // logged, as if the code had left it out.
    bool omit_middle_sync = false;

    // The Nth read made while the exclusive lock is held fails, or with
    // cut_locked_read, when it reads slots, gets one byte less than asked, as
    // from a file that ends there. Reads are not logged.
    int fail_locked_read_at = 0;
    bool cut_locked_read = false;
    int locked_reads = 0;
    // The Nth look-up of a file (identify, by handle or by name) while the
    // exclusive lock is held fails, as a stat that meets an I/O error.
    int fail_locked_look_at = 0;
    int locked_looks = 0;
    bool identify(int handle, file_identity& id) override;
    bool identify(const char* name, file_identity& id) override;

    std::vector<call> writes() const;

    // A file's bytes after one logged write.
    static std::string with_write(std::string file, const call& write);
    // Every state that a power loss could leave of a file that held before,
    // by the calls of log (those of the file named only, or all when it is
    // empty): for each prefix of the writes, the writes up to the last sync
    // in it, and any subset of the writes after that.
    static void for_each_crash_state(const std::vector<call>& log, const std::string& before,
                                     const std::string& only,
                                     const std::function<void(const std::string&)>& visit);

private:
    std::string name_of(int handle) const;
    std::map<int, std::string> names_;
    bool locked_ = false;
    bool failed_here_ = false;
    // False when this call is the one to fail.
    bool counts(call c);
    int calls_ = 0;
};

// Regular files by name, all in memory. A handle stays on its file when the
// name is given to another one or removed, as on a real disk.
class memory_file_system : public file_system {
public:
    // The bytes of the file at name, made if there is none.
    void put(const std::string& name, const std::string& bytes);
    // A new file at name, as a rename over it or a removal and a new file
    // make it; handles on the old one stay on it.
    void replace(const std::string& name, const std::string& bytes);
    void remove(const std::string& name);
    // The file's bytes, "<missing>" when there is none.
    std::string bytes(const std::string& name) const;

    int open(const char* name, open_mode mode) override;
    long read_at(int handle, char* data, std::size_t size, std::int64_t offset) override;
    std::size_t write_at(int handle, const char* data, std::size_t size,
                         std::int64_t offset) override;
    bool sync(int handle, sync_kind kind) override;
    bool sync_directory(const char* name) override;
    // Busy when another handle holds it in a way that excludes this one: one
    // thread can never wait for it.
    lock_result lock(int handle, lock_kind kind, int wait_ms) override;
    void unlock(int handle) override;
    void close(int handle) override;
    bool identify(int handle, file_identity& id) override;
    bool identify(const char* name, file_identity& id) override;
    bool remove_if_same(const char* name, int handle) override;
    int open_beside(const char* name, const file_identity& like, open_mode mode) override;
    bool truncate(int handle, std::int64_t size) override;
    bool rename_over(const char* from, const char* to) override;
    // The clock stands still unless a test moves it.
    std::int64_t now() override { return clock; }
    int utc_offset(std::int64_t) override { return 0; }
    std::string user_name() override { return "tester"; }
    std::int64_t clock = 1800000000;
    // EIO after any failure: a memory file fails only when misused.
    int last_error() const override { return error_; }
    std::string reason(int code) const override;
    bool names_nothing(int code) const override { return code == ENOENT; }

    int open_handles() const;

private:
    struct file {
        std::string bytes;
        int locked_by = -1;
        int readers = 0;
        std::uint64_t inode = 0;
        std::uint64_t links = 1;
    };
    struct handle_state {
        std::shared_ptr<file> f;
        open_mode mode = open_mode::read;
        bool open = false;
        bool shared = false;
    };
    file* file_of(int handle);
    std::shared_ptr<file> make(const std::string& bytes);

    std::map<std::string, std::shared_ptr<file>> files_;
    std::vector<handle_state> handles_;
    std::uint64_t next_inode_ = 1;
    int error_ = 0;
};

}  // namespace league::test
