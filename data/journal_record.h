// SPDX-License-Identifier: MIT
// One record of the journal of changes: what a change did to the data file,
// byte range by byte range, and the fingerprints of the file before and
// after it; its bytes as the journal stores them, and the states that a
// change passes through on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace league {

// The journal's first bytes: its magic, its version and the slot width of
// the file it belongs to, each record after them.
inline constexpr std::string_view journal_magic = "LGUNDO\r\n";
inline constexpr std::uint16_t journal_version = 1;
inline constexpr std::size_t journal_header_size = 16;
// A record's last bytes: the fingerprint after it, its number, its length
// and its checksum.
inline constexpr std::size_t record_trailer_size = 48;

enum class change_kind : std::uint16_t {
    add = 1,
    edit = 2,
    remove = 3,
    repair = 4,
    undo = 5,
    redo = 6,
    // Another program changed the file where no record says how.
    boundary = 7,
};

// What a whole file is, in brief: its length, its count and a checksum of
// the bytes of its live slots.
struct fingerprint {
    std::int64_t length = 0;
    std::int64_t count = 0;
    std::uint64_t checksum = 0;
    bool operator==(const fingerprint&) const = default;
};

// The checksum of records and fingerprints: 64 bits over 8-byte
// little-endian words, the last one filled with NULs.
std::uint64_t journal_checksum(std::string_view bytes);

// The fingerprint of a file's bytes, whose slots are slot_width wide.
fingerprint fingerprint_of(std::string_view file, int slot_width);

// One write of a change: the bytes from offset on, and the file's length,
// before and after it. A write past the end makes the file longer; one
// with new_length below old_length cuts it (the bytes cut are its old).
struct change_step {
    std::int64_t offset = 0;
    std::string old_bytes;
    std::string new_bytes;
    std::int64_t old_length = 0;
    std::int64_t new_length = 0;
};

// What a change was, for a person: its kind, two numbers (entries, or
// counts for repair) and up to two texts of entries.
struct change_words {
    change_kind kind = change_kind::add;
    std::int32_t first = 0;
    std::int32_t second = 0;
    std::string text1;
    std::string text2;
};

struct journal_record {
    change_kind kind = change_kind::add;
    // Counts up from 1, record by record; kept for ever by the record.
    std::uint64_t number = 0;
    // For undo and redo, the record taken back and the change it stands for.
    std::uint64_t target = 0;
    std::uint64_t change = 0;
    std::int64_t time = 0;
    std::string user;
    // The program that made it, and how: "dialogue", or the command's name.
    std::string program;
    std::string how;
    // The change this record does, undoes or redoes, and when and by whom
    // it was first made.
    change_words words;
    std::int64_t words_time = 0;
    std::string words_user;
    std::vector<change_step> steps;
    fingerprint before;
    fingerprint after;
};

// The record's bytes, trailer and all.
std::string encode_record(const journal_record& r);
// A record whose bytes are exactly these, or nullopt when they are no
// sound record.
std::optional<journal_record> decode_record(std::string_view bytes);

// The fingerprint, number and length that a record's trailer holds, from
// the last record_trailer_size bytes; nullopt when they cannot be one.
struct record_trailer {
    fingerprint after;
    std::uint64_t number = 0;
    std::uint32_t length = 0;
};
std::optional<record_trailer> decode_trailer(std::string_view last_bytes);

// The journal's first bytes for files of slot_width; whether bytes are
// those.
std::string journal_header(int slot_width);
bool is_journal_header(std::string_view bytes, int slot_width);

// Which of the states that r's steps pass through the file holds: 0 before
// the first step, steps.size() after the last; -1 for none. The last that
// fits wins, so a change that wrote what was there is done.
int state_of(const journal_record& r, std::string_view file, int slot_width);

// The file as r's steps leave it but for one write cut short (a full disk):
// the state to take back from, as if that step were whole, or -1.
int cut_short_in(const journal_record& r, std::string_view file, int slot_width);

// The file holds every byte that r's steps would replace: nothing of the
// change is there, though a step that wrote what was there may look done.
bool never_happened(const journal_record& r, std::string_view file, int slot_width);

// Steps of r from state `from` to state `to` applied to file, as the data
// file gets them: each one's bytes written, then its length set.
void apply_steps(const journal_record& r, int from, int to, std::string& file);

// The record that takes r back: its steps undone, newest first.
journal_record inverse_of(const journal_record& r);

}  // namespace league
