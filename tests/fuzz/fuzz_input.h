// SPDX-License-Identifier: MIT
// What the fuzz targets share: the data file made from a few input bytes,
// the writes a data file may see, and the check that stops the fuzzer.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/profile.h"
#include "data/slot_layout.h"
#include "tests/support/test_file_systems.h"

namespace league::fuzz {

// The input's header for the data file:
//   bytes 0..2  the file's length, little-endian (at most 70,000)
//   byte 3      how many of the file's bytes follow; the rest of the file
//               repeats those behind the count, so that a full file fits in
//               a small input
// then those bytes. Returns the file and takes header and bytes off input.
inline std::string take_file(std::string_view& input) {
    const auto byte = [&input](std::size_t i) {
        return std::size_t{static_cast<unsigned char>(input[i])};
    };
    const std::size_t length = (byte(0) | byte(1) << 8U | byte(2) << 16U) % 70001U;
    const std::size_t given_size = std::min(byte(3), input.size() - 4);
    const std::string_view given = input.substr(4, given_size);
    input.remove_prefix(4 + given_size);
    std::string file(length, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        if (i < given.size()) {
            file[i] = given[i];
        } else if (given.size() > 2) {
            file[i] = given[2 + (i - 2) % (given.size() - 2)];
        }
    }
    return file;
}

// A count at byte 0, or up to most whole slots, all within the capacity.
inline bool is_allowed(const test::recording_file_system::call& write, const profile& prof,
                       int most) {
    const auto width = static_cast<std::int64_t>(prof.slot_width);
    if (write.offset == 0) return write.bytes.size() == 2;
    const std::int64_t distance = write.offset - 2;
    const auto size = static_cast<std::int64_t>(write.bytes.size());
    return size > 0 && size % width == 0 && size / width <= most && distance >= 0 &&
           distance % width == 0 && (distance + size) / width <= capacity(prof);
}

// repair's one other write: NULs from the file's old end to the end of the
// slot that was cut there (or of the count), so that no byte is lost.
inline bool completes_cut_slot(const test::recording_file_system::call& write, const profile& prof,
                               std::size_t old_size) {
    const auto width = static_cast<std::int64_t>(prof.slot_width);
    const auto size = static_cast<std::int64_t>(write.bytes.size());
    const std::int64_t end = write.offset + size;
    return size > 0 && size < (end == 2 ? 3 : width) &&
           write.offset == static_cast<std::int64_t>(old_size) &&
           (end == 2 || (end > 2 && (end - 2) % width == 0)) &&
           end <= slot_offset(capacity(prof) + 1, prof.slot_width) &&
           write.bytes.find_first_not_of('\0') == std::string::npos;
}

inline void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace league::fuzz
