// SPDX-License-Identifier: MIT
// undo and redo on the data file, and the journal read for history: a
// change taken back only from a state of the file that it passed through,
// its record in the journal before the first write.
#include <string>

#include "data/entry_file.h"
#include "data/file_lock.h"
#include "data/journal.h"

namespace league {

namespace {

// What to take back: steps of records[index] from one state to another;
// fresh when the journal gets a record for it, not when it finishes one
// that a stop left half made.
struct take_plan {
    std::size_t index = 0;
    int from = 0;
    int to = 0;
    bool fresh = true;
};

// Which record an undo (own: undo) or a redo takes back or puts back, and
// from which of its steps to which; false when there is none.
bool plan_take(const journal_contents& c, const std::string& file, int width, change_kind own,
               take_plan& plan) {
    const int newest_state = c.records.empty() ? -1 : state_of(c.records.back(), file, width);
    if (!c.records.empty() && c.records.back().kind == own && newest_state > 0 &&
        newest_state < static_cast<int>(c.records.back().steps.size())) {
        // An undo or redo that a stop left half made: this one finishes it.
        plan = {c.records.size() - 1, newest_state, static_cast<int>(c.records.back().steps.size()),
                false};
        return true;
    }
    const undo_stacks stacks = stacks_of(c.records);
    const std::vector<std::size_t>& next = own == change_kind::redo ? stacks.undone : stacks.done;
    if (next.empty()) return false;
    plan.index = next.back();
    plan.from = state_of(c.records[plan.index], file, width);
    // Taking back writes every old byte of a step, however little of it
    // went in.
    if (plan.from < 0 && own == change_kind::undo) {
        plan.from = cut_short_in(c.records[plan.index], file, width);
    }
    plan.to = 0;
    return true;
}

}  // namespace

update_result entry_file::write_steps(const journal_record& r, int from, int to) {
    const bool forward = to > from;
    std::int64_t length = r.steps.empty() ? 0 : r.steps[0].old_length;
    if (from > 0) length = r.steps[static_cast<std::size_t>(from - 1)].new_length;
    for (int j = from; j != to; j += forward ? 1 : -1) {
        const change_step& s = r.steps[static_cast<std::size_t>(forward ? j : j - 1)];
        const std::string& bytes = forward ? s.new_bytes : s.old_bytes;
        const std::int64_t target = forward ? s.new_length : s.old_length;
        // Each write on the disk before the next: every state between is one
        // that the change itself passed through.
        if (!bytes.empty()) {
            if (files_.write_at(handle_, bytes.data(), bytes.size(), s.offset) != bytes.size()) {
                note_failure();
                return update_result::torn;
            }
            if (!files_.sync(handle_, sync_kind::data)) {
                note_failure();
                return update_result::unsynced;
            }
            length = std::max(length, s.offset + static_cast<std::int64_t>(bytes.size()));
        }
        if (length != target) {
            if (!files_.truncate(handle_, target)) {
                note_failure();
                return update_result::torn;
            }
            if (!files_.sync(handle_, sync_kind::all)) {
                note_failure();
                return update_result::unsynced;
            }
            length = target;
        }
    }
    return update_result::done;
}

entry_file::take_result entry_file::take_back(bool put_back, taken_back& out,
                                              update_result& update) {
    journaled_ = false;
    journal_problem_.clear();
    out = {};
    update = update_result::done;
    if (journal_ != nullptr && journal_->user.empty()) journal_->user = files_.user_name();
    const lock_result taken = take_lock(lock_kind::exclusive);
    if (taken == lock_result::busy) {
        update = update_result::busy;
        return take_result::update;
    }
    file_lock lock(files_, handle_, taken);
    if (!lock.held() || !follow_name(true)) {
        update = busy_                          ? update_result::busy
                 : (lock.held() && name_gone()) ? update_result::lost
                                                : update_result::failed;
        return take_result::update;
    }
    change_journal journal(files_, prof_, journal_);
    journal_contents c;
    switch (journal.load(handle_, c, true)) {
        case change_journal::found::sound: break;
        case change_journal::found::none: return take_result::nothing;
        case change_journal::found::unusable:
            journal_problem_ = journal.problem();
            return take_result::journal;
    }
    const std::string& file = journal.data();
    const int width = prof_.slot_width;
    drop_unmade(c, file, width);
    const change_kind own = put_back ? change_kind::redo : change_kind::undo;
    take_plan plan;
    if (!plan_take(c, file, width, own, plan)) {
        const undo_stacks stacks = stacks_of(c.records);
        out.number = stacks.boundary;
        return !put_back && stacks.boundary != 0 ? take_result::boundary : take_result::nothing;
    }
    const journal_record& r = c.records[plan.index];
    out.words = r.words;
    out.user = r.words_user;
    out.time = r.words_time;
    out.number = r.change;
    if (plan.from < 0) return take_result::changed;
    if (plan.fresh) {
        journal_record back = inverse_of(r);
        const journal_record now = journal.made_now(own);
        back.kind = own;
        back.time = now.time;
        back.user = now.user;
        back.program = now.program;
        back.how = now.how;
        back.number = c.records.back().number + 1;
        back.target = r.number;
        back.change = r.change;
        if (!journal.append(handle_, c, std::span(&back, 1))) {
            journal_problem_ = journal.problem();
            return take_result::journal;
        }
        journaled_ = true;
    }
    journal.close();
    update = write_steps(r, plan.from, plan.to);
    if (update != update_result::done) return take_result::update;
    std::int16_t count = 0;
    file_identity held;
    if (read_count_whole(count) && files_.identify(handle_, held)) {
        out.damaged = damaged(count, held.size);
    }
    return take_result::done;
}

change_journal::found entry_file::read_journal(journal_contents& out, bool& matches) {
    matches = true;
    journal_problem_.clear();
    const lock_result taken = take_lock(lock_kind::shared);
    file_lock lock(files_, handle_, taken);
    change_journal journal(files_, prof_, journal_);
    if (!lock.held()) {
        journal_problem_ = reason();
        return change_journal::found::unusable;
    }
    // Read only: a user who may not write it may still list it.
    const change_journal::found found = journal.load(handle_, out, false);
    if (found == change_journal::found::unusable) {
        journal_problem_ = journal.problem();
        return found;
    }
    drop_unmade(out, journal.data(), prof_.slot_width);
    if (!out.records.empty()) {
        matches = state_of(out.records.back(), journal.data(), prof_.slot_width) >= 0;
    }
    return out.records.empty() ? change_journal::found::none : found;
}

}  // namespace league
