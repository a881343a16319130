// SPDX-License-Identifier: MIT
// How a key record of Windows' console is spelled in the bytes a terminal
// sends for the key, so that the key decoder reads both alike; and how keys
// that came in at once are told to be a paste.
#pragma once

#include <windows.h>

#include <cstddef>

namespace league {

// Room for one record's bytes: Esc before a character of four.
inline constexpr std::size_t key_record_room = 5;

// The bytes for a key record, into out: Esc, DEL for Backspace, CR for
// Enter, a character in UTF-8, Esc before it with Alt (not AltGr). 0 for a
// record that is no key (a key let go, a cursor, function or shift key), or
// the first half of a character beyond the first plane, kept in high until
// the second comes.
std::size_t terminal_bytes_of(const KEY_EVENT_RECORD& k, wchar_t& high,
                              char (&out)[key_record_room]);

// The bytes of a key record where the console sends a terminal's own bytes
// (virtual-terminal input, as Windows Terminal gives it): the record's
// character in UTF-8, whatever key made it, escape sequences and the marks
// of a paste included. 0 for a key let go, or the first half of a character
// beyond the first plane, kept in high until the second comes.
std::size_t terminal_sent_bytes_of(const KEY_EVENT_RECORD& k, wchar_t& high,
                                   char (&out)[key_record_room]);

// A terminal's bytes that one read found, the first used of size: unless
// they hold a marked paste, text of two characters or more (or one after
// Enter) outside escape sequences is marked as a paste, as key_batch marks
// one. A console that was to mark pastes and did not (a window opened from
// Windows Terminal, which inherits its WT_SESSION) then still runs no paste
// as commands. The bytes' new length.
std::size_t mark_unmarked_paste(char* data, std::size_t used, std::size_t size);

// The bytes of the key records that one read of the console finds, into a
// buffer of the caller's, where the console does not mark a paste. A person
// gets one key in before a read takes it; two characters or more, or a
// character after Enter, came from the clipboard (or were typed ahead while
// the program was busy, which may then be dropped: no harm). Such a batch is spelled as a terminal
// marks a bracketed paste, so that above the console a paste is one event, as on Linux.
class key_batch {
public:
    // out: room for size bytes, of which the paste's markers take 12.
    key_batch(char* out, std::size_t size);
    // The record's bytes after those before; a key that finds no room is
    // dropped, as a terminal's full queue drops it.
    void add(const INPUT_RECORD& r);
    // No key so far, or half of a character still to come.
    bool wants_more() const { return used_ == 0 || high_ != 0; }
    // How many more records surely find room.
    std::size_t record_room() const { return (room_ - used_) / key_record_room; }
    bool is_paste() const { return characters_ >= 2 || character_after_enter_; }
    // The batch's bytes at the start of out, in markers when it is a paste:
    // how many.
    std::size_t finish();

private:
    static constexpr std::size_t marker_size = 6;

    char* out_;
    std::size_t room_;  // for the keys, between the markers
    std::size_t used_ = 0;
    wchar_t high_ = 0;
    int characters_ = 0;
    bool after_enter_ = false;
    bool character_after_enter_ = false;
};

}  // namespace league
