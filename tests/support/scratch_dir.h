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

// library as LD_PRELOAD can name it, which the dynamic linker splits at
// blanks and colons: the path itself, or a link to it made in directory when
// it holds one; empty when neither will do.
std::string preloadable_path(const std::string& library, const std::string& directory);

void write_file(const std::string& path, const std::string& bytes);
// The file's bytes; "<missing>" when it cannot be read.
std::string read_file(const std::string& path);

// A slot of the given width: the text, then NULs.
std::string slot(const std::string& text, int width);
// A data file: the little-endian count, then the slots as given.
std::string data_file(int count, const std::string& slots);

}  // namespace league::test
