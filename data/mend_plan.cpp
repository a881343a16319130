// SPDX-License-Identifier: MIT
#include "data/mend_plan.h"

#include <algorithm>
#include <cstring>

#include "data/slot_layout.h"

namespace league {

std::int64_t mend_plan_bytes(const profile& prof) {
    return slot_offset(capacity(prof) + 1, prof.slot_width);
}

mend_plan plan_mend(const profile& prof, std::string_view bytes, std::int64_t size) {
    mend_plan p;
    // Bytes past the end read as 0, so an empty file counts 0 and a file of one byte gives only
    // the low half of its count.
    auto byte = [&](std::size_t i) {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0U;
    };
    // The count is signed: bytes FF FF make -1, which is out of range.
    const auto count = static_cast<std::int16_t>(byte(0) | (byte(1) << 8));
    const int width = prof.slot_width;
    const int most = capacity(prof);
    p.size = size;
    p.old_count = count;
    p.new_count = count;
    p.out_of_range = count < 0 || count > most;
    // Slot count + 1 would start where the last counted slot ends; bytes beyond that are no reason
    // to mend.
    p.needed = p.out_of_range || (count > 0 && size < slot_offset(count + 1, width));
    if (!p.needed) return p;
    // Every slot the file holds a byte of, the last one completed.
    const std::int64_t slot_bytes = std::max<std::int64_t>(size - 2, 0);
    // With a width of 100, 250 slot bytes make 3 slots, and completed becomes 50.
    std::int64_t holds = (slot_bytes + width - 1) / width;
    holds = std::min<std::int64_t>(holds, most);
    // A count in range can only shrink, so slots beyond it do not come back.
    if (!p.out_of_range) holds = std::min<std::int64_t>(holds, count);
    p.new_count = static_cast<std::int16_t>(holds);
    const std::int64_t end = std::max<std::int64_t>(slot_offset(p.new_count + 1, width), 2);
    if (size < end) p.completed = static_cast<long>(end - size);

    const std::string_view after = bytes.size() > 2 ? bytes.substr(2) : std::string_view();
    p.holds_nul = after.find('\0') != std::string_view::npos;
    // A cut last slot is left out, since its NUL may be among the bytes lost.
    const auto whole = std::min<std::int64_t>(static_cast<std::int64_t>(after.size()) / width,
                                              p.out_of_range ? most : count);
    for (int n = 1; n <= whole; ++n) {
        if (std::memchr(after.data() + static_cast<std::ptrdiff_t>(n - 1) * width, '\0',
                        static_cast<std::size_t>(width)) == nullptr) {
            p.slot_without_nul = n;
            break;
        }
    }
    return p;
}

}  // namespace league
