// SPDX-License-Identifier: MIT
// The formats list and find print in: text, tsv, csv and json, each with its
// header, its row and its end, and the escaping that keeps a text whole in it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "commands/output.h"

namespace league {

// One entry as a format prints it.
struct entry_row {
    int number;
    // Of the highest number printed, for a column that lines up.
    std::size_t number_width;
    // The text as it goes out (UTF-8 when the file has a code page), and
    // as the file stores it.
    std::string_view text;
    std::string_view stored;
    bool first;
};

struct output_format {
    const char* name;
    // Escapes every character, so that it needs no locale able to show
    // them, and so gets each text in UTF-8.
    bool escapes_all;
    const char* header;
    void (*row)(output& out, const entry_row& entry);
    // After the rows; none_printed when there were none.
    void (*end)(output& out, bool none_printed);
};

// The default, text.
const output_format& default_format();
// nullptr when there is no format of that name.
const output_format* format_by_name(std::string_view name);
// "text, tsv, csv or json".
std::string format_names();

}  // namespace league
