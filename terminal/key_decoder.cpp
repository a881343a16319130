// SPDX-License-Identifier: MIT
#include "terminal/key_decoder.h"

#include "data/utf8.h"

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

int key_decoder::held_key() {
    if (held_from_ == held_to_) return no_key;
    return char_bytes_[held_from_++];
}

int key_decoder::give_up_character() {
    // The lead byte now, the bytes after it from held_key().
    held_from_ = 1;
    held_to_ = length_;
    state_ = state::ground;
    length_ = 0;
    return char_bytes_[0];
}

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
            if (utf8_ && byte >= 0x80) {
                const std::size_t length = utf8_length(byte);
                if (length == 0) return {byte};  // no character: a key of its own
                char_need_ = static_cast<int>(length) - 1;
                state_ = state::character;
                char_bytes_[0] = byte;
                length_ = 1;
                code_point_ = static_cast<int>(utf8_lead_bits(byte, length));
                return {};
            }
            return {byte};
        case state::character:
            if (length_ == 2 ? !utf8_second_fits(char_bytes_[0], byte) : !utf8_continuation(byte)) {
                --length_;  // the byte that broke it is not the character's
                return {give_up_character(), false};
            }
            char_bytes_[length_ - 1] = byte;
            code_point_ = (code_point_ << 6) | (byte & 0x3F);
            if (--char_need_ > 0) return {};
            state_ = state::ground;
            length_ = 0;
            return {character_key_base + code_point_};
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
    if (state_ == state::character) return give_up_character();
    bool lone_esc = state_ == state::escape;
    drop(true);
    return lone_esc ? esc : no_key;
}

}  // namespace league
