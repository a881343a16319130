// SPDX-License-Identifier: MIT
// The rows of the listing formats, inline, so that a listing through a pipe
// makes each row in place: the entry numbers counted in decimal, the tests
// of a text a word at a time, and each format's row.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "commands/slot_scan.h"
#include "data/little_endian.h"

// A listing's row is made inside its loop, whatever the compiler would
// choose.
#if defined(__GNUC__) || defined(__clang__)
#define LEAGUE_ROW_INLINE [[gnu::always_inline]] inline
#else
#define LEAGUE_ROW_INLINE inline
#endif

namespace league {

enum class format_kind { text, tsv, csv, json };

// Entry numbers counted up in decimal in place, blanks in front, so that a
// listing divides nothing per entry.
class row_number {
public:
    void next() {
        char* d = text_ + half - 1;
        while (*d == '9') *d-- = '0';
        if (*d == ' ') {
            *d = '1';
            ++digits_;
        } else {
            ++*d;
        }
    }
    // The digits, after blanks up to width (no less than size()): eight
    // bytes may be read from the start.
    const char* padded(std::size_t width) const { return text_ + half - width; }
    std::size_t size() const { return digits_; }
    const char* digits() const { return text_ + half - digits_; }
    static constexpr std::size_t half = 8;  // more digits than any 16-bit count has

private:
    char text_[2 * half] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
    std::size_t digits_ = 0;
};

// One entry as a format prints it.
struct entry_row {
    const row_number& number;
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

// Eight bytes at a time: a word's bytes below n, or equal to c, have their
// high bit set. A borrow can set a false one only above a true one, so
// whether any is set is exact.
inline constexpr std::uint64_t ones = 0x0101010101010101U;
inline constexpr std::uint64_t highs = ones << 7;

constexpr std::uint64_t below(std::uint64_t w, unsigned n) {
    return (w - ones * n) & ~w & highs;
}
constexpr std::uint64_t equal(std::uint64_t w, unsigned char c) {
    return below(w ^ (ones * c), 1);
}

// True when hit marks a byte of text; reads up to 7 bytes past its end.
template <typename Hit>
LEAGUE_ROW_INLINE bool any_byte(std::string_view text, Hit hit) {
    for (std::size_t at = 0; at < text.size(); at += 8) {
        std::uint64_t h = hit(load_little_endian<std::uint64_t>(text.data() + at));
        const std::size_t left = text.size() - at;
        if (left < 8) h &= (std::uint64_t{1} << (left * 8)) - 1;
        if (h != 0) return true;
    }
    return false;
}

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

inline char* put_number(char* to, const row_number& number) {
    std::memcpy(to, number.digits(), row_number::half);
    return to + number.size();
}

// Exact, where below and equal are exact only in whether any is set: on
// the low seven bits of each byte, so that no carry crosses a byte, a sum
// whose high bit is clear where the byte is below n, or equal to c (each
// below 0x80); and, for all_of, the high bit of the bytes where every sum
// of them has it clear, its own high bit clear.
inline constexpr std::uint64_t low7 = ~highs;
constexpr std::uint64_t below_sum(std::uint64_t x, unsigned n) {
    return x + ones * (0x80 - n);
}
constexpr std::uint64_t equal_sum(std::uint64_t x, unsigned char c) {
    return (x ^ (ones * c)) + low7;
}
constexpr std::uint64_t none_set(std::uint64_t w, std::uint64_t sums) {
    return ~(sums | w) & highs;
}

// The bytes that each format writes otherwise than as they are: in csv only
// the quote (the field is quoted once any of csv_special is there).
constexpr std::uint64_t tsv_special(std::uint64_t w) {
    const std::uint64_t x = w & low7;
    return none_set(
        w, equal_sum(x, '\t') & equal_sum(x, '\n') & equal_sum(x, '\r') & equal_sum(x, '\\'));
}
constexpr std::uint64_t csv_special(std::uint64_t w) {
    const std::uint64_t x = w & low7;
    return none_set(
        w, equal_sum(x, ',') & equal_sum(x, '"') & equal_sum(x, '\r') & equal_sum(x, '\n'));
}
constexpr std::uint64_t csv_doubled(std::uint64_t w) {
    return none_set(w, equal_sum(w & low7, '"'));
}
// Beyond ASCII too: each byte of it is looked at as UTF-8.
constexpr std::uint64_t json_special(std::uint64_t w) {
    const std::uint64_t x = w & low7;
    return (w |
            ~(below_sum(x, 0x20) & equal_sum(x, '"') & equal_sum(x, '\\') & equal_sum(x, 0x7f))) &
           highs;
}

// A text at to with the bytes that special marks written by put (which
// takes the text and where the byte is, writes its escape and returns how
// many bytes it took); the runs between them are copied a word at a time.
// Reads and writes up to 7 bytes past the ends.
template <typename Special, typename Put>
LEAGUE_ROW_INLINE char* escaped(char* to, std::string_view text, Special special, Put put) {
    const char* const s = text.data();
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
        std::memcpy(to, s + at, 8);
        const std::size_t left = size - at;
        std::uint64_t hits = special(load_little_endian<std::uint64_t>(s + at));
        if (left < 8) hits &= (std::uint64_t{1} << (left * 8)) - 1;
        if (hits == 0) {
            const std::size_t n = left < 8 ? left : 8;
            to += n;
            at += n;
            continue;
        }
        const auto run = static_cast<std::size_t>(std::countr_zero(hits)) / 8;
        to += run;
        at += run;
        at += put(to, text, at);
    }
    return to;
}

// What the slow rows write: a text with its escapes.
char* tsv_escaped(char* to, std::string_view text);
char* csv_quoted(char* to, std::string_view text);
char* json_string(char* to, std::string_view text);
char* put_hex(char* to, std::string_view bytes);

inline bool tsv_needs_escape(std::string_view text) {
    return any_byte(text, tsv_special);
}

inline bool csv_needs_quotes(std::string_view text) {
    return any_byte(text, csv_special);
}

// A csv field, quoted when it must be; a text of a slot, up to 32 bytes,
// found and copied at once, its quotes doubled from the last one back.
LEAGUE_ROW_INLINE char* csv_field(char* to, std::string_view text) {
    const std::size_t size = text.size();
    if (size > static_cast<std::size_t>(widest_scanned_slot)) {
        return csv_needs_quotes(text) ? csv_quoted(to, text) : put_bytes(to, text);
    }
    const four_byte_finder specials(',', '"', '\r', '\n');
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
            std::memcpy(to, e.number.padded(e.number_width), row_number::half);
            to += e.number_width;
            *to++ = ' ';
        } else {
            to = put_number(to, e.number);
            *to++ = kind == format_kind::tsv ? '\t' : ',';
        }
        t.from = static_cast<std::size_t>(to - start);
        if constexpr (kind == format_kind::tsv) {
            to = e.plain || !tsv_needs_escape(e.text) ? put_bytes(to, e.text)
                                                      : tsv_escaped(to, e.text);
        } else if constexpr (kind == format_kind::csv) {
            to = e.plain ? put_bytes(to, e.text) : csv_field(to, e.text);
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
