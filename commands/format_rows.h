// SPDX-License-Identifier: MIT
// The rows of the listing formats, inline, so that a listing through a pipe
// makes each row in place; the escapes, which few texts need, are in
// format_rows.cpp.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "commands/slot_scan.h"
#include "data/entry_number.h"

namespace league {

enum class format_kind { text, tsv, csv, json };

// One entry as a format prints it.
struct entry_row {
    const entry_number& number;
    // Of the highest number printed, for a column that lines up: at least
    // number's own.
    std::size_t number_width;
    // The text as it goes out (UTF-8 when the file has a code page), and
    // as the file stores it. At least text_slack bytes can be read past
    // the end of each.
    std::string_view text;
    std::string_view stored;
    bool first;
    // No text needs an escape in the format: plain_in said so.
    bool plain = false;
    // What separates csv's fields.
    char delimiter = ',';
};

// What can be read past a row's texts, for a word at a time.
inline constexpr std::size_t text_slack = 32;

// The part of a row that is the entry's text, for a terminal, which shows
// it so that it cannot drive it; empty when the format escapes it all.
struct row_text {
    std::size_t from = 0;
    std::size_t to = 0;
};

namespace rows {

// Eight bytes at a time, each on its own.
inline constexpr std::uint64_t ones = 0x0101010101010101U;
inline constexpr std::uint64_t highs = ones << 7;
inline constexpr std::uint64_t low7 = ~highs;

// A text's bytes at to, in a copy of a fixed size where it is short; its
// end.
LEAGUE_ROW_INLINE char* put_bytes(char* to, std::string_view s) {
    if (s.size() <= text_slack) {
        std::memcpy(to, s.data(), text_slack);
    } else {
        std::memcpy(to, s.data(), s.size());
    }
    return to + s.size();
}

template <std::size_t n>
char* put_literal(char* to, const char (&s)[n]) {
    std::memcpy(to, s, n - 1);
    return to + n - 1;
}

inline char* put_number(char* to, const entry_number& number) {
    std::memcpy(to, number.digits(), entry_number::half);
    return to + number.size();
}

// The rows' texts with their escapes, apart from the loops: only a text
// that needs one takes the call.
char* tsv_field(char* to, std::string_view text);
char* csv_quoted(char* to, std::string_view text, char delimiter = ',');
char* json_string(char* to, std::string_view text);
char* put_hex(char* to, std::string_view bytes);

// A csv field, quoted when it must be; a text of a slot, up to 32 bytes,
// found and copied at once, its quotes doubled from the last one back.
LEAGUE_ROW_INLINE char* csv_field(char* to, std::string_view text, char delimiter) {
    const std::size_t size = text.size();
    if (size > static_cast<std::size_t>(widest_scanned_slot)) {
        return csv_quoted(to, text, delimiter);
    }
    const four_byte_finder specials(delimiter, '"', '\r', '\n');
    const std::uint32_t in = size == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << size) - 1;
    const std::uint32_t hits = specials.in32(text.data()) & in;
    if (hits == 0) {
        std::memcpy(to, text.data(), text_slack);
        return to + size;
    }
    std::memcpy(to + 1, text.data(), text_slack);
    *to = '"';
    char* end = to + 1 + size;
    std::uint32_t quotes = 0;
    for (std::uint32_t h = hits; h != 0; h &= h - 1) {
        const auto i = static_cast<std::size_t>(std::countr_zero(h));
        if (text[i] == '"') quotes |= std::uint32_t{1} << i;
    }
    if (quotes != 0) {
        // Each run up to a quote and the quote, then the quote again: fixed
        // copies, each past the last one's end.
        char* out = to + 1;
        std::size_t from = 0;
        for (; quotes != 0; quotes &= quotes - 1) {
            const auto i = static_cast<std::size_t>(std::countr_zero(quotes));
            std::memcpy(out, text.data() + from, text_slack);
            out += i - from + 1;
            *out++ = '"';
            from = i + 1;
        }
        std::memcpy(out, text.data() + from, text_slack);
        end = out + (size - from);
    }
    *end = '"';
    return end + 1;
}

// The row of entry e at to; t tells where its text is in it.
template <format_kind kind>
LEAGUE_ROW_INLINE char* row(char* to, const entry_row& e, row_text& t) {
    char* const start = to;
    if constexpr (kind == format_kind::json) {
        t = {};
        to = e.first ? put_literal(to, "\n  {\"number\": ") : put_literal(to, ",\n  {\"number\": ");
        to = put_number(to, e.number);
        to = put_literal(to, ", \"text\": ");
        if (e.plain) {
            *to++ = '"';
            to = put_bytes(to, e.text);
            *to++ = '"';
        } else {
            to = json_string(to, e.text);
        }
        to = put_literal(to, ", \"hex\": \"");
        to = put_hex(to, e.stored);
        return put_literal(to, "\"}");
    } else {
        if constexpr (kind == format_kind::text) {
            std::memcpy(to, e.number.padded(e.number_width), entry_number::half);
            to += e.number_width;
            *to++ = ' ';
        } else {
            to = put_number(to, e.number);
            *to++ = kind == format_kind::tsv ? '\t' : e.delimiter;
        }
        t.from = static_cast<std::size_t>(to - start);
        if constexpr (kind == format_kind::tsv) {
            to = e.plain ? put_bytes(to, e.text) : tsv_field(to, e.text);
        } else if constexpr (kind == format_kind::csv) {
            to = e.plain ? put_bytes(to, e.text) : csv_field(to, e.text, e.delimiter);
        } else {
            to = put_bytes(to, e.text);
        }
        t.to = static_cast<std::size_t>(to - start);
        *to++ = '\n';
        return to;
    }
}

}  // namespace rows

}  // namespace league
