// SPDX-License-Identifier: MIT
// repair: a damaged file's count made to fit the slots it holds.
#include <algorithm>
#include <string>

#include "data/entry_file.h"
#include "data/file_lock.h"

namespace league {

bool entry_file::plan_repair(mend& done, std::int64_t& size) {
    done = {};
    file_identity held;
    if (!files_.identify(handle_, held)) return note_failure();
    std::string bytes(static_cast<std::size_t>(std::min(held.size, mend_plan_bytes(prof_))), '\0');
    const long got = files_.read_at(handle_, bytes.data(), bytes.size(), 0);
    if (got < 0) return note_failure();
    bytes.resize(static_cast<std::size_t>(got));
    size = held.size;
    static_cast<mend_plan&>(done) = plan_mend(prof_, bytes, size);
    return true;
}

update_result entry_file::repair(mend& done, bool force) {
    journaled_ = false;
    std::int64_t size = 0;
    {
        const lock_result taken = take_lock(lock_kind::shared);
        if (taken == lock_result::busy) return update_result::busy;
        file_lock lock(files_, handle_, taken);
        if (!lock.held()) return update_result::failed;
        if (!plan_repair(done, size)) return update_result::failed;
        if (!done.needed) return update_result::done;
        if (done.foreign() && !force) return update_result::refused;
    }
    if (!open_for_update()) return name_gone() ? update_result::lost : update_result::failed;
    const lock_result taken = take_lock(lock_kind::exclusive);
    if (taken == lock_result::busy) return update_result::busy;
    file_lock lock(files_, handle_, taken);
    if (!lock.held()) return update_result::failed;
    // The name may lead to another file now, or to none; another program
    // may have mended or changed it meanwhile.
    if (!follow_name(true)) {
        if (busy_) return update_result::busy;
        return name_gone() ? update_result::lost : update_result::failed;
    }
    if (!plan_repair(done, size)) return update_result::failed;
    if (!done.needed) return update_result::done;
    if (done.foreign() && !force) return update_result::refused;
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
