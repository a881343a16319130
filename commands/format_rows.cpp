// SPDX-License-Identifier: MIT
#include "commands/format_rows.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "data/little_endian.h"
#include "data/utf8.h"
#include "terminal/hidden_characters.h"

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

// True when hit marks a byte of text; reads up to 7 bytes past its end.
template <typename Hit>
bool any_byte(std::string_view text, Hit hit) {
    for (std::size_t at = 0; at < text.size(); at += 8) {
        std::uint64_t h = hit(load_little_endian<std::uint64_t>(text.data() + at));
        const std::size_t left = text.size() - at;
        if (left < 8) h &= (std::uint64_t{1} << (left * 8)) - 1;
        if (h != 0) return true;
    }
    return false;
}

// Eight bytes at a time: on the low seven bits of each byte, so that no carry crosses a byte, a sum
// whose high bit is clear where the byte is below n, or equal to c (each
// below 0x80); and, for all_of, the high bit of the bytes where every sum
// of them has it clear, its own high bit clear.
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
constexpr std::uint64_t csv_special(std::uint64_t w, char delimiter) {
    const std::uint64_t x = w & low7;
    return none_set(w, equal_sum(x, static_cast<unsigned char>(delimiter)) & equal_sum(x, '"') &
                           equal_sum(x, '\r') & equal_sum(x, '\n'));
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
char* escaped(char* to, std::string_view text, Special special, Put put) {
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

char* put_hex_byte(char* to, unsigned char b) {
    std::memcpy(to, hex_pairs.data() + 2 * static_cast<std::size_t>(b), 2);
    return to + 2;
}

// \uXXXX, or a surrogate pair's two beyond the first plane.
char* put_code_units(char* to, char32_t c) {
    auto unit = [&to](char32_t u) {
        to = put_literal(to, "\\u");
        to = put_hex_byte(to, static_cast<unsigned char>(u >> 8));
        to = put_hex_byte(to, static_cast<unsigned char>(u & 0xFF));
    };
    if (c < 0x10000) {
        unit(c);
    } else {
        unit(0xD800 + ((c - 0x10000) >> 10));
        unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    return to;
}

}  // namespace

char* put_hex(char* to, std::string_view bytes) {
#if defined(LEAGUE_SLOT_SCAN_SSE2)
    // Sixteen bytes a step, into 32 digits that the row's room has; the
    // text has slack to read past.
    const __m128i low4 = _mm_set1_epi8(0x0F);
    auto digits = [](__m128i nibbles) {
        const __m128i letters =
            _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8('a' - '0' - 10));
        return _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letters);
    };
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + at));
        const __m128i high = _mm_and_si128(_mm_srli_epi16(v, 4), low4);
        const __m128i low = _mm_and_si128(v, low4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * at),
                         digits(_mm_unpacklo_epi8(high, low)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * at + 16),
                         digits(_mm_unpackhi_epi8(high, low)));
    }
#else
    // Two bytes a step, into four bytes that the row's room has.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size(); at += 2) {
        std::memcpy(to + 2 * at, hex_pairs.data() + 2 * std::size_t{b[at]}, 2);
        std::memcpy(to + 2 * at + 2, hex_pairs.data() + 2 * std::size_t{b[at + 1]}, 2);
    }
#endif
    return to + 2 * bytes.size();
}

char* tsv_field(char* to, std::string_view text) {
    if (!any_byte(text, tsv_special)) return put_bytes(to, text);
    return escaped(to, text, tsv_special, [](char*& out, std::string_view t, std::size_t at) {
        const char c = t[at];
        out[0] = '\\';
        out[1] = c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\';
        out += 2;
        return std::size_t{1};
    });
}

char* csv_quoted(char* to, std::string_view text, char delimiter) {
    const auto special = [delimiter](std::uint64_t w) { return csv_special(w, delimiter); };
    if (!any_byte(text, special)) return put_bytes(to, text);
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

// JSON's string: valid UTF-8 as it is (C0 and C1 controls, the characters
// that hide text and the line separators escaped), U+FFFD for each byte that
// is not.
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
        if ((character >= 0x80 && character <= 0x9F) || character == 0x2028 ||
            character == 0x2029 || hides_text(character)) {
            // Raw, a C1 control would reach a terminal the listing is shown
            // on, and the rest could hide or reorder what it shows (U+2028
            // and U+2029 also end a line in JavaScript); escaped, each
            // reads back the same.
            out = put_code_units(out, character);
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

}  // namespace league
