// SPDX-License-Identifier: MIT
// How a key record of Windows' console is spelled in the bytes a terminal
// sends for the key, so that the key decoder reads both alike.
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

}  // namespace league
