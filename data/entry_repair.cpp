// SPDX-License-Identifier: MIT
// repair: a damaged file's count made to fit the slots it holds.
#include <algorithm>
#include <string>

#include "data/entry_file.h"
#include "data/file_lock.h"

namespace league {

bool entry_file::plan_mend(mend& done, std::int64_t& size) {
    done = {};
    std::int16_t count = 0;
    file_identity held;
    if (!read_count_whole(count) || !files_.identify(handle_, held)) return note_failure();
    done.old_count = count;
    done.new_count = count;
    size = held.size;
    // A file of 0 or 1 bytes whose count reads as 0 is an empty one, sound.
    if (!damaged(count, size)) return true;
    const int width = prof_.slot_width;
    done.needed = true;
    done.out_of_range = count < 0 || count > capacity(prof_);
    // Every slot the file holds a byte of, the last one completed.
    const std::int64_t slot_bytes = std::max<std::int64_t>(size - 2, 0);
    std::int64_t holds = (slot_bytes + width - 1) / width;
    holds = std::min<std::int64_t>(holds, capacity(prof_));
    if (!done.out_of_range) holds = std::min<std::int64_t>(holds, count);
    done.new_count = static_cast<std::int16_t>(holds);
    const std::int64_t end = std::max<std::int64_t>(slot_offset(done.new_count + 1, width), 2);
    if (size < end) done.completed = static_cast<long>(end - size);
    return true;
}

update_result entry_file::repair(mend& done) {
    journaled_ = false;
    std::int64_t size = 0;
    // A sound file is only read: a reader of it need not wait for, nor hold
    // up, another one.
    {
        const lock_result taken = take_lock(lock_kind::shared);
        if (taken == lock_result::busy) return update_result::busy;
        file_lock lock(files_, handle_, taken);
        if (!lock.held()) return update_result::failed;
        if (!plan_mend(done, size)) return update_result::failed;
        if (!done.needed) return update_result::done;
    }
    const lock_result taken = take_lock(lock_kind::exclusive);
    if (taken == lock_result::busy) return update_result::busy;
    file_lock lock(files_, handle_, taken);
    if (!lock.held()) return update_result::failed;
    // Another program may have mended or changed it meanwhile.
    if (!plan_mend(done, size)) return update_result::failed;
    if (!done.needed) return update_result::done;
    const std::string nuls(static_cast<std::size_t>(done.completed), '\0');
    const char count[2] = {static_cast<char>(done.new_count & 0xff),
                           static_cast<char>((done.new_count >> 8) & 0xff)};
    const planned_write writes[] = {{size, nuls}, {0, {count, 2}}};
    note_change({change_kind::repair, done.old_count, done.new_count, {}, {}},
                done.completed > 0 ? std::span<const planned_write>(writes)
                                   : std::span<const planned_write>(writes).subspan(1));
    if (done.completed > 0) {
        // NULs to the end of the last slot (or of the count): no byte of
        // the file is lost, and the file can hold its new count.
        const std::size_t put = files_.write_at(handle_, nuls.data(), nuls.size(), size);
        done.added = static_cast<long>(put);
        if (put != nuls.size() || !files_.sync(handle_, sync_kind::data)) {
            note_failure();
            return update_result::failed;
        }
    }
    return write_count_durably(done.new_count);
}

}  // namespace league
