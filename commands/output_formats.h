// SPDX-License-Identifier: MIT
// The formats list and find print in: text, tsv, csv and json, each with its
// header, its row and its end, and the escaping that keeps a text whole in it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "commands/format_rows.h"

namespace league {

struct output_format {
    const char* name;
    format_kind kind;
    // Escapes every character, so that it needs no locale able to show
    // them, and so gets each text in UTF-8.
    bool escapes_all;
    const char* header;
    // After the rows; none_printed when there were none.
    const char* (*end)(bool none_printed);
};

// The bytes a row of texts up to these sizes may take, beyond which its
// writer may also copy a few.
constexpr std::size_t row_room(std::size_t text_size, std::size_t stored_size) {
    return 96 + 6 * text_size + 2 * stored_size;
}

// The row of a format at to, which has row_room bytes; its end. plain:
// the text is known to need no escape in this format.
char* format_row(format_kind kind, char* to, const entry_row& e, row_text& t);

// True when no text among bytes needs an escape in the format; false may be
// wrong, and then each row finds out for itself.
bool plain_in(format_kind kind, std::string_view bytes, char delimiter = ',');

// The default, text.
const output_format& default_format();
// nullptr when there is no format of that name.
const output_format* format_by_name(std::string_view name);
// "text, tsv, csv or json".
std::string format_names();

}  // namespace league
