// SPDX-License-Identifier: MIT
// How a stored text looks on the terminal's screen: which bytes show as they
// are, which in caret notation (C0, DEL) or as <XX> (every other byte that is
// no printable character of the terminal's charset, and the bytes of the few
// characters that reorder or hide text), and how many columns each takes;
// and, for typed text, where characters begin and which may be stored.
// Characters are found by the one UTF-8 decoder (data/utf8.h); whether one is
// printable and how wide it is come from terminal/char_width.h (on Linux the
// C library's LC_CTYPE); the only list of our own is that of the hiding
// characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "data/code_page.h"
#include "terminal/locale.h"

namespace league {

// The front of a text as the screen shows it.
struct screen_unit {
    std::size_t size = 0;  // bytes of the text it stands for
    bool as_is = false;    // the text's own bytes go out
    char shown[4] = {};    // otherwise these
    std::size_t shown_size = 0;
    std::size_t columns = 0;  // on the screen
    bool combining = false;   // a printable character of no width: it sits on the one before
};

// The rules for one terminal. A stored text is taken byte for byte as text
// of the terminal's charset, unless the file is kept in a code page: then
// next_unit decodes its upper half, so that a stored character shows as the
// terminal's (shown[] has room for it in UTF-8). The rules for typed text
// below stay in the terminal's charset.
class screen_text {
public:
    explicit screen_text(charset terminal = charset::single_byte) : charset_(terminal) {}
    charset terminal_charset() const { return charset_; }
    // Only at a UTF-8 terminal.
    void use_code_page(code_page page) {
        if (charset_ == charset::utf8) page_ = page;
    }

    // The first unit of a non-empty text. An echo keeps the moves of
    // backspace, carriage return and line feed: they show as themselves and
    // take no column of their own. from_file: the text is a
    // stored one, in the file's code page if it has one.
    screen_unit next_unit(std::string_view text, bool echo = false, bool from_file = true) const;

    // The columns a stored text takes on the screen, and those of its echo.
    std::size_t columns(std::string_view text) const;
    std::size_t echo_columns(std::string_view text) const { return counted_columns(text, true); }

    // Where the last character of a non-empty text begins, the combining
    // marks behind it counted with it: what one Backspace takes back.
    std::size_t last_character_start(std::string_view text) const;
    // True when a typed character's bytes may be stored: in UTF-8 a whole
    // character that is neither a C1 control nor a noncharacter, nor one
    // that reorders or hides text (bidi controls and marks, zero-width
    // spaces, tags; the joiners and variation selectors are stored).
    bool storable(std::string_view bytes) const;
    // How many bytes kept up to a limit hold whole characters only, told the
    // (up to 3) bytes that came after them: kept without a character that
    // the limit cut.
    std::size_t uncut_size(std::string_view kept, std::string_view next) const;

private:
    std::size_t counted_columns(std::string_view text, bool echo) const;
    charset charset_;
    code_page page_ = code_page::bytes;
};

}  // namespace league
