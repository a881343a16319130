// SPDX-License-Identifier: MIT
// The settings in which abbrtool and nametool differ: one record of plain
// data, fixed when each program is built.
#pragma once

#include <cstddef>
#include <string_view>

namespace league {

// List's printf-style text for an entry ("%s", "%-20s"): read once, when the
// profile is made, for the text before and after the field, its width and
// the side it is filled on.
struct list_format_parts {
    // Implicit: a profile gives it as the format's text.
    // cppcheck-suppress noExplicitConstructor
    constexpr list_format_parts(const char* format)  // NOLINT(google-explicit-constructor)
        : text(format) {
        const std::string_view f(format);
        std::size_t at = f.find('%');
        if (at == std::string_view::npos) {
            before = f;
            return;
        }
        before = f.substr(0, at);
        ++at;
        if (at < f.size() && f[at] == '-') {
            left = true;
            ++at;
        }
        while (at < f.size() && f[at] >= '0' && f[at] <= '9') {
            width = width * 10 + static_cast<std::size_t>(f[at] - '0');
            ++at;
        }
        if (at < f.size()) ++at;  // the conversion letter
        after = f.substr(at);
    }
    const char* text;
    std::string_view before;
    std::string_view after;
    std::size_t width = 0;
    bool left = false;  // filled on the right, the text on the left
};

// What the user is told when the data file cannot be created, and whether
// the program then waits for a key before it ends.
struct failure_notice {
    const char* text;
    bool awaits_key;
};

struct profile {
    // As the user types it; the first word of every line on standard error.
    const char* program_name;
    const char* data_file;
    // True when the user named data_file (-f): a command shown to be typed
    // again must name it too.
    bool file_named = false;
    int slot_width;
    int per_line;
    list_format_parts list_format;
    const char* menu_text;
    const char* edit_prompt;
    failure_notice create_failure;
};

}  // namespace league
