// SPDX-License-Identifier: MIT
// How a stored text looks on the terminal's screen: which bytes show as they
// are, which in caret notation (C0, DEL) or as <XX> (every other byte that is
// no printable character of the terminal's encoding), and how many columns
// each takes; and, for typed text, where characters begin and which may be
// stored. Widths and printability come from the C library's LC_CTYPE
// (mbrtowc, iswprint, wcwidth); no tables of our own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "data/code_page.h"

namespace league {

// What the terminal speaks. In single_byte, bytes 0x80 to 0xFF are no
// characters.
enum class encoding { single_byte, utf8 };

// Takes LC_CTYPE, and nothing else, from the environment; a missing locale
// whose name says UTF-8 becomes C.UTF-8. Returns the encoding it then speaks.
encoding use_terminal_locale();
// The encoding of the C library's LC_CTYPE as it stands.
encoding current_encoding();
// True when a locale's name says UTF-8 ("en_US.UTF-8", "de_DE.utf8").
bool names_utf8(std::string_view locale_name);
// The locale's name that LC_CTYPE takes: LC_ALL, else LC_CTYPE, else LANG,
// the first that is set and not empty; null when none is. Any may be null.
const char* ctype_locale_name(const char* lc_all, const char* lc_ctype, const char* lang);
// Whether that locale's name says UTF-8, read without setting any locale.
bool locale_uses_utf8(const char* lc_all, const char* lc_ctype, const char* lang);

// The front of a text as the screen shows it.
struct screen_unit {
    std::size_t size = 0;  // bytes of the text it stands for
    bool as_is = false;    // the text's own bytes go out
    char shown[4] = {};    // otherwise these
    std::size_t shown_size = 0;
    std::size_t columns = 0;  // on the screen
    bool combining = false;   // a printable character of no width: it sits on the one before
};

// True when every byte is printable ASCII (0x20 to 0x7E), which shows as it
// is, one column each: the common case, checked eight bytes at a time so
// that it costs next to nothing beside the copy.
inline bool plain_ascii(std::string_view text) {
    constexpr std::uint64_t high = 0x8080808080808080U;
    constexpr std::uint64_t ones = 0x0101010101010101U;
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        std::uint64_t w = 0x6161616161616161U;  // 'a' where the text is short
        std::size_t n = left < 8 ? left : 8;
        std::memcpy(&w, p, n);
        // Once no high bit is set no byte carries: + 0x60 sets the high bit
        // from 0x20 up, + 0x01 sets it at 0x7F.
        if (((w | ~(w + 0x60 * ones) | (w + ones)) & high) != 0) return false;
        p += n;
        left -= n;
    }
    return true;
}

// The rules for one terminal. A stored text is taken byte for byte as text
// of the terminal's encoding, unless the file is kept in a code page: then
// next_unit decodes its upper half, so that a stored character shows as the
// terminal's (shown[] has room for it in UTF-8). The rules for typed text
// below stay in the terminal's encoding.
class screen_text {
public:
    explicit screen_text(encoding terminal = encoding::single_byte) : enc_(terminal) {}
    encoding terminal_encoding() const { return enc_; }
    // Only at a UTF-8 terminal.
    void use_code_page(text_encoding page) {
        if (enc_ == encoding::utf8) page_ = page;
    }

    // The first unit of a non-empty text. An echo keeps the moves of
    // backspace, carriage return and line feed, and the bell: they show as
    // themselves and take no column of their own. from_file: the text is a
    // stored one, in the file's code page if it has one.
    screen_unit next_unit(std::string_view text, bool echo = false, bool from_file = true) const;

    // The columns a stored text takes on the screen, and those of its echo.
    std::size_t columns(std::string_view text) const {
        return plain_ascii(text) ? text.size() : counted_columns(text, false);
    }
    std::size_t echo_columns(std::string_view text) const { return counted_columns(text, true); }

    // Where the last character of a non-empty text begins, the combining
    // marks behind it counted with it: what one Backspace takes back.
    std::size_t last_character_start(std::string_view text) const;
    // True when a typed character's bytes may be stored: in UTF-8 a whole
    // character that is neither a C1 control nor a noncharacter.
    bool storable(std::string_view bytes) const;
    // How many of the first bytes of text hold whole characters only, at
    // most limit of them.
    std::size_t whole_characters(std::string_view text, std::size_t limit) const;
    // The same for bytes kept up to a limit, told the (up to 3) bytes that
    // came after them: kept without a character that the limit cut.
    std::size_t uncut_size(std::string_view kept, std::string_view next) const;

private:
    std::size_t counted_columns(std::string_view text, bool echo) const;
    encoding enc_;
    text_encoding page_ = text_encoding::bytes;
};

// A text typed in the terminal's encoding as the screen shows it, for
// output that does not go through the console.
std::string shown_typed_text(const screen_text& screen, std::string_view text);

}  // namespace league
