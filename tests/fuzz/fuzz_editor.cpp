// SPDX-License-Identifier: MIT
// One run of either program on an in-memory data file with scripted keys.
// The input is a header, the file's first bytes and the keys:
//   byte 0      bit 0: nametool instead of abbrtool; bit 1: no data file
//   bytes 1..3  the file's length, little-endian (at most 70,000)
//   byte 4      how many of the file's bytes follow; the rest of the file
//               repeats those behind the count, so that a full file fits in
//               a small input
//   then        those bytes, then the keys
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogue/dialogue.h"
#include "programs/abbrtool/profile.h"
#include "programs/nametool/profile.h"
#include "tests/support/scripted_console.h"
#include "tests/support/test_file_systems.h"

namespace {

using league::test::recording_file_system;

std::string file_from(std::string_view given, std::size_t length) {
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

// A count at byte 0, or a whole slot within the capacity.
bool is_allowed(const recording_file_system::call& write, const league::profile& prof) {
    const auto width = static_cast<std::int64_t>(prof.slot_width);
    if (write.offset == 0) return write.bytes.size() == 2;
    const std::int64_t distance = write.offset - 2;
    return write.bytes.size() == static_cast<std::size_t>(width) && distance >= 0 &&
           distance % width == 0 && distance / width < league::capacity(prof);
}

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const league::profile& prof = (data[0] & 1U) != 0 ? nametool::profile() : abbrtool::profile();
    const bool absent = (data[0] & 2U) != 0;
    const std::size_t length =
        (std::size_t{data[1]} | std::size_t{data[2]} << 8U | std::size_t{data[3]} << 16U) % 70001U;
    const std::size_t given = std::min<std::size_t>(data[4], size - 5);
    const std::string before = file_from(input.substr(5, given), length);
    const std::string keys(input.substr(5 + given));

    league::test::memory_file_system disk;
    if (!absent) disk.put(prof.data_file, before);
    recording_file_system files(disk);
    league::test::scripted_console s(keys);
    league::run_program({prof, files, s.con()});

    for (const auto& call : files.log) {
        if (call.what == recording_file_system::kind::write) check(is_allowed(call, prof));
    }
    check(disk.open_handles() == 0);
    if (!absent && keys.find_first_of("aAeEdD") == std::string::npos) {
        check(disk.bytes(prof.data_file) == before);
    }
    return 0;
}
