// SPDX-License-Identifier: MIT
#include "terminal/console_keys_windows.h"

#include <algorithm>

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

}  // namespace league
