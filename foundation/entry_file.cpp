/*
 * Keeps a data file as a two-byte entry count at offset 0 followed by slots of the profile's
 * width, numbered from 1. The upper half wraps the system calls so that interrupted and partial
 * transfers are carried on; entry_file builds counts, slots and the changes to them on top. Its
 * methods share one handle, -1 when nothing is open, so an open must succeed before any read or
 * write. Changes write the slot first and the count last.
 */
#include "foundation/entry_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace league {

int posix_file_system::open(const char* name, open_mode mode) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case open_mode::read: flags |= O_RDONLY; break;
        // O_NONBLOCK: a FIFO of that name must not hang the program.
        case open_mode::create: flags |= O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK; break;
        case open_mode::update: flags |= O_RDWR | O_NONBLOCK; break;
    }
    int fd = -1;
    do {
        fd = ::open(name, flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // Only a regular file can be a data file: a directory or a device of
    // that name is treated as missing.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Returns fewer bytes than asked only at the end of the file, and -1 on an error.
long posix_file_system::read_at(int handle, char* data, std::size_t size, std::int64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(handle, data + done, size - done,
                            static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

// On false, a first part of the data may already be in the file.
bool posix_file_system::write_at(int handle, const char* data, std::size_t size,
                                 std::int64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(handle, data + done, size - done,
                             static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void posix_file_system::close(int handle) {
    ::close(handle);
}

bool entry_file::open_for_reading() {
    close();
    handle_ = files_.open(prof_.data_file, open_mode::read);
    return handle_ >= 0;
}

bool entry_file::create_empty() {
    close();
    handle_ = files_.open(prof_.data_file, open_mode::create);
    if (handle_ < 0) return false;
    // The handle is write-only, so it is closed again here; reading or updating needs a new open.
    bool written = write_count(0);
    close();
    return written;
}

bool entry_file::open_for_update() {
    close();
    handle_ = files_.open(prof_.data_file, open_mode::update);
    return handle_ >= 0;
}

void entry_file::close() {
    if (handle_ >= 0) files_.close(handle_);
    // Makes a second close do nothing, which lets each open begin with one.
    handle_ = -1;
}

std::int16_t entry_file::read_count() {
    unsigned char bytes[2] = {0, 0};
    files_.read_at(handle_, reinterpret_cast<char*>(bytes), sizeof bytes, 0);
    // Low byte first on any machine: 2c 01 reads as 300, and ff ff as -1. Bytes that an empty file
    // lacks stay zero.
    return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

void entry_file::read_slots(int first, int n, char* out) {
    if (n <= 0) return;
    std::size_t size = static_cast<std::size_t>(n) * static_cast<std::size_t>(prof_.slot_width);
    // Slots beyond the end of the file come out as zero bytes.
    std::memset(out, 0, size);
    files_.read_at(handle_, out, size, slot_offset(first, prof_.slot_width));
}

bool entry_file::write_slot(int n, const char* slot) {
    return files_.write_at(handle_, slot, static_cast<std::size_t>(prof_.slot_width),
                           slot_offset(n, prof_.slot_width));
}

bool entry_file::write_count(std::int16_t count) {
    auto value = static_cast<std::uint16_t>(count);
    const char bytes[2] = {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
    return files_.write_at(handle_, bytes, sizeof bytes, 0);
}

bool entry_file::append(std::int16_t num_of_entries, const char* slot) {
    // Until the count is raised the new slot lies past the live entries, so stopping here leaves
    // the old list whole.
    if (!write_slot(num_of_entries + 1, slot)) return false;
    return write_count(static_cast<std::int16_t>(num_of_entries + 1));
}

bool entry_file::replace(int n, const char* slot) {
    return write_slot(n, slot);
}

bool entry_file::remove(int k) {
    std::int16_t num_of_entries = read_count();
    if (k < 1 || k > num_of_entries) return false;
    char lstring2[max_slot_width];
    read_slots(num_of_entries, 1, lstring2);
    // The last entry fills the gap, so order is not kept: with 5 entries, removing 2 copies slot 5
    // over slot 2 and sets the count to 4. Stopping before the count is written shows that entry
    // twice rather than losing it.
    if (!write_slot(k, lstring2)) return false;
    return write_count(static_cast<std::int16_t>(num_of_entries - 1));
}

}  // namespace league
