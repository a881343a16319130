// SPDX-License-Identifier: MIT
// Turns the bytes a terminal sends into keys: Backspace however the terminal
// spells it, and cursor and function keys swallowed whole so that nothing
// above the console sees an escape sequence. Pure: no I/O, no clock.
#pragma once

namespace league {

inline constexpr int no_key = -2;  // the bytes so far make no key (yet)

struct decoded {
    int key = no_key;
    // False when the byte was not taken: it must be fed again, as the start
    // of whatever comes next.
    bool byte_used = true;
};

class key_decoder {
public:
    // erase_char: the terminal's own erase character, or -1 for none.
    explicit key_decoder(int erase_char = -1) : erase_char_(erase_char) {}

    decoded feed(unsigned char byte);
    // Nothing more came within the wait: a lone ESC is the Esc key, a cut-off
    // sequence is dropped.
    int expire();
    // True while an escape sequence is open, so the caller should wait a
    // little for the rest of it before calling expire().
    bool in_sequence() const { return state_ != state::ground; }

private:
    enum class state { ground, escape, csi, linux_function, ss3 };

    decoded drop(bool byte_used);

    int erase_char_;
    state state_ = state::ground;
    int length_ = 0;  // bytes of the open sequence, to bound a runaway one
};

}  // namespace league
