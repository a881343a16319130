// SPDX-License-Identifier: MIT
// One run of either program on an in-memory data file with scripted keys.
// The input:
//   byte 0      bit 0: nametool instead of abbrtool; bit 1: no data file
//   bytes 1..   the data file, as take_file reads it; then the keys
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dialogue/dialogue.h"
#include "programs/abbrtool/profile.h"
#include "programs/nametool/profile.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/scripted_console.h"
#include "tests/support/test_file_systems.h"

using league::fuzz::check;
using league::test::recording_file_system;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const league::profile& prof = (data[0] & 1U) != 0 ? nametool::profile() : abbrtool::profile();
    const bool absent = (data[0] & 2U) != 0;
    input.remove_prefix(1);
    const std::string before = league::fuzz::take_file(input);
    const std::string keys(input);

    league::test::memory_file_system disk;
    if (!absent) disk.put(prof.data_file, before);
    recording_file_system files(disk);
    league::test::scripted_console s(keys);
    league::run_program({prof, files, s.con()});

    for (const auto& call : files.log) {
        if (call.what == recording_file_system::kind::write)
            check(league::fuzz::is_allowed(call, prof, 1));
    }
    check(disk.open_handles() == 0);
    if (!absent && keys.find_first_of("aAeEdD") == std::string::npos) {
        check(disk.bytes(prof.data_file) == before);
    }
    return 0;
}
