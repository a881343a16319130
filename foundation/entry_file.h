// The data file: a little-endian 16-bit count at byte 0, then fixed-width
// slots. Owns the byte layout and every operation on it; all disk access goes
// through file_system so that tests can record it or make it fail.
#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/profile.h"

namespace league {

enum class open_mode { read, create, update };

class file_system {
public:
    virtual ~file_system() = default;
    // A handle (>= 0) on a regular file, or -1.
    virtual int open(const char* name, open_mode mode) = 0;
    // Bytes read (fewer at the end of the file), or -1.
    virtual long read_at(int handle, char* data, std::size_t size, std::int64_t offset) = 0;
    // True only when every byte was written.
    virtual bool write_at(int handle, const char* data, std::size_t size, std::int64_t offset) = 0;
    virtual void close(int handle) = 0;
};

// The real file system, through POSIX calls on descriptors.
class posix_file_system final : public file_system {
public:
    int open(const char* name, open_mode mode) override;
    long read_at(int handle, char* data, std::size_t size, std::int64_t offset) override;
    bool write_at(int handle, const char* data, std::size_t size, std::int64_t offset) override;
    void close(int handle) override;
};

// Byte offset of slot n (from 1); wide enough for any slot.
constexpr std::int64_t slot_offset(int n, int slot_width) {
    return 2 + static_cast<std::int64_t>(n - 1) * slot_width;
}

// One handle on the data file, closed at the latest when it goes away.
class entry_file {
public:
    entry_file(file_system& files, const profile& prof) : files_(files), prof_(prof) {}
    ~entry_file() { close(); }
    entry_file(const entry_file&) = delete;
    entry_file& operator=(const entry_file&) = delete;

    bool open_for_reading();
    // Creates or truncates the file and writes the count 0; closes it again.
    bool create_empty();
    bool open_for_update();
    void close();

    // Bytes missing at the end of the file read as NUL, so a file shorter
    // than 2 bytes has the count 0.
    std::int16_t read_count();
    // Slots first .. first + n - 1 into out (n * slot_width bytes), in one read.
    void read_slots(int first, int n, char* out);
    bool write_slot(int n, const char* slot);
    bool write_count(std::int16_t count);

    // The combined updates, each in its fixed write order.
    bool append(std::int16_t num_of_entries, const char* slot);
    bool replace(int n, const char* slot);
    // The last live entry takes slot k's place; the file keeps its length.
    bool remove(int k);

private:
    file_system& files_;
    const profile& prof_;
    int handle_ = -1;
};

}  // namespace league
