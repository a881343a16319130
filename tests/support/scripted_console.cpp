// SPDX-License-Identifier: MIT
#include "tests/support/scripted_console.h"

#include <sys/mman.h>
#include <unistd.h>

#include <stdexcept>

namespace league::test {

namespace {

// Runs a console on two memory files, one preloaded with the input and one that collects the
// output. in_ and out_ are declared before con_, so both descriptors exist when the console is
// built on them. output() flushes the console before it measures and reads the file.
int memory_file(const std::string& bytes) {
    int fd = ::memfd_create("scripted-console", MFD_CLOEXEC);
    if (fd < 0) throw std::runtime_error("memfd_create failed");
    if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("cannot write the script");
    }
    ::lseek(fd, 0, SEEK_SET);
    // The offset is back at 0 here; left after the write, the console would meet the end of the
    // script at once.
    return fd;
}

}  // namespace

scripted_console::scripted_console(const std::string& input)
    : in_(memory_file(input)), out_(memory_file("")), con_(in_, out_) {}

scripted_console::~scripted_console() {
    ::close(in_);
    ::close(out_);
}

std::string scripted_console::output() {
    con_.flush();
    std::string bytes(static_cast<std::size_t>(::lseek(out_, 0, SEEK_END)), '\0');
    // pread does not move the offset, so later output still goes to the end.
    if (::pread(out_, bytes.data(), bytes.size(), 0) < 0) return "<unreadable>";
    return bytes;
}

}  // namespace league::test
