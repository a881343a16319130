// SPDX-License-Identifier: MIT
#include "commands/output_formats.h"

#include <algorithm>
#include <charconv>

#include "data/code_page.h"
#include "data/utf8.h"

namespace league {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

std::string number_text(int value) {
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    return {digits, result.ptr};
}

void no_end(output&, bool) {}

void text_row(output& out, const entry_row& e) {
    const std::string number = number_text(e.number);
    out.put(std::string(e.number_width - number.size(), ' ') + number + " ");
    out.put_text(e.text);
    out.put("\n");
}

void tsv_row(output& out, const entry_row& e) {
    std::string escaped;
    for (char c : e.text) {
        switch (c) {
            case '\t': escaped += "\\t"; break;
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            case '\\': escaped += "\\\\"; break;
            default: escaped += c; break;
        }
    }
    out.put(number_text(e.number) + "\t");
    out.put_text(escaped);
    out.put("\n");
}

void csv_row(output& out, const entry_row& e) {
    out.put(number_text(e.number) + ",");
    if (e.text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.put_text(e.text);
    } else {
        std::string escaped = "\"";
        for (char c : e.text) {
            if (c == '"') escaped += '"';
            escaped += c;
        }
        escaped += '"';
        out.put_text(escaped);
    }
    out.put("\n");
}

void put_hex(std::string& to, unsigned b) {
    to += hex_digits[b >> 4];
    to += hex_digits[b & 15];
}

// JSON's string: valid UTF-8 as it is (C0 and C1 controls escaped), U+FFFD
// for each byte that is not.
std::string json_string(std::string_view text) {
    std::string s = "\"";
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            if (b == '"' || b == '\\') {
                s += '\\';
                s += static_cast<char>(b);
            } else if (b < 0x20 || b == 0x7f) {
                s += "\\u00";
                put_hex(s, b);
            } else {
                s += static_cast<char>(b);
            }
            ++pos;
            continue;
        }
        utf8_sequence seq = decode_utf8(text.substr(pos));
        if (seq.length == 0) {
            s += "\xEF\xBF\xBD";
            ++pos;
        } else if (seq.character >= 0x80 && seq.character <= 0x9F) {
            // A C1 control raw in the output would reach a terminal it is
            // shown on; escaped, it reads back the same.
            s += "\\u00";
            put_hex(s, static_cast<unsigned>(seq.character));
            pos += seq.length;
        } else {
            s.append(text.substr(pos, seq.length));
            pos += seq.length;
        }
    }
    s += '"';
    return s;
}

void json_row(output& out, const entry_row& e) {
    std::string row = std::string(e.first ? "\n" : ",\n") +
                      "  {\"number\": " + number_text(e.number) + ", \"text\": ";
    row += json_string(e.text);
    row += ", \"hex\": \"";
    for (char c : e.stored) put_hex(row, static_cast<unsigned char>(c));
    row += "\"}";
    out.put(row);
}

void json_end(output& out, bool none_printed) {
    out.put(none_printed ? "]\n" : "\n]\n");
}

constexpr output_format formats[] = {
    {"text", false, "", text_row, no_end},
    {"tsv", false, "number\ttext\n", tsv_row, no_end},
    {"csv", false, "number,text\n", csv_row, no_end},
    {"json", true, "[", json_row, json_end},
};

}  // namespace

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
