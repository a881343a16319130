// SPDX-License-Identifier: MIT
// What the dialogue and the command line agree on about an entry's text:
// which bytes a field can store, and what a search matches.
#pragma once

#include <string_view>

namespace league {

// Carriage return and line feed end a field, backspace erases, and NUL ends
// the text in its slot: none of them can be part of a text.
constexpr bool field_can_store(unsigned char byte) {
    return byte != '\r' && byte != '\n' && byte != '\b' && byte != '\0';
}

// Any unbroken run of the entry's text, wherever it starts; an empty piece
// finds nothing.
constexpr bool text_holds(std::string_view text, std::string_view piece) {
    return !piece.empty() && text.find(piece) != std::string_view::npos;
}

}  // namespace league
