// SPDX-License-Identifier: MIT
#include "data/journal.h"

#include <algorithm>
#include <optional>

#include "data/slot_layout.h"

namespace league {

namespace {

// Enough for the newest record of most journals in one read with the
// header; a bigger one is read again whole.
constexpr std::size_t tail_read = 8192;

// Reported when is_journal_header turns the header down. That check takes the profile's slot width
// as well as the bytes.
constexpr const char* foreign_journal =
    "not a journal of this program's files, or of another version";
// Reported when a record that has more bytes after it does not decode. Only the last one may be
// unsound, as the leavings of a write cut short.
constexpr const char* damaged_journal = "damaged: a record before the newest one is unsound";

// A journal whose header a crash cut short: the start of the header
// alone, which nothing but this program writes. It is an empty one.
bool cut_header(std::string_view bytes, int slot_width) {
    // No bytes at all pass too, since every header starts with the empty text. A whole header
    // never does: it is not shorter than journal_header_size, and the reading goes on to the
    // records.
    return bytes.size() < journal_header_size && journal_header(slot_width).starts_with(bytes);
}

}  // namespace

// Replays the records, oldest first, onto two stacks of indexes into records; the top of done is
// the next to undo, the top of undone the next to redo. A target is the number of the record on
// top, not of the first change. With 1 an add, 2 an undo of 1 and 3 a redo of 2, done goes from
// [0] to [] to [2], and undone from [] to [1] to [].
undo_stacks stacks_of(const std::vector<journal_record>& records) {
    undo_stacks s;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const journal_record& r = records[i];
        // Pops only when the top is the record that r names. Otherwise the stack stays as it is,
        // and r's own index is still pushed onto the other one.
        auto pop_if = [&](std::vector<std::size_t>& stack) {
            if (!stack.empty() && records[stack.back()].number == r.target) stack.pop_back();
        };
        switch (r.kind) {
            // Nothing older than a boundary can be undone or redone. Its number is kept, so that a
            // caller can say which one stands in the way.
            case change_kind::boundary:
                s.done.clear();
                s.undone.clear();
                s.boundary = r.number;
                break;
            case change_kind::undo:
                pop_if(s.done);
                s.undone.push_back(i);
                break;
            case change_kind::redo:
                pop_if(s.undone);
                s.done.push_back(i);
                break;
            default:
                // A new change ends the chance to redo.
                s.done.push_back(i);
                s.undone.clear();
                break;
        }
    }
    return s;
}

// Takes the newest record off when never_happened finds that its change did not reach the file.
// Moving end back to that record's start lets the next append write over it: with offsets 100 and
// 300 and end 450, end becomes 300. size stays as it was, which tells write_records that there may
// be a tail to cut off.
void drop_unmade(journal_contents& c, std::string_view file, int slot_width) {
    if (c.records.empty()) return;
    const journal_record& last = c.records.back();
    if (!never_happened(last, file, slot_width)) return;
    c.end = c.offsets.back();
    c.records.pop_back();
    c.offsets.pop_back();
}

std::string journal_name(const char* data_file) {
    return std::string(data_file) + ".undo";
}

bool change_journal::fail(const char* why) {
    problem_ = why;
    return false;
}

// Must come straight after the call that failed: last_error keeps a code only until another call
// fails.
bool change_journal::fail_with_error() {
    problem_ = files_.reason(files_.last_error());
    return false;
}

// Tells of the problem once per settings object. The mark is set even when there is nobody to
// tell, and problem_ stays for the caller to read.
void change_journal::warn() {
    if (settings_ == nullptr || settings_->warned) return;
    settings_->warned = true;
    if (settings_->notices == nullptr) return;
    settings_->notices->tell(
        name() + ": " + problem_ +
        "; this change cannot be taken back (LEAGUE_UNDO=off keeps no journal)");
}

void change_journal::close() {
    if (handle_ >= 0) files_.close(handle_);
    handle_ = -1;
}

// Copies the data file into data_, on which record later plays the writes to learn each state
// without touching the file.
bool change_journal::read_data(int data_handle) {
    file_identity held;
    if (!files_.identify(data_handle, held)) return fail_with_error();
    // A data file these programs wrote is never much longer than a full
    // one. A far longer one, its stale tail made by something else, is not
    // copied into memory, where a 32-bit size could not even hold its
    // length.
    constexpr std::int64_t longest_copied = std::int64_t{1} << 24;
    if (held.size > longest_copied) return fail("the data file is too long to keep a copy of");
    // Room for the change's own writes too: an Add makes the file longer,
    // and its copy must not move.
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(held.size, 0));
    const auto full = static_cast<std::size_t>(slot_offset(capacity(prof_) + 1, prof_.slot_width));
    data_.reserve(std::max(size, full) + static_cast<std::size_t>(max_slot_width));
    data_.resize(size);
    const long got = files_.read_at(data_handle, data_.data(), data_.size(), 0);
    if (got < 0) return fail_with_error();
    // The copy is as long as what was really read. Fingerprints and the old lengths of steps go by
    // this length, not by the one that identify gave.
    data_.resize(static_cast<std::size_t>(got));
    return true;
}

// Fills in what all new records share: kind, time, user and program. The caller still sets number,
// change, the two fingerprints and any steps.
journal_record change_journal::made_now(change_kind kind) {
    journal_record r;
    r.kind = kind;
    r.words.kind = kind;
    r.time = files_.now();
    // The system is asked for the user once and the answer kept in the settings, so later records
    // made with them reuse it.
    if (settings_ != nullptr && settings_->user.empty()) settings_->user = files_.user_name();
    r.user = settings_ != nullptr ? settings_->user : files_.user_name();
    r.program = prof_.program_name;
    r.how = settings_ != nullptr ? settings_->how : "";
    r.words_time = r.time;
    r.words_user = r.user;
    return r;
}

// Leaves handle_ on the journal for existing and made, and at -1 for none and refused. The journal
// is created only when nothing is at the name; any other failure to open is refused.
change_journal::opened change_journal::open(const file_identity& like, bool make, bool for_update) {
    close();
    const std::string path = name();
    handle_ = files_.open_beside(path.c_str(), like,
                                 make || for_update ? open_mode::update : open_mode::read);
    if (handle_ >= 0) return opened::existing;
    if (!files_.names_nothing(files_.last_error())) {
        fail_with_error();
        return opened::refused;
    }
    if (!make) return opened::none;
    // Create fails when the name is taken, so a journal that appeared since the first try is
    // refused, not overwritten.
    handle_ = files_.open_beside(path.c_str(), like, open_mode::create);
    if (handle_ < 0) {
        fail_with_error();
        return opened::refused;
    }
    return opened::made;
}

// Walks the journal from the header on, each record's length leading to the next. A torn last
// record is left out and end is set to its start, while size still counts its bytes, so that an
// append writes over it and cuts off the rest.
change_journal::found change_journal::read_all(journal_contents& out) {
    out = {};
    file_identity id;
    if (!files_.identify(handle_, id)) {
        fail_with_error();
        return found::unusable;
    }
    std::string raw(static_cast<std::size_t>(std::max<std::int64_t>(id.size, 0)), '\0');
    const long got = files_.read_at(handle_, raw.data(), raw.size(), 0);
    if (got < 0) {
        fail_with_error();
        return found::unusable;
    }
    raw.resize(static_cast<std::size_t>(got));
    out.size = static_cast<std::int64_t>(raw.size());
    if (cut_header(raw, prof_.slot_width)) return found::none;
    if (!is_journal_header(raw, prof_.slot_width)) {
        fail(foreign_journal);
        return found::unusable;
    }
    std::size_t at = journal_header_size;
    while (at < raw.size()) {
        const std::string_view rest = std::string_view(raw).substr(at);
        std::size_t length = 0;
        // The first four bytes are the length, lowest byte first, so the loop runs from the last
        // to the first: 2C 01 00 00 gives 0x12C, 300. The length counts these four bytes too, as
        // the step to the next record shows.
        for (std::size_t i = std::min<std::size_t>(rest.size(), 4); i-- > 0;) {
            length = (length << 8) | static_cast<unsigned char>(rest[i]);
        }
        // Cut short: the newest record was being written.
        if (rest.size() < 4 || length > rest.size()) break;
        std::optional<journal_record> r = decode_record(rest.substr(0, length));
        if (!r) {
            // A record that fails its checksum is a torn tail only as the last.
            if (length == rest.size()) break;
            fail(damaged_journal);
            return found::unusable;
        }
        out.records.push_back(std::move(*r));
        out.offsets.push_back(static_cast<std::int64_t>(at));
        at += length;
    }
    out.end = static_cast<std::int64_t>(at);
    // A header with no record behind it is also none, but end then lies past the header, so that
    // append does not write a second one.
    return out.records.empty() ? found::none : found::sound;
}

// Finds the last record from the end of the file, so that the cost of an update does not grow with
// the journal. out gets that one record at most, its offset and end. Whatever does not decode
// there is left to read_all to judge.
change_journal::found change_journal::read_newest(journal_contents& out) {
    out = {};
    file_identity id;
    if (!files_.identify(handle_, id)) {
        fail_with_error();
        return found::unusable;
    }
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(id.size, 0));
    out.size = static_cast<std::int64_t>(size);
    if (size == 0) return found::none;
    const std::size_t n = std::min(size, tail_read);
    std::string tail(n, '\0');
    const std::int64_t tail_at = static_cast<std::int64_t>(size - n);
    if (files_.read_at(handle_, tail.data(), n, tail_at) != static_cast<long>(n)) {
        fail_with_error();
        return found::unusable;
    }
    if (cut_header(tail, prof_.slot_width)) return found::none;
    std::string header = tail.substr(0, journal_header_size);
    // The tail does not reach back to byte 0 in a longer journal, so the header takes a read of
    // its own.
    if (size > n) {
        header.assign(journal_header_size, '\0');
        if (files_.read_at(handle_, header.data(), header.size(), 0) !=
            static_cast<long>(header.size())) {
            fail_with_error();
            return found::unusable;
        }
    }
    if (!is_journal_header(header, prof_.slot_width)) {
        fail(foreign_journal);
        return found::unusable;
    }
    if (size == journal_header_size) {
        out.end = out.size;
        return found::none;
    }
    // The trailer closes the record and gives its length. A length that would reach into the
    // header cannot be right and is not followed.
    if (std::optional<record_trailer> t = decode_trailer(tail);
        t && t->length <= size - journal_header_size) {
        std::string whole;
        std::string_view bytes;
        // With a tail of 8192 bytes and a record of 300, the record starts at 7892 in the tail.
        // One longer than the tail is read again by its own length.
        if (t->length <= n) {
            bytes = std::string_view(tail).substr(n - t->length);
        } else {
            whole.assign(t->length, '\0');
            if (files_.read_at(handle_, whole.data(), whole.size(),
                               static_cast<std::int64_t>(size - t->length)) !=
                static_cast<long>(whole.size())) {
                fail_with_error();
                return found::unusable;
            }
            bytes = whole;
        }
        if (std::optional<journal_record> r = decode_record(bytes)) {
            out.records.push_back(std::move(*r));
            out.offsets.push_back(static_cast<std::int64_t>(size - t->length));
            out.end = out.size;
            return found::sound;
        }
    }
    // A torn tail, or damage: only the whole journal tells which.
    const found all = read_all(out);
    // sound promises at least one record, so end() - 1 is valid. end stays where read_all put it,
    // before any torn tail.
    if (all == found::sound) {
        out.records.erase(out.records.begin(), out.records.end() - 1);
        out.offsets.erase(out.offsets.begin(), out.offsets.end() - 1);
    }
    return all;
}

// Writes the record of a change before the change is made, working out on the copy in data_ what
// the writes will do. Every failure after the enabled check warns and gives false, and the journal
// is closed again on each way out.
bool change_journal::record(int data_handle, const change_words& words,
                            std::span<const planned_write> writes) {
    if (!enabled()) return false;
    file_identity like;
    if (!files_.identify(data_handle, like)) {
        fail_with_error();
        warn();
        return false;
    }
    // read_data says why itself.
    if (!read_data(data_handle)) {
        warn();
        return false;
    }
    journal_contents c;
    const opened how = open(like, true);
    if (how == opened::refused) {
        warn();
        return false;
    }
    if (how == opened::existing && read_newest(c) == found::unusable) {
        close();
        warn();
        return false;
    }
    std::vector<journal_record> out;
    std::uint64_t number = 1;
    const fingerprint now = fingerprint_of(data_, prof_.slot_width);
    // The file as the newest record left it, the common case, takes one
    // pass over it.
    if (!c.records.empty() && now != c.records.back().after) {
        const journal_record& last = c.records.back();
        number = last.number + 1;
        if (never_happened(last, data_, prof_.slot_width)) {
            // Its change never happened: this record takes its place.
            number = last.number;
            c.end = c.offsets.back();
        } else if (state_of(last, data_, prof_.slot_width) < 0) {
            journal_record b = made_now(change_kind::boundary);
            b.number = b.change = number++;
            // A boundary changes nothing itself, so both fingerprints are those of the file as
            // found.
            b.before = b.after = now;
            out.push_back(std::move(b));
        }
    } else if (!c.records.empty()) {
        number = c.records.back().number + 1;
    }
    journal_record r = made_now(words.kind);
    r.words = words;
    r.number = r.change = number;
    r.before = now;
    // Each write becomes a step that can be played both ways. For 20 bytes at offset 90 of a
    // 100-byte file, old_bytes are the last 10, old_length is 100 and new_length 110.
    for (const planned_write& w : writes) {
        change_step s;
        s.offset = w.offset;
        s.old_length = static_cast<std::int64_t>(data_.size());
        const auto at = static_cast<std::size_t>(w.offset);
        // A write that starts at or past the end has no old bytes; substr would throw for an
        // offset beyond the end.
        if (at < data_.size()) s.old_bytes = data_.substr(at, w.bytes.size());
        s.new_bytes = w.bytes;
        s.new_length = std::max(s.old_length, w.offset + static_cast<std::int64_t>(w.bytes.size()));
        r.steps.push_back(std::move(s));
        // Moves the copy on by this one step, so that the next write takes its old bytes and
        // length from the state that it will really find.
        apply_steps(r, static_cast<int>(r.steps.size()) - 1, static_cast<int>(r.steps.size()),
                    data_);
    }
    r.after = fingerprint_of(data_, prof_.slot_width);
    out.push_back(std::move(r));
    // A boundary and the change behind it go to append together, as one run of bytes.
    const bool written = append(data_handle, c, out);
    close();
    if (!written) warn();
    return written;
}

// Adds a boundary to a journal that is already there and never makes one, since without records
// there is nothing to end. Failures give no warning and no result.
void change_journal::mark_boundary(int data_handle) {
    if (!enabled()) return;
    file_identity like;
    if (!files_.identify(data_handle, like) || open(like, false) != opened::existing) return;
    journal_contents c;
    if (read_newest(c) == found::unusable || !read_data(data_handle)) {
        close();
        return;
    }
    journal_record b = made_now(change_kind::boundary);
    b.number = b.change = c.records.empty() ? 1 : c.records.back().number + 1;
    b.before = b.after = fingerprint_of(data_, prof_.slot_width);
    static_cast<void>(append(data_handle, c, std::span(&b, 1)));
    close();
}

// Leaves data_ holding the file, to compare with the records, and the journal open when there is
// one, so that append can go on with the same handle.
change_journal::found change_journal::load(int data_handle, journal_contents& out,
                                           bool for_update) {
    out = {};
    if (!read_data(data_handle)) return found::unusable;
    file_identity like;
    if (!files_.identify(data_handle, like)) {
        fail_with_error();
        return found::unusable;
    }
    switch (open(like, false, for_update)) {
        case opened::existing: return read_all(out);
        case opened::refused: return found::unusable;
        default: return found::none;
    }
}

// Writes the records at in.end, so in must come from a reading of this journal, or be empty for a
// new one. A journal that would grow past journal_bound is rewritten shorter instead.
bool change_journal::append(int data_handle, journal_contents& in,
                            std::span<const journal_record> records) {
    file_identity like;
    if (!files_.identify(data_handle, like)) return fail_with_error();
    if (handle_ < 0 && open(like, true) == opened::refused) return false;
    std::string bytes;
    // An empty journal, 0 bytes or just made, gets its header first.
    if (in.end < static_cast<std::int64_t>(journal_header_size)) {
        bytes = journal_header(prof_.slot_width);
        in.end = 0;
    }
    for (const journal_record& r : records) {
        if (bytes.empty()) {
            bytes = encode_record(r);
        } else {
            bytes += encode_record(r);
        }
    }
    if (in.end + static_cast<std::int64_t>(bytes.size()) > journal_bound) {
        return rewrite(like, in, bytes);
    }
    return write_records(like, in, bytes);
}

bool change_journal::write_records(const file_identity&, journal_contents& in,
                                   const std::string& bytes) {
    // A short write leaves in untouched. The part that got in is a torn tail, which the next
    // reading leaves out.
    if (files_.write_at(handle_, bytes.data(), bytes.size(), in.end) != bytes.size()) {
        return fail_with_error();
    }
    const std::int64_t end = in.end + static_cast<std::int64_t>(bytes.size());
    // What a torn tail left behind this record must go: the newest record
    // ends the file.
    if (in.size > end && !files_.truncate(handle_, end)) return fail_with_error();
    in.end = in.size = end;
    return true;
}

// Builds a shorter journal under a temporary name and then gives it the real one, so that a crash
// leaves either the old journal or the whole new one.
bool change_journal::rewrite(const file_identity& like, journal_contents& in,
                             const std::string& bytes) {
    journal_contents all;
    if (read_all(all) == found::unusable) return false;
    // The newest records that fit in about half the bound beside the new
    // ones, which are kept whatever their size.
    std::int64_t from = in.end;
    // Goes from the newest record back and stops at the first that does not fit, so the kept ones
    // are an unbroken run. With end 1000, offsets 100, 400 and 700, 200 new bytes and a limit of
    // 600, 700 fits (300 + 200) and 400 does not (600 + 200). Records at or past in.end are the
    // ones being replaced.
    for (std::size_t i = all.offsets.size(); i-- > 0;) {
        if (all.offsets[i] >= in.end) continue;
        if (in.end - all.offsets[i] + static_cast<std::int64_t>(bytes.size()) >
            journal_rewritten_size) {
            break;
        }
        from = all.offsets[i];
    }
    std::string kept = journal_header(prof_.slot_width);
    // When not even the newest old record fits, from is still in.end, and only the header and the
    // new records are written.
    if (from < in.end) {
        std::string old(static_cast<std::size_t>(in.end - from), '\0');
        if (files_.read_at(handle_, old.data(), old.size(), from) !=
            static_cast<long>(old.size())) {
            return fail_with_error();
        }
        kept += old;
    }
    // A header already in bytes (a journal made just now) is not doubled.
    kept += bytes.starts_with(journal_magic) ? bytes.substr(journal_header_size) : bytes;
    const std::string path = name();
    int fresh = -1;
    std::string temporary;
    // The attempt number changes the name each time, so a temporary file already there is passed
    // over. After 100 failures the last error is reported.
    for (int attempt = 0; attempt < 100 && fresh < 0; ++attempt) {
        temporary =
            path + "." + std::to_string(files_.now() % 1000000) + "-" + std::to_string(attempt);
        fresh = files_.open_beside(temporary.c_str(), like, open_mode::create);
    }
    if (fresh < 0) return fail_with_error();
    // The bytes must be on the disk before the rename, or a crash could leave the journal's name
    // on a file without its contents.
    const bool made = files_.write_at(fresh, kept.data(), kept.size(), 0) == kept.size() &&
                      files_.sync(fresh, sync_kind::data);
    if (!made) {
        fail_with_error();
        // Removed while the handle is still open, because remove_if_same needs it to tell that the
        // name stands for this file.
        files_.remove_if_same(temporary.c_str(), fresh);
        files_.close(fresh);
        return false;
    }
    close();
    if (!files_.rename_over(temporary.c_str(), path.c_str())) {
        fail_with_error();
        files_.remove_if_same(temporary.c_str(), fresh);
        files_.close(fresh);
        return false;
    }
    static_cast<void>(files_.sync_directory(path.c_str()));
    // The new file's handle becomes the journal's, so that later appends go to the file that now
    // has the name.
    handle_ = fresh;
    in.end = in.size = static_cast<std::int64_t>(kept.size());
    return true;
}

}  // namespace league
