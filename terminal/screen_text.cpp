// SPDX-License-Identifier: MIT
#include "terminal/screen_text.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <cwctype>

namespace league {

namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";

screen_unit hex_unit(unsigned char b) {
    screen_unit u;
    u.size = 1;
    u.shown[0] = '<';
    u.shown[1] = hex_digits[b >> 4];
    u.shown[2] = hex_digits[b & 15];
    u.shown[3] = '>';
    u.shown_size = 4;
    u.columns = 4;
    return u;
}

// C1 controls and noncharacters are valid UTF-8 but never text.
bool never_text(wchar_t wc) {
    auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>(wc));
    return (c >= 0x80 && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}

// The bytes of the whole UTF-8 character at the front of text, or 0 when
// none is there (invalid, cut off, or a single byte).
std::size_t character_at(std::string_view text, wchar_t& wc) {
    std::mbstate_t state{};
    std::size_t n = std::mbrtowc(&wc, text.data(), text.size(), &state);
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) || n < 2) return 0;
    return n;
}

}  // namespace

encoding current_encoding() {
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? encoding::utf8 : encoding::single_byte;
}

bool names_utf8(std::string_view locale_name) {
    for (std::size_t i = 0; i + 4 <= locale_name.size(); ++i) {
        auto lower = [&](std::size_t k) {
            char c = locale_name[i + k];
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(0) != 'u' || lower(1) != 't' || lower(2) != 'f') continue;
        if (lower(3) == '8') return true;
        if (lower(3) == '-' && i + 5 <= locale_name.size() && locale_name[i + 4] == '8')
            return true;
    }
    return false;
}

const char* ctype_locale_name(const char* lc_all, const char* lc_ctype, const char* lang) {
    const auto set = [](const char* name) { return name != nullptr && *name != '\0'; };
    return set(lc_all) ? lc_all : set(lc_ctype) ? lc_ctype : set(lang) ? lang : nullptr;
}

bool locale_uses_utf8(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* name = ctype_locale_name(lc_all, lc_ctype, lang);
    return name != nullptr && names_utf8(name);
}

encoding use_terminal_locale() {
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        // The name the C library looked for.
        const char* name =
            ctype_locale_name(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
        // Without it too, the C locale stands: one byte a character.
        if (name != nullptr && names_utf8(name)) {
            static_cast<void>(std::setlocale(LC_CTYPE, "C.UTF-8"));
        }
    }
    return current_encoding();
}

screen_unit screen_text::next_unit(std::string_view text, bool echo, bool from_file) const {
    const auto b = static_cast<unsigned char>(text[0]);
    screen_unit u;
    u.size = 1;
    if (b >= 0x20 && b < 0x7F) {
        u.as_is = true;
        u.columns = 1;
        return u;
    }
    if (echo && (b == '\b' || b == '\r' || b == '\n' || b == '\a')) {
        u.as_is = true;
        return u;
    }
    if (b < 0x20 || b == 0x7F) {
        u.shown[0] = '^';
        u.shown[1] = b == 0x7F ? '?' : static_cast<char>(b + 64);
        u.shown_size = 2;
        u.columns = 2;
        return u;
    }
    if (from_file && page_ != text_encoding::bytes) {
        // One byte a character of the code page, shown in UTF-8.
        const char32_t c = code_page_character(page_, b);
        u.shown_size = utf8_bytes(c, u.shown);
        int width = ::wcwidth(static_cast<wchar_t>(c));
        u.columns = width > 0 ? static_cast<std::size_t>(width) : 1;
        return u;
    }
    if (enc_ == encoding::utf8) {
        wchar_t wc = 0;
        std::size_t n = character_at(text, wc);
        if (n != 0 && !never_text(wc) && std::iswprint(static_cast<std::wint_t>(wc)) != 0) {
            int width = ::wcwidth(wc);
            if (width >= 0) {
                u.size = n;
                u.as_is = true;
                u.columns = static_cast<std::size_t>(width);
                u.combining = width == 0;
                return u;
            }
        }
    }
    // One byte at a time: the rest of a character that is not shown comes
    // out byte by byte too, as no continuation byte starts a character.
    return hex_unit(b);
}

std::size_t screen_text::counted_columns(std::string_view text, bool echo) const {
    std::size_t total = 0;
    while (!text.empty()) {
        screen_unit u = next_unit(text, echo);
        total += u.columns;
        text.remove_prefix(u.size);
    }
    return total;
}

std::size_t screen_text::last_character_start(std::string_view text) const {
    if (enc_ != encoding::utf8) return text.empty() ? 0 : text.size() - 1;
    std::size_t start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        screen_unit u = next_unit(text.substr(pos));
        if (!u.combining || pos == 0) start = pos;
        // By characters, not by what the screen shows: one the library does
        // not know shows byte by byte but goes back whole.
        wchar_t wc = 0;
        std::size_t whole = page_ == text_encoding::bytes ? character_at(text.substr(pos), wc) : 0;
        pos += whole > u.size ? whole : u.size;
    }
    return start;
}

bool screen_text::storable(std::string_view bytes) const {
    if (enc_ != encoding::utf8) return bytes.size() == 1;
    if (bytes.size() == 1) return static_cast<unsigned char>(bytes[0]) < 0x80;
    wchar_t wc = 0;
    return character_at(bytes, wc) == bytes.size() && !never_text(wc);
}

std::size_t screen_text::whole_characters(std::string_view text, std::size_t limit) const {
    if (text.size() <= limit) return text.size();
    return uncut_size(text.substr(0, limit), text.substr(limit, 3));
}

std::size_t screen_text::uncut_size(std::string_view kept, std::string_view next) const {
    if (enc_ != encoding::utf8 || next.empty()) return kept.size();
    // A character has at most 4 bytes, so only one that begins in the last 3
    // kept bytes can run on; UTF-8 finds its lead byte from anywhere.
    for (std::size_t back = 1; back <= 3 && back <= kept.size(); ++back) {
        char joined[6];
        std::string_view tail = kept.substr(kept.size() - back);
        std::size_t more = next.size() < 3 ? next.size() : 3;
        std::memcpy(joined, tail.data(), back);
        std::memcpy(joined + back, next.data(), more);
        wchar_t wc = 0;
        if (character_at({joined, back + more}, wc) > back) return kept.size() - back;
    }
    return kept.size();
}

std::string shown_typed_text(const screen_text& screen, std::string_view text) {
    std::string shown;
    while (!text.empty()) {
        screen_unit u = screen.next_unit(text, false, false);
        shown.append(u.as_is ? text.substr(0, u.size) : std::string_view(u.shown, u.shown_size));
        text.remove_prefix(u.size);
    }
    return shown;
}

}  // namespace league
