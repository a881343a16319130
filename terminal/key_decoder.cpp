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
    alt_ = false;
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

decoded key_decoder::start_character(unsigned char byte) {
    const std::size_t length = utf8_length(byte);
    if (length == 0) return {byte};  // no character: a key of its own
    char_need_ = static_cast<int>(length) - 1;
    state_ = state::character;
    char_bytes_[0] = byte;
    length_ = 1;
    code_point_ = static_cast<int>(utf8_lead_bits(byte, length));
    return {};
}

decoded key_decoder::end_sequence(unsigned char final_byte) {
    const bool csi = state_ == state::csi;
    const int parameter = parameter_;
    drop(true);
    if (!alt_and_paste_ || !csi || final_byte != '~') return {};
    if (parameter == 200 && !pasting_) {
        pasting_ = true;
        return {key_paste_start};
    }
    if (parameter == 201 && pasting_) {
        pasting_ = false;
        return {key_paste_end};
    }
    return {};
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
            if (!pasting_ && (byte == del || byte == backspace || byte == erase_char_)) {
                return {backspace};
            }
            if (utf8_ && byte >= 0x80) return start_character(byte);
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
            if (alt_) {
                alt_ = false;
                return {key_alt};
            }
            return {character_key_base + code_point_};
        case state::escape:
            if (byte == '[') {
                state_ = state::csi;
                parameter_ = 0;
                return {};
            }
            if (byte == 'O') {
                state_ = state::ss3;
                parameter_ = -1;
                return {};
            }
            state_ = state::ground;
            length_ = 0;
            // In a paste an Esc is no key; the byte after it is text again.
            if (pasting_) return {no_key, false};
            // Esc, then a key of its own (Alt sends ESC before the key).
            if (!alt_and_paste_) return {esc, false};
            // A second Esc may begin a key of its own: Alt and a cursor key.
            if (byte == esc) return {key_alt, false};
            if (utf8_ && byte >= 0x80 && utf8_length(byte) != 0) {
                alt_ = true;
                return start_character(byte);
            }
            return {key_alt};
        case state::csi:
            // The Linux console's F1 to F5: ESC [ [ A to E.
            if (byte == '[' && length_ == 3) {
                state_ = state::linux_function;
                return {};
            }
            [[fallthrough]];
        case state::ss3:
            if (is_parameter(byte)) {
                if (parameter_ >= 0 && byte >= '0' && byte <= '9' && parameter_ < 1000) {
                    parameter_ = parameter_ * 10 + (byte - '0');
                } else {
                    parameter_ = -1;
                }
                return {};
            }
            if (is_final(byte)) return end_sequence(byte);
            return drop(false);  // not a sequence after all
        case state::linux_function: return drop(is_final(byte));
    }
    return {byte};
}

int key_decoder::expire() {
    if (state_ == state::character) return give_up_character();
    const bool lone_esc = state_ == state::escape;
    // Alt with [ or O: nothing came after what looked like a sequence.
    const bool alt = alt_and_paste_ && !pasting_ && length_ == 2 &&
                     (state_ == state::csi || state_ == state::ss3);
    drop(true);
    if (pasting_) return no_key;
    if (alt) return key_alt;
    return lone_esc ? esc : no_key;
}

}  // namespace league
