// SPDX-License-Identifier: MIT
// Windows' key records, spelled as a terminal's bytes and read by the key
// decoder, give the keys a Linux terminal gives: Esc, Backspace and Enter by
// their virtual keys, characters as one key each, Alt as Alt, AltGr's
// characters as characters, and nothing for cursor and function keys or for
// a key let go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/console.h"
#include "terminal/console_keys_windows.h"
#include "terminal/key_decoder.h"

namespace league {
namespace {

KEY_EVENT_RECORD key(WORD virtual_key, wchar_t unit, DWORD state = 0, bool down = true) {
    KEY_EVENT_RECORD k = {};
    k.bKeyDown = down ? TRUE : FALSE;
    k.wRepeatCount = 1;
    k.wVirtualKeyCode = virtual_key;
    k.uChar.UnicodeChar = unit;
    k.dwControlKeyState = state;
    return k;
}

constexpr int character(char32_t c) {
    return character_key_base + static_cast<int>(c);
}

struct records_case {
    const char* name;
    std::vector<KEY_EVENT_RECORD> records;
    std::vector<int> keys;
};

class console_keys_test : public ::testing::TestWithParam<records_case> {};

TEST_P(console_keys_test, reads_as_a_terminal_reads) {
    // As the console builds it at a Windows console: UTF-8, Alt known.
    key_decoder decoder(-1, true, true);
    std::vector<int> keys;
    wchar_t high = 0;
    for (const KEY_EVENT_RECORD& r : GetParam().records) {
        char bytes[key_record_room];
        const std::size_t n = terminal_bytes_of(r, high, bytes);
        for (std::size_t i = 0; i < n; ++i) {
            for (;;) {
                decoded d = decoder.feed(static_cast<unsigned char>(bytes[i]));
                if (d.key != no_key) keys.push_back(d.key);
                if (d.byte_used) break;
            }
        }
        // Each record is a key of its own, as one typed after a pause.
        if (decoder.in_sequence()) {
            const int k = decoder.expire();
            if (k != no_key) keys.push_back(k);
        }
    }
    EXPECT_EQ(keys, GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    records, console_keys_test,
    ::testing::Values(
        records_case{"letter", {key('A', L'a')}, {'a'}},
        records_case{"escape", {key(VK_ESCAPE, 0x1b)}, {key_esc}},
        records_case{"backspace", {key(VK_BACK, 0x08)}, {key_backspace}},
        records_case{"enter", {key(VK_RETURN, L'\r')}, {key_enter}},
        records_case{"arrows_and_f1", {key(VK_UP, 0), key(VK_LEFT, 0), key(VK_F1, 0)}, {}},
        records_case{"shift_alone_then_capital",
                     {key(VK_SHIFT, 0, SHIFT_PRESSED), key('A', L'A', SHIFT_PRESSED)},
                     {'A'}},
        records_case{"key_let_go", {key('A', L'a', 0, false)}, {}},
        records_case{"e_acute", {key('E', L'\u00e9')}, {character(U'\u00e9')}},
        records_case{"alt_and_a", {key('A', L'a', LEFT_ALT_PRESSED)}, {key_alt}},
        records_case{
            "altgr_at_sign", {key('Q', L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED)}, {'@'}},
        records_case{"alt_and_number_pad",
                     {key(VK_NUMPAD2, 0, LEFT_ALT_PRESSED), key(VK_MENU, L'\u00e9', 0, false)},
                     {character(U'\u00e9')}},
        records_case{
            "beyond_the_first_plane", {key(0, 0xD83D), key(0, 0xDE00)}, {character(U'\U0001F600')}},
        records_case{"low_half_alone", {key(0, 0xDE00)}, {}},
        records_case{"ctrl_a_as_its_control_code", {key('A', 0x01, LEFT_CTRL_PRESSED)}, {1}}),
    [](const auto& named) { return std::string(named.param.name); });

}  // namespace
}  // namespace league
