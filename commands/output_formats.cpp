// SPDX-License-Identifier: MIT
#include "commands/output_formats.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "data/utf8.h"

namespace league {

namespace {

const char* no_end(bool) {
    return "";
}

const char* json_end(bool none_printed) {
    return none_printed ? "]\n" : "\n]\n";
}

constexpr output_format formats[] = {
    {"text", format_kind::text, false, "", no_end},
    {"tsv", format_kind::tsv, false, "number\ttext\n", no_end},
    {"csv", format_kind::csv, false, "number,text\n", no_end},
    {"json", format_kind::json, true, "[", json_end},
};

// None of the bytes in bytes, each found by the C library's memchr, which
// takes many bytes a step.
bool none_of(std::string_view bytes, std::string_view specials) {
    return std::none_of(specials.begin(), specials.end(), [bytes](char c) {
        return std::memchr(bytes.data(), c, bytes.size()) != nullptr;
    });
}

}  // namespace

char* format_row(format_kind kind, char* to, const entry_row& e, row_text& t) {
    switch (kind) {
        case format_kind::text: return rows::row<format_kind::text>(to, e, t);
        case format_kind::tsv: return rows::row<format_kind::tsv>(to, e, t);
        case format_kind::csv: return rows::row<format_kind::csv>(to, e, t);
        case format_kind::json: break;
    }
    return rows::row<format_kind::json>(to, e, t);
}

bool plain_in(format_kind kind, std::string_view bytes, char delimiter) {
    switch (kind) {
        case format_kind::text: return true;
        case format_kind::tsv: return none_of(bytes, "\t\n\r\\");
        case format_kind::csv: {
            const char specials[] = {delimiter, '"', '\n', '\r', '\0'};
            return none_of(bytes, specials);
        }
        case format_kind::json: break;
    }
    // Ranges of bytes, which no memchr finds: a loop without an early end,
    // which the compiler makes take many bytes a step. A NUL ends a text.
    unsigned char special = 0;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        special |= static_cast<unsigned char>((static_cast<unsigned char>(b - 1) < 0x1F) |
                                              (b == '"') | (b == '\\') | (b >= 0x7F));
    }
    return special == 0;
}

const output_format& default_format() {
    return formats[0];
}

const output_format* format_by_name(std::string_view name) {
    const auto* f = std::find_if(std::begin(formats), std::end(formats),
                                 [name](const output_format& o) { return name == o.name; });
    return f != std::end(formats) ? f : nullptr;
}

std::string format_names() {
    std::string names;
    constexpr std::size_t n = std::size(formats);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) names += i + 1 == n ? " or " : ", ";
        names += formats[i].name;
    }
    return names;
}

}  // namespace league
