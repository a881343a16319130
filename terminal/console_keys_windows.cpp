// SPDX-License-Identifier: MIT
#include "terminal/console_keys_windows.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "data/utf8.h"

namespace league {

namespace {

constexpr DWORD alt_keys = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD ctrl_keys = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

}  // namespace

std::size_t terminal_bytes_of(const KEY_EVENT_RECORD& k, wchar_t& high,
                              char (&out)[key_record_room]) {
    // A character made with Alt and the number pad comes as Alt is let go.
    const bool alt_up = k.bKeyDown == 0 && k.wVirtualKeyCode == VK_MENU && k.uChar.UnicodeChar != 0;
    if (k.bKeyDown == 0 && !alt_up) return 0;
    switch (k.wVirtualKeyCode) {
        case VK_ESCAPE: out[0] = '\x1b'; return 1;
        case VK_BACK: out[0] = '\x7f'; return 1;
        case VK_RETURN: out[0] = '\r'; return 1;
        default: break;
    }
    const wchar_t unit = k.uChar.UnicodeChar;
    // Cursor, function and shift keys: no character, nothing to swallow.
    if (unit == 0) return 0;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        high = unit;
        return 0;
    }
    char32_t c = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (high == 0) return 0;
        c = 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00);
    }
    high = 0;
    std::size_t n = 0;
    // Alt held with a key is Esc and the key, as a terminal sends it; AltGr
    // (Ctrl and right Alt) makes a character of its own.
    if (!alt_up && (k.dwControlKeyState & alt_keys) != 0 &&
        (k.dwControlKeyState & ctrl_keys) == 0) {
        out[n++] = '\x1b';
    }
    char bytes[4];
    const std::size_t size = utf8_bytes(c, bytes);
    std::copy(bytes, bytes + size, out + n);
    return n + size;
}

std::size_t terminal_sent_bytes_of(const KEY_EVENT_RECORD& k, wchar_t& high,
                                   char (&out)[key_record_room]) {
    const wchar_t unit = k.uChar.UnicodeChar;
    if (k.bKeyDown == 0 || unit == 0) return 0;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        high = unit;
        return 0;
    }
    char32_t c = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (high == 0) return 0;
        c = 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00);
    }
    high = 0;
    char bytes[4];
    const std::size_t size = utf8_bytes(c, bytes);
    std::copy(bytes, bytes + size, out);
    return size;
}

std::size_t mark_unmarked_paste(char* data, std::size_t used, std::size_t size) {
    constexpr std::string_view start = "\x1b[200~";
    constexpr std::string_view end = "\x1b[201~";
    const std::string_view bytes(data, used);
    if (bytes.find(start) != std::string_view::npos) return used;
    int characters = 0;
    bool after_enter = false;
    bool character_after_enter = false;
    for (std::size_t i = 0; i < used; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        if (b == 0x1b && i + 1 < used && data[i + 1] == '[') {
            // A cursor or function key: up to its final byte, no text.
            for (i += 2; i < used && (data[i] < 0x40 || data[i] > 0x7e); ++i) {
            }
            continue;
        }
        // Esc, or Alt and a key; Backspace; the rest of a character.
        if (b == 0x1b) {
            ++i;
            continue;
        }
        if (b == 0x7f || (b & 0xC0) == 0x80) continue;
        ++characters;
        if (after_enter && b != '\r') character_after_enter = true;
        if (b == '\r') after_enter = true;
    }
    if ((characters < 2 && !character_after_enter) || used + start.size() + end.size() > size) {
        return used;
    }
    std::memmove(data + start.size(), data, used);
    std::memcpy(data, start.data(), start.size());
    std::memcpy(data + start.size() + used, end.data(), end.size());
    return used + start.size() + end.size();
}

key_batch::key_batch(char* out, std::size_t size)
    : out_(out), room_(size > 2 * marker_size ? size - 2 * marker_size : 0) {}

void key_batch::add(const INPUT_RECORD& r) {
    if (r.EventType != KEY_EVENT) return;
    const KEY_EVENT_RECORD& k = r.Event.KeyEvent;
    char bytes[key_record_room];
    const std::size_t n = terminal_bytes_of(k, high_, bytes);
    if (n == 0) return;
    // Esc, Backspace and Alt's keys are no text; Enter is, as in a pasted
    // block of lines.
    const bool enter = n == 1 && bytes[0] == '\r';
    const bool character = bytes[0] != '\x1b' && bytes[0] != '\x7f';
    // A key held down repeats.
    for (WORD i = 0; i < std::max<WORD>(k.wRepeatCount, 1); ++i) {
        if (character) {
            ++characters_;
            if (after_enter_ && !enter) character_after_enter_ = true;
            if (enter) after_enter_ = true;
        }
        if (used_ + n > room_) continue;
        std::memcpy(out_ + marker_size + used_, bytes, n);
        used_ += n;
    }
}

std::size_t key_batch::finish() {
    if (!is_paste()) {
        std::memmove(out_, out_ + marker_size, used_);
        return used_;
    }
    std::memcpy(out_, "\x1b[200~", marker_size);
    std::memcpy(out_ + marker_size + used_, "\x1b[201~", marker_size);
    return used_ + 2 * marker_size;
}

}  // namespace league
