// SPDX-License-Identifier: MIT
// What repair makes of a data file's bytes, for repair itself and for check:
// whether there is anything to mend, the count and NULs that mend it, and
// whether the bytes may be no data file at all.
#pragma once

#include <cstdint>
#include <string_view>

#include "data/profile.h"

namespace league {

struct mend_plan {
    // The file's size, and its count.
    std::int64_t size = 0;
    std::int16_t old_count = 0;
    // The count that the slots the file holds make, at most the capacity.
    std::int16_t new_count = 0;
    // NULs put at the end: a cut last slot, or the count's own bytes.
    long completed = 0;
    // The count is outside 0 to the capacity, or above 0 with the file too
    // short for its slots; a file of 0 or 1 bytes whose count reads as 0 is
    // an empty one.
    bool needed = false;
    // The count was outside 0 to the capacity: entries removed long ago may
    // be counted again.
    bool out_of_range = false;
    // Of the whole slots it counts, the first with no NUL; 0 for none.
    int slot_without_nul = 0;
    // Some byte after the count is a NUL, as every slot written holds one.
    bool holds_nul = false;

    // Something to mend in a file that may be no data file at all: only
    // repair --force mends it.
    bool foreign() const { return needed && (out_of_range || slot_without_nul > 0 || !holds_nul); }
};

// The bytes to read to make a plan: a full file's, so that a longer one
// cannot cost more.
std::int64_t mend_plan_bytes(const profile& prof);

// bytes: the file's first bytes, up to mend_plan_bytes; size: the file's.
mend_plan plan_mend(const profile& prof, std::string_view bytes, std::int64_t size);

}  // namespace league
