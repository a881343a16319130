// SPDX-License-Identifier: MIT
// The settings in which abbrtool and nametool differ: one record, fixed when
// each program is built.
#pragma once

namespace league {

class console;

// The widest slot of any program, for fixed slot buffers.
inline constexpr int max_slot_width = 20;

// A slot is found by its distance from byte 2, and that distance must fit in
// 16 bits unsigned.
inline constexpr long max_slot_distance = 65535;

struct profile {
    // As the user types it; the first word of every line on standard error.
    const char* program_name;
    const char* data_file;
    int slot_width;
    int per_line;
    const char* list_format;
    const char* menu_text;
    const char* edit_prompt;
    // What the user is told (and asked) when the data file cannot be created.
    void (*create_failure)(console& con);
};

// Entries a data file can hold: 10,923 at width 6, 3,277 at width 20.
constexpr int capacity(const profile& prof) {
    return static_cast<int>(max_slot_distance / prof.slot_width) + 1;
}

constexpr int field_length(const profile& prof) {
    return prof.slot_width - 1;
}

}  // namespace league
