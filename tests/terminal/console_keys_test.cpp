// SPDX-License-Identifier: MIT
// Windows' key records, spelled as a terminal's bytes and read by the key
// decoder, give the keys a Linux terminal gives: Esc, Backspace and Enter by
// their virtual keys, characters as one key each, Alt as Alt, AltGr's
// characters as characters, and nothing for cursor and function keys or for
// a key let go. Records that one read finds together are typing when a
// person could have typed them, and a paste, marked as a terminal marks it,
// when not.
#include <gtest/gtest.h>

#include <cstddef>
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

INPUT_RECORD record(const KEY_EVENT_RECORD& k) {
    INPUT_RECORD r = {};
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent = k;
    return r;
}

std::vector<KEY_EVENT_RECORD> typed(std::wstring_view text) {
    std::vector<KEY_EVENT_RECORD> records;
    for (wchar_t c : text) {
        records.push_back(c == L'\r' ? key(VK_RETURN, c) : key(0, c));
        records.push_back(key(0, c, 0, false));
    }
    return records;
}

struct batch_case {
    const char* name;
    std::vector<KEY_EVENT_RECORD> records;  // found by one read
    std::vector<int> keys;
    std::size_t room = 4096;
};

class key_batch_test : public ::testing::TestWithParam<batch_case> {};

TEST_P(key_batch_test, tells_a_paste_from_typing) {
    const batch_case& c = GetParam();
    std::vector<char> out(c.room);
    key_batch batch(out.data(), out.size());
    for (const KEY_EVENT_RECORD& k : c.records) batch.add(record(k));
    INPUT_RECORD mouse = {};
    mouse.EventType = MOUSE_EVENT;
    batch.add(mouse);
    const std::size_t n = batch.finish();
    ASSERT_LE(n, out.size());
    key_decoder decoder(-1, true, true);
    std::vector<int> keys;
    for (std::size_t i = 0; i < n; ++i) {
        for (;;) {
            decoded d = decoder.feed(static_cast<unsigned char>(out[i]));
            if (d.key != no_key) keys.push_back(d.key);
            if (d.byte_used) break;
        }
    }
    EXPECT_FALSE(decoder.in_sequence());
    EXPECT_EQ(keys, c.keys);
}

constexpr int start = key_paste_start;
constexpr int end = key_paste_end;

INSTANTIATE_TEST_SUITE_P(
    batches, key_batch_test,
    ::testing::Values(
        batch_case{"one_key", typed(L"a"), {'a'}},
        batch_case{"one_enter", typed(L"\r"), {key_enter}},
        // Two keys that one read finds: a paste, so that a pasted "la" or
        // "lx" never lists and adds or exits.
        batch_case{"two_characters", typed(L"la"), {start, 'l', 'a', end}},
        batch_case{"a_key_and_enter", typed(L"Q\r"), {start, 'Q', key_enter, end}},
        batch_case{"enter_twice", typed(L"\r\r"), {start, key_enter, key_enter, end}},
        // A key held down until it repeats is two keys at once too.
        batch_case{"a_key_held_down",
                   {[] {
                       KEY_EVENT_RECORD k = key('L', L'l');
                       k.wRepeatCount = 2;
                       return k;
                   }()},
                   {start, 'l', 'l', end}},
        // Keys that are no text never make a paste.
        batch_case{"backspaces_and_arrows",
                   {key(VK_BACK, 8), key(VK_BACK, 8), key(VK_UP, 0), key('A', L'a'),
                    key(VK_DOWN, 0), key(VK_BACK, 8)},
                   {key_backspace, key_backspace, 'a', key_backspace}},
        batch_case{"alt_keys",
                   {key('A', L'a', LEFT_ALT_PRESSED), key('B', L'b', LEFT_ALT_PRESSED),
                    key('C', L'c', LEFT_ALT_PRESSED)},
                   {key_alt, key_alt, key_alt}},
        batch_case{"three_characters", typed(L"PQR"), {start, 'P', 'Q', 'R', end}},
        batch_case{"a_character_after_enter", typed(L"\rl"), {start, key_enter, 'l', end}},
        // Within a paste Backspace is text, and a character beyond the
        // first plane one key.
        batch_case{"paste_holding_backspace_and_a_pair",
                   {key(0, L'a'), key(VK_BACK, 8), key(0, 0xD83D), key(0, 0xDE00), key(0, L'b')},
                   {start, 'a', 0x7f, character(U'\U0001F600'), 'b', end}},
        batch_case{"the_trial_s_paste", typed(L"aPASTEDLONGTEXT\rlaSECOND\rl"),
                   [] {
                       std::vector<int> k{start};
                       for (char c : std::string("aPASTEDLONGTEXT\rlaSECOND\rl")) k.push_back(c);
                       k.push_back(end);
                       return k;
                   }()},
        // A paste larger than the room keeps its first part and both
        // markers.
        batch_case{
            "paste_beyond_the_room", typed(L"ABCDEFGH"), {start, 'A', 'B', 'C', end}, 12 + 3}),
    [](const auto& named) { return std::string(named.param.name); });

// Where the console sends a terminal's own bytes (Windows Terminal with
// virtual-terminal input), each record's character is passed on as it is,
// and the key decoder reads them as a Linux terminal's: a paste is what its
// marks enclose, however many keys it has. Text of two characters that one
// read finds unmarked is a paste too, for a console that marks none.
struct sent_case {
    const char* name;
    std::wstring sent;
    std::vector<int> keys;
};

class terminal_sent_test : public ::testing::TestWithParam<sent_case> {};

TEST_P(terminal_sent_test, reads_as_the_same_bytes_from_a_terminal) {
    const sent_case& c = GetParam();
    std::vector<KEY_EVENT_RECORD> records;
    // As the console builds them: no virtual key, each let go after.
    for (wchar_t unit : c.sent) {
        records.push_back(key(0, unit));
        records.push_back(key(0, unit, 0, false));
    }
    std::string bytes;
    wchar_t high = 0;
    for (const KEY_EVENT_RECORD& r : records) {
        char out[key_record_room];
        bytes.append(out, terminal_sent_bytes_of(r, high, out));
    }
    // As one read finds them.
    const std::size_t found = bytes.size();
    bytes.resize(found + 12);
    bytes.resize(mark_unmarked_paste(bytes.data(), found, bytes.size()));
    key_decoder decoder(-1, true, true);
    std::vector<int> keys;
    for (const char b : bytes) {
        for (;;) {
            decoded d = decoder.feed(static_cast<unsigned char>(b));
            if (d.key != no_key) keys.push_back(d.key);
            if (d.byte_used) break;
        }
    }
    if (decoder.in_sequence()) {
        const int k = decoder.expire();
        if (k != no_key) keys.push_back(k);
    }
    EXPECT_EQ(keys, c.keys);
}

INSTANTIATE_TEST_SUITE_P(
    sent, terminal_sent_test,
    ::testing::Values(sent_case{"one_key", L"l", {'l'}},
                      sent_case{"a_marked_paste_of_two_keys",
                                L"\x1b[200~la\x1b[201~",
                                {key_paste_start, 'l', 'a', key_paste_end}},
                      sent_case{"a_key_then_a_marked_paste",
                                L"q\x1b[200~la\x1b[201~",
                                {'q', key_paste_start, 'l', 'a', key_paste_end}},
                      sent_case{"two_unmarked_keys_are_a_paste",
                                L"lx",
                                {key_paste_start, 'l', 'x', key_paste_end}},
                      sent_case{"an_unmarked_character_after_enter_is_a_paste",
                                L"\rl",
                                {key_paste_start, key_enter, 'l', key_paste_end}},
                      sent_case{"backspace_and_enter", L"\x7f\r", {key_backspace, key_enter}},
                      sent_case{"an_arrow_is_no_text", L"\x1b[Aq", {'q'}},
                      sent_case{"arrows_are_no_text", L"\x1b[A\x1b[B\x1b[15~", {}},
                      sent_case{"alt_and_a_key", L"\x1bx", {key_alt}},
                      sent_case{"alt_and_a_key_then_a_key", L"\x1bxq", {key_alt, 'q'}},
                      sent_case{"escape_alone", L"\x1b", {key_esc}},
                      sent_case{"a_character_beyond_the_first_plane",
                                L"\xD83D\xDE00",
                                {character(U'\U0001F600')}},
                      sent_case{"e_acute", L"\u00e9", {character(U'\u00e9')}},
                      sent_case{"e_acute_and_a_key_are_a_paste",
                                L"\u00e9a",
                                {key_paste_start, character(U'\u00e9'), 'a', key_paste_end}}),
    [](const auto& named) { return std::string(named.param.name); });

}  // namespace
}  // namespace league
