// SPDX-License-Identifier: MIT
#include "foundation/key_decoder.h"

namespace league {

namespace {

constexpr unsigned char esc = 27;
constexpr unsigned char del = 127;
constexpr int backspace = 8;
// Longer than any key a terminal sends; past it the bytes are taken as typed.
constexpr int longest_sequence = 32;

bool is_parameter(unsigned char b) {
    return b >= 0x20 && b <= 0x3f;  // parameter and intermediate bytes
}
bool is_final(unsigned char b) {
    return b >= 0x40 && b <= 0x7e;
}

}  // namespace

decoded key_decoder::drop(bool byte_used) {
    state_ = state::ground;
    length_ = 0;
    return {no_key, byte_used};
}

decoded key_decoder::feed(unsigned char byte) {
    if (state_ != state::ground && ++length_ > longest_sequence) return drop(false);
    switch (state_) {
        case state::ground:
            if (byte == esc) {
                state_ = state::escape;
                length_ = 1;
                return {};
            }
            if (byte == del || byte == backspace || byte == erase_char_) return {backspace};
            return {byte};
        case state::escape:
            if (byte == '[') {
                state_ = state::csi;
                return {};
            }
            if (byte == 'O') {
                state_ = state::ss3;
                return {};
            }
            // Esc, then a key of its own (Alt sends ESC before the key).
            state_ = state::ground;
            length_ = 0;
            return {esc, false};
        case state::csi:
            // The Linux console's F1 to F5: ESC [ [ A to E.
            if (byte == '[' && length_ == 3) {
                state_ = state::linux_function;
                return {};
            }
            [[fallthrough]];
        case state::ss3:
            if (is_parameter(byte)) return {};
            if (is_final(byte)) return drop(true);
            return drop(false);  // not a sequence after all
        case state::linux_function: return drop(is_final(byte));
    }
    return {byte};
}

int key_decoder::expire() {
    bool lone_esc = state_ == state::escape;
    drop(true);
    return lone_esc ? esc : no_key;
}

}  // namespace league
