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
    return escaped(to, text, tsv_special, [](char*& out, std::string_view t, std::size_t at) {
        const char c = t[at];
        out[0] = '\\';
        out[1] = c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
        out += 2;
        return std::size_t{1};
    });
}

char* csv_quoted(char* to, std::string_view text) {
    *to++ = '"';
    to = escaped(to, text, csv_doubled, [](char*& out, std::string_view, std::size_t) {
        out[0] = '"';
        out[1] = '"';
        out += 2;
        return std::size_t{1};
    });
    *to++ = '"';
    return to;
}

// JSON's string: valid UTF-8 as it is (C0 and C1 controls escaped), U+FFFD
// for each byte that is not.
char* json_string(char* to, std::string_view text) {
    *to++ = '"';
    to = escaped(to, text, json_special, [](char*& out, std::string_view t, std::size_t at) {
        const auto b = static_cast<unsigned char>(t[at]);
        if (b == '"' || b == '\\') {
            out[0] = '\\';
            out[1] = static_cast<char>(b);
            out += 2;
            return std::size_t{1};
        }
        if (b < 0x80) {
            out = put_literal(out, "\\u00");
            out = put_hex_byte(out, b);
            return std::size_t{1};
        }
        // The common two-byte letters here, the rest through the decoder.
        char32_t character = 0;
        std::size_t length = 0;
        const auto next = at + 1 < t.size() ? static_cast<unsigned char>(t[at + 1]) : 0U;
        if (b >= 0xC2 && b <= 0xDF && (next & 0xC0U) == 0x80) {
            character = (char32_t{b} & 0x1FU) << 6U | (next & 0x3FU);
            length = 2;
        } else {
            const utf8_sequence seq = decode_utf8(t.substr(at));
            character = seq.character;
            length = seq.length;
        }
        if (length == 0) {
            out = put_literal(out, "\xEF\xBF\xBD");
            return std::size_t{1};
        }
        if (character >= 0x80 && character <= 0x9F) {
            // A C1 control raw in the output would reach a terminal it is
            // shown on; escaped, it reads back the same.
            out = put_literal(out, "\\u00");
            out = put_hex_byte(out, static_cast<unsigned char>(character));
        } else {
            std::memcpy(out, t.data() + at, 4);
            out += length;
        }
        return length;
    });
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
