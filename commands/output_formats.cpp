// SPDX-License-Identifier: MIT
#include "commands/output_formats.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "data/utf8.h"

namespace league {

namespace rows {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// Each byte's two hex digits.
constexpr std::array<char, 512> hex_pairs = [] {
    std::array<char, 512> pairs{};
    for (std::size_t b = 0; b < 256; ++b) {
        pairs[2 * b] = hex_digits[b >> 4];
        pairs[2 * b + 1] = hex_digits[b & 15];
    }
    return pairs;
}();

char* put_hex_byte(char* to, unsigned char b) {
    std::memcpy(to, hex_pairs.data() + 2 * static_cast<std::size_t>(b), 2);
    return to + 2;
}

}  // namespace

char* put_hex(char* to, std::string_view bytes) {
    // Two bytes a step, into four bytes that the row's room has.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        std::memcpy(to + 2 * at, hex_pairs.data() + 2 * std::size_t{b[at]}, 2);
        std::memcpy(to + 2 * at + 2, hex_pairs.data() + 2 * std::size_t{b[at + 1]}, 2);
    }
    return to + 2 * bytes.size();
}

char* tsv_escaped(char* to, std::string_view text) {
    for (char c : text) {
        const char* escape = c == '\t'   ? "\\t"
                             : c == '\n' ? "\\n"
                             : c == '\r' ? "\\r"
                             : c == '\\' ? "\\\\"
                                         : nullptr;
        if (escape == nullptr) {
            *to++ = c;
        } else {
            std::memcpy(to, escape, 2);
            to += 2;
        }
    }
    return to;
}

char* csv_quoted(char* to, std::string_view text) {
    *to++ = '"';
    for (char c : text) {
        if (c == '"') *to++ = '"';
        *to++ = c;
    }
    *to++ = '"';
    return to;
}

// JSON's string: valid UTF-8 as it is (C0 and C1 controls escaped), U+FFFD
// for each byte that is not.
char* json_string(char* to, std::string_view text) {
    *to++ = '"';
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            if (b == '"' || b == '\\') {
                *to++ = '\\';
                *to++ = static_cast<char>(b);
            } else if (b < 0x20 || b == 0x7f) {
                to = put_literal(to, "\\u00");
                to = put_hex_byte(to, b);
            } else {
                *to++ = static_cast<char>(b);
            }
            ++pos;
            continue;
        }
        utf8_sequence seq = decode_utf8(text.substr(pos));
        if (seq.length == 0) {
            to = put_literal(to, "\xEF\xBF\xBD");
            ++pos;
        } else if (seq.character >= 0x80 && seq.character <= 0x9F) {
            // A C1 control raw in the output would reach a terminal it is
            // shown on; escaped, it reads back the same.
            to = put_literal(to, "\\u00");
            to = put_hex_byte(to, static_cast<unsigned char>(seq.character));
            pos += seq.length;
        } else {
            std::memcpy(to, text.data() + pos, seq.length);
            to += seq.length;
            pos += seq.length;
        }
    }
    *to++ = '"';
    return to;
}

}  // namespace rows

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

bool plain_in(format_kind kind, std::string_view bytes) {
    switch (kind) {
        case format_kind::text: return true;
        case format_kind::tsv: return none_of(bytes, "\t\n\r\\");
        case format_kind::csv: return none_of(bytes, ",\"\n\r");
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
