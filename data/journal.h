// SPDX-License-Identifier: MIT
// The journal of changes, NAME.undo beside the data file NAME: owns how it
// is found, trusted, read and written, always under the data file's
// exclusive lock, and kept within its bound.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/file_system.h"
#include "data/journal_record.h"
#include "data/profile.h"

namespace league {

// Where the one line goes that says a change cannot be taken back.
class journal_notices {
public:
    virtual void tell(std::string_view what) = 0;

protected:
    ~journal_notices() = default;
};

// One program run's journal: whether it keeps one, how its changes are
// made, and whether it has said yet that a change cannot be taken back.
struct journal_settings {
    bool enabled = true;
    // "dialogue", or the command's name.
    const char* how = "dialogue";
    journal_notices* notices = nullptr;
    bool warned = false;
    // Looked up once, before the first lock: never while an update waits.
    std::string user;
};

inline constexpr std::int64_t journal_bound = 1 << 20;
inline constexpr std::int64_t journal_rewritten_size = 1 << 19;

std::string journal_name(const char* data_file);

// One write that a change is about to make to the data file.
struct planned_write {
    std::int64_t offset = 0;
    std::string_view bytes;
};

// What a journal holds, as read whole: its sound records, oldest first,
// each one's offset, and where the next one goes.
struct journal_contents {
    std::vector<journal_record> records;
    std::vector<std::int64_t> offsets;
    std::int64_t end = 0;
    std::int64_t size = 0;
};

// Which records undo and redo would take back next, as indexes into
// records, newest last; and the boundary that ends what undo may take back.
struct undo_stacks {
    std::vector<std::size_t> done;
    std::vector<std::size_t> undone;
    std::uint64_t boundary = 0;
};
undo_stacks stacks_of(const std::vector<journal_record>& records);

// Drops the newest record when the file shows that its change never
// happened: none of it is in the file.
void drop_unmade(journal_contents& c, std::string_view file, int slot_width);

class change_journal {
public:
    // settings null: no journal at all.
    change_journal(file_system& files, const profile& prof, journal_settings* settings)
        : files_(files), prof_(prof), settings_(settings) {}
    ~change_journal() { close(); }
    change_journal(const change_journal&) = delete;
    change_journal& operator=(const change_journal&) = delete;

    bool enabled() const { return settings_ != nullptr && settings_->enabled; }

    // Under the data file's exclusive lock, before the change's first
    // write: its record, after a boundary when the file matches no state of
    // the newest record. False when it could not be written, which was
    // said once in this run.
    bool record(int data_handle, const change_words& words, std::span<const planned_write> writes);
    // A file just made at the data file's name: a boundary, when there is a
    // journal already.
    void mark_boundary(int data_handle);

    enum class found { none, sound, unusable };
    // The whole journal into out, for taking back and for history; none
    // when there is none (or an empty one), unusable when it cannot be
    // read or trusted, or is damaged: problem() says why.
    found load(int data_handle, journal_contents& out, bool for_update);
    // records at out.end of a journal that load found (or made, when none
    // was there), cutting what follows and keeping the bound.
    bool append(int data_handle, journal_contents& in, std::span<const journal_record> records);

    const std::string& problem() const { return problem_; }
    // The whole data file at data_handle, as last read.
    const std::string& data() const { return data_; }
    bool read_data(int data_handle);
    std::string name() const { return journal_name(prof_.data_file); }
    // A record made now by this program's user.
    journal_record made_now(change_kind kind);
    void close();

private:
    enum class opened { existing, made, none, refused };
    // make: an update that makes the journal when there is none; else
    // opened for update or, for reading, read only.
    opened open(const file_identity& like, bool make, bool for_update = true);
    // The newest sound record and where the next goes, from the tail;
    // found::none for a journal with no record.
    found read_newest(journal_contents& out);
    found read_all(journal_contents& out);
    bool write_records(const file_identity& like, journal_contents& in, const std::string& bytes);
    bool rewrite(const file_identity& like, journal_contents& in, const std::string& bytes);
    bool fail(const char* why);
    bool fail_with_error();
    void warn();

    file_system& files_;
    const profile& prof_;
    journal_settings* settings_;
    int handle_ = -1;
    std::string problem_;
    std::string data_;
};

}  // namespace league
