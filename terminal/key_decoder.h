// SPDX-License-Identifier: MIT
// Turns the bytes a terminal sends into keys: Backspace however the terminal
// spells it, and cursor and function keys swallowed whole so that nothing
// above the console sees an escape sequence; in UTF-8, a character of
// several bytes as one key; where asked, Alt and the start and end of a
// bracketed paste as named keys. Pure: no I/O, no clock.
#pragma once

#include <cstddef>

#include "data/utf8.h"

namespace league {

inline constexpr int no_key = -2;  // the bytes so far make no key (yet)
// Esc and then, within the wait, any key: Alt held down. One key.
inline constexpr int key_alt = -3;
// The markers around a bracketed paste; between them every byte is text,
// never a command or Backspace.
inline constexpr int key_paste_start = -4;
inline constexpr int key_paste_end = -5;

// A character of more than one byte, read as one key: this plus its code
// point. Above every byte, so that no such key is ever a command.
inline constexpr int character_key_base = 0x200000;
inline constexpr bool is_character_key(int key) {
    return key >= character_key_base;
}
// The key's bytes as typed (a byte key's one byte); how many were written.
inline std::size_t key_bytes(int key, char (&bytes)[4]) {
    if (!is_character_key(key)) {
        bytes[0] = static_cast<char>(key);
        return 1;
    }
    return utf8_bytes(static_cast<char32_t>(key - character_key_base), bytes);
}

struct decoded {
    int key = no_key;
    // False when the byte was not taken: it must be fed again, as the start
    // of whatever comes next.
    bool byte_used = true;
};

class key_decoder {
public:
    // erase_char: the terminal's own erase character, or -1 for none.
    // alt_and_paste: Esc followed by a key gives key_alt, and the paste
    // markers their keys; otherwise Esc and the key come apart, as two keys.
    explicit key_decoder(int erase_char = -1, bool utf8 = false, bool alt_and_paste = false)
        : erase_char_(erase_char), utf8_(utf8), alt_and_paste_(alt_and_paste) {}

    decoded feed(unsigned char byte);
    // Nothing more came within the wait: a lone ESC is the Esc key, a cut-off
    // escape sequence is dropped (ESC [ and ESC O alone are Alt keys, where
    // Alt is known), a cut-off character gives its bytes.
    int expire();
    // True while a sequence is open, so the caller should wait a little for
    // the rest of it before calling expire().
    bool in_sequence() const { return state_ != state::ground; }
    // The bytes of a broken character not yet handed out, one key each: to
    // be taken before anything more is fed.
    int held_key();

private:
    enum class state { ground, escape, csi, linux_function, ss3, character };

    decoded drop(bool byte_used);
    decoded end_sequence(unsigned char final_byte);
    int give_up_character();
    decoded start_character(unsigned char byte);

    int erase_char_;
    bool utf8_;
    bool alt_and_paste_;
    bool pasting_ = false;
    bool alt_ = false;  // the open character came after an Esc
    // The open sequence's parameter as a number; -1 once it is no plain one.
    int parameter_ = 0;
    state state_ = state::ground;
    int length_ = 0;  // bytes of the open sequence, to bound a runaway one
    // The open character: its bytes so far, how many it needs, its value.
    unsigned char char_bytes_[4] = {};
    int char_need_ = 0;
    int code_point_ = 0;
    // Bytes of a broken character still to hand out.
    int held_from_ = 0;
    int held_to_ = 0;
};

}  // namespace league
