// SPDX-License-Identifier: MIT
// Scratch directories for tests, and whole-file helpers.
#pragma once

#include <string>

namespace league::test {

// A fresh directory under the temporary directory, removed with its files.
class scratch_dir {
public:
    scratch_dir();
    ~scratch_dir();
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void write_file(const std::string& path, const std::string& bytes);
// The file's bytes; "<missing>" when it cannot be read.
std::string read_file(const std::string& path);

// A slot of the given width: the text, then NULs.
std::string slot(const std::string& text, int width);
// A data file: the little-endian count, then the slots as given.
std::string data_file(int count, const std::string& slots);

}  // namespace league::test
