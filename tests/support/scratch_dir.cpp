// SPDX-License-Identifier: MIT
#include "tests/support/scratch_dir.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace league::test {

// Makes a directory for each scratch_dir object, removes it with the object, and builds and moves
// the bytes of test files. The constructor either sets path_ or throws, so paths joined to it
// start from a directory that was made. write_file and read_file work on whole files in binary
// mode. slot and data_file only build strings, and data_file expects slots that are already
// padded.
scratch_dir::scratch_dir() {
#ifdef _WIN32
    // No mkdtemp: the process's number and a count, until a name is free.
    const auto base = std::filesystem::temp_directory_path();
    for (int n = 0; n < 10000 && path_.empty(); ++n) {
        std::string name = "league-test-";
        name += std::to_string(::_getpid());
        name += '-';
        name += std::to_string(n);
        // create_directory returns false for a name already taken, which moves the loop on to the
        // next n.
        if (std::filesystem::create_directory(base / name)) path_ = (base / name).generic_string();
    }
    if (path_.empty()) throw std::runtime_error("no scratch directory");
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "league-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so pattern must be writable and holds the real
    // path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#endif
}

scratch_dir::~scratch_dir() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, as a destructor must.
    std::filesystem::remove_all(path_, ignored);
}

#ifndef _WIN32
std::string preloadable_path(const std::string& library, const std::string& directory) {
    constexpr const char* separators = " :";
    if (library.find_first_of(separators) == std::string::npos) return library;
    std::string link = directory + "/preload.so";
    // The link's name is fixed, so a second link in the same directory fails and gives an empty
    // result.
    if (link.find_first_of(separators) != std::string::npos ||
        ::symlink(library.c_str(), link.c_str()) != 0) {
        return {};
    }
    return link;
}
#endif

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string slot(const std::string& text, int width) {
    std::string s = text;
    // Width 6 turns "NEW" into NEW and three NULs; longer text is cut to the width.
    s.resize(static_cast<std::size_t>(width), '\0');
    return s;
}

std::string data_file(int count, const std::string& slots) {
    // Only the low 16 bits are kept: 300 becomes the bytes 2C 01, and -1 becomes FF FF.
    auto value = static_cast<unsigned>(count) & 0xffffU;
    std::string bytes;
    bytes += static_cast<char>(value & 0xffU);
    bytes += static_cast<char>(value >> 8);
    return bytes + slots;
}

}  // namespace league::test
