// SPDX-License-Identifier: MIT
#include "commands/json_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "commands/json_bytes.h"
#include "commands/slot_scan.h"
#include "data/field_rules.h"
#include "data/little_endian.h"
#include "data/utf8.h"
#include "terminal/reporter.h"

namespace league {

namespace {

using json_bytes::hex_value;
using json_bytes::in_literal;

const char* skip_more_blanks(const char* p, long& lines) {
    for (;; ++p) {
        const char c = *p;
        if (c == '\n') {
            ++lines;
        } else if (c != ' ' && c != '\t' && c != '\r') {
            return p;
        }
    }
}

// Between most tokens stands nothing or a single space.
LEAGUE_JSON_INLINE const char* skip_blanks(const char* p, long& lines) {
    if (static_cast<unsigned char>(*p) > ' ') return p;
    if (*p == ' ' && static_cast<unsigned char>(p[1]) > ' ') return p + 1;
    return skip_more_blanks(p, lines);
}

// Whether c stands at p once blanks are skipped, which most often there
// are none of.
LEAGUE_JSON_INLINE bool at(const char*& p, char c, long& lines) {
    if (*p == c) return true;
    p = skip_more_blanks(p, lines);
    return *p == c;
}

// A string without escapes from its opening quote at p, whole within what
// was read: its bytes, and p past its closing quote; false for any other.
LEAGUE_JSON_INLINE bool plain_string(const char*& p, std::string_view& text) {
    const char* const stop = json_string_stop(p + 1);
    if (*stop != '"') return false;
    text = {p + 1, static_cast<std::size_t>(stop - p - 1)};
    p = stop + 1;
    return true;
}

// The first bytes of a text as one word, as a load of them reads it.
constexpr std::uint64_t word_of(std::string_view bytes) {
    std::uint64_t w = 0;
    for (std::size_t i = bytes.size(); i-- > 0;) w = w << 8U | static_cast<unsigned char>(bytes[i]);
    return w;
}

enum class member { text, hex, number, other, bad };

// The member name whose opening quote is at p, compared where it stands,
// and p past its closing quote; bad for a name with an escape or cut off.
LEAGUE_JSON_INLINE member member_at(const char*& p) {
    const auto w = load_little_endian<std::uint64_t>(p + 1);
    if ((w & 0xFFFFFFFFFF) == word_of("text\"")) {
        p += 6;
        return member::text;
    }
    if ((w & 0xFFFFFFFF) == word_of("hex\"")) {
        p += 5;
        return member::hex;
    }
    if ((w & 0xFFFFFFFFFFFFFF) == word_of("number\"")) {
        p += 8;
        return member::number;
    }
    std::string_view name;
    return plain_string(p, name) ? member::other : member::bad;
}

// Whether the string from after its opening quote at p is the hex of text,
// in the lower-case digits that list writes, closed by its quote; p past
// the quote when it is. Cheaper than reading the digits back, and what a
// listing that holds both gives.
LEAGUE_JSON_INLINE bool hex_of(std::string_view text, const char*& p) {
    const char* t = text.data();
    const char* h = p;
    std::size_t left = text.size();
#if defined(LEAGUE_SLOT_SCAN_SSE2)
    const __m128i low4 = _mm_set1_epi8(0x0F);
    const __m128i nine = _mm_set1_epi8(9);
    const __m128i zero = _mm_set1_epi8('0');
    const __m128i letters = _mm_set1_epi8('a' - '0' - 10);
    auto digits = [&](__m128i nibbles) {
        return _mm_add_epi8(_mm_add_epi8(nibbles, zero),
                            _mm_and_si128(_mm_cmpgt_epi8(nibbles, nine), letters));
    };
    // Eight bytes of text against sixteen digits: the bits of those that
    // match.
    auto matched = [&](const char* bytes_at, const char* digits_at) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes_at));
        const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), low4);
        const __m128i low = _mm_and_si128(bytes, low4);
        const __m128i hex = digits(_mm_unpacklo_epi8(high, low));
        const __m128i read = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits_at));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(hex, read)));
    };
    for (; left >= 8; left -= 8, t += 8, h += 16) {
        if (matched(t, h) != 0xFFFF) return false;
    }
    if (left > 0) {
        const unsigned wanted = (1U << (2 * left)) - 1;
        if ((matched(t, h) & wanted) != wanted) return false;
        h += 2 * left;
    }
#else
    constexpr char digit[] = "0123456789abcdef";
    for (; left > 0; --left, ++t, h += 2) {
        const auto b = static_cast<unsigned char>(*t);
        if (h[0] != digit[b >> 4] || h[1] != digit[b & 15]) return false;
    }
#endif
    if (*h != '"') return false;
    p = h + 1;
    return true;
}

// The hex digits of a string from after its opening quote at p, whole
// within what was read and ended by its quote, decoded into to: how many
// bytes, whether none of them is one that a field cannot store (all lie
// below 14), and p past the quote; false for any other string. To has room
// for 8 bytes beyond half of what p has left.
LEAGUE_JSON_INLINE bool quick_hex(const char*& p, char* to, std::size_t& n, bool& clean) {
    const char* q = p;
    char* const start = to;
#if defined(LEAGUE_SLOT_SCAN_SSE2)
    int low = 0;
    for (;;) {
        unsigned others = 0;
        const __m128i pairs = json_bytes::decode_hex16(q, to, others);
        // Two bits a pair; only those before the first other byte count.
        const int below = _mm_movemask_epi8(_mm_cmplt_epi16(pairs, _mm_set1_epi16(14)));
        if (others == 0) {
            low |= below;
            q += 16;
            to += 8;
            continue;
        }
        const int k = std::countr_zero(others);
        if (k % 2 != 0) return false;
        low |= below & ((1 << k) - 1);
        q += k;
        to += k / 2;
        break;
    }
    clean = low == 0;
#else
    clean = true;
    for (;; q += 2, ++to) {
        const int high = hex_value(q[0]);
        if (high < 0) break;
        const int low = hex_value(q[1]);
        if (low < 0) return false;
        *to = static_cast<char>(high << 4 | low);
        clean = clean && field_can_store(static_cast<unsigned char>(*to));
    }
#endif
    if (*q != '"') return false;
    p = q + 1;
    n = static_cast<std::size_t>(to - start);
    return true;
}

}  // namespace

// Whether p starts with the literal's bytes, compared a word at a time.
template <std::size_t n>
LEAGUE_JSON_INLINE bool starts(const char* p, const char (&literal)[n]) {
    constexpr std::size_t size = n - 1;
    static_assert(size >= 8 && size <= 16);
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + size - 8, 8);
    std::memcpy(&x, literal, 8);
    std::memcpy(&y, literal + size - 8, 8);
    return ((a ^ x) | (b ^ y)) == 0;
}

// Past the decimal digits at p, of which there is at least one; p itself
// for none. Eight at a time: an entry's number has a few.
LEAGUE_JSON_INLINE const char* past_digits(const char* p) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    for (;;) {
        const auto w = load_little_endian<std::uint64_t>(p);
        // Each digit 0 to 9, any other byte beyond 9 or with its high bit.
        const std::uint64_t d = w ^ ones * '0';
        const std::uint64_t others = ((d + ones * (0x7F - 9)) | d) & ones * 0x80;
        if (others != 0) return p + std::countr_zero(others) / 8;
        p += 8;
    }
}

// An object as list writes it, one a line, compared with that layout where
// it stands: ,\n  {"number": N, "text": "TEXT", "hex": "HEX"}. False, with
// nothing taken, for any other, which quick reads.
bool json_reader::listed(record& r) {
    const char* const base = in_.data.data();
    const char* p = base + in_.begin;
    // Its first eight bytes are next's to have compared.
    if (!starts(p + 7, "umber\": ")) return false;
    const char* const digits = p + 15;
    p = past_digits(digits);
    if (p == digits) return false;
    if (!starts(p, ", \"text\": \"")) return false;
    p += 10;
    std::string_view text;
    if (!plain_string(p, text) || !starts(p - 1, "\", \"hex\": \"")) return false;
    p += 10;
    bool clean = true;
    if (hex_of(text, p)) {
        r.text = text;
    } else {
        if (quick_bytes_.size() < in_.data.size() / 2 + 16) {
            quick_bytes_.grow(in_.data.size() / 2 + 16, 0);
        }
        std::size_t n = 0;
        if (!quick_hex(p, quick_bytes_.data(), n, clean)) return false;
        r.text = {quick_bytes_.data(), n};
    }
    if (*p != '}') return false;
    r.stored = true;
    r.copy = true;
    r.clean = clean;
    r.utf8 = true;
    r.line = ++line_;
    in_.begin = static_cast<std::size_t>(p + 1 - base);
    return true;
}

// The common item, read in one pass where it stands: whole within what was
// read, a plain string or an object whose members are plain strings and
// numbers. False, with nothing taken, for any other, which next reads.
bool json_reader::quick(record& r) {
    const char* const base = in_.data.data();
    long lines = 0;
    const char* p = base + in_.begin;
    if (!at(p, ',', lines)) return false;
    ++p;
    if (*p == ' ') ++p;
    p = skip_blanks(p, lines);
    const long line = line_ + lines;
    if (*p == '"') {
        std::string_view text;
        if (!plain_string(p, text)) return false;
        r.text = text;
        r.clean = true;
    } else if (*p != '{' || !quick_object(p, lines, r)) {
        return false;
    }
    r.utf8 = true;
    r.line = line;
    line_ += lines;
    in_.begin = static_cast<std::size_t>(p - base);
    return true;
}

bool json_reader::quick_object(const char*& p, long& lines, record& r) {
    // Room for the bytes of any hex that the bytes read can hold.
    if (quick_bytes_.size() < in_.data.size() / 2 + 16) {
        quick_bytes_.grow(in_.data.size() / 2 + 16, 0);
    }
    const char* q = p + 1;
    std::string_view text;
    bool has_text = false;
    bool has_hex = false;
    std::size_t hex_size = 0;
    bool hex_clean = false;
    bool hex_is_text = false;
    std::string_view hex_text;
    unsigned seen = 0;
    for (;;) {
        if (!at(q, '"', lines)) return false;
        const member m = member_at(q);
        // Other names, and a name twice, are next's to judge.
        const unsigned bit = 1U << static_cast<unsigned>(m);
        if (m == member::other || m == member::bad || (seen & bit) != 0) return false;
        seen |= bit;
        if (!at(q, ':', lines)) return false;
        ++q;
        if (*q == ' ') ++q;
        q = skip_blanks(q, lines);
        if (*q == '"') {
            if (m == member::text) {
                if (!plain_string(q, text)) return false;
                has_text = true;
            } else if (m == member::hex) {
                ++q;
                // The text's own bytes where the hex is theirs.
                hex_is_text = has_text && hex_of(text, q);
                hex_text = text;
                if (!hex_is_text && !quick_hex(q, quick_bytes_.data(), hex_size, hex_clean)) {
                    return false;
                }
                has_hex = true;
            } else {
                return false;
            }
        } else if (*q >= '0' && *q <= '9') {
            while (*q >= '0' && *q <= '9') ++q;
            while (in_literal[static_cast<unsigned char>(*q)]) ++q;
        } else {
            return false;
        }
        if (*q == ',') {
            ++q;
            if (*q == ' ') ++q;
            continue;
        }
        if (!at(q, '}', lines)) {
            if (*q != ',') return false;
            ++q;
            continue;
        }
        break;
    }
    if (hex_is_text) {
        r.text = hex_text;
        r.stored = true;
        r.copy = true;
        r.clean = true;
    } else if (has_hex) {
        r.text = {quick_bytes_.data(), hex_size};
        r.stored = true;
        r.copy = true;
        r.clean = hex_clean;
    } else if (has_text) {
        r.text = text;
        r.clean = true;
    } else {
        return false;
    }
    p = q + 1;
    return true;
}

// A line is judged whole: what is no text further along the line that the
// record ends on refuses the record too, so the rest of that line is
// decoded before it is judged, wherever the reads of it end.
void json_reader::decode_line_end(record& r) {
    auto line_end_read = [this] {
        if (line_end_ != no_line_end && line_end_ >= in_.begin) return true;
        // What was looked through before holds none: each byte once.
        const std::size_t from = std::max(scanned_, in_.begin);
        const char* const base = in_.data.data();
        const auto* lf = static_cast<const char*>(std::memchr(base + from, '\n', in_.end - from));
        scanned_ = in_.end;
        if (lf == nullptr) return in_.ended;
        line_end_ = static_cast<std::size_t>(lf - base);
        return true;
    };
    if (line_end_read()) return;
    // A read moves the bytes that the text may lie in.
    held_.assign(r.text);
    r.text = held_;
    while (in_.end - in_.begin <= longest_record && more() && !line_end_read()) {
    }
}

next_result json_reader::next(record& r) {
    next_result got = next_result::record;
    if (at_ == json_at::item && !stopped_) {
        r = record{};
        // The last record's bytes are given up: no read copies them.
        text_.in_buffer = false;
        hex_.in_buffer = false;
        key_.in_buffer = false;
        // The layout that list writes is told by its first bytes.
        const bool listing =
            load_little_endian<std::uint64_t>(in_.data.data() + in_.begin) == word_of(",\n  {\"nu");
        if (!(listing && listed(r)) && !quick(r)) got = next_value(r);
    } else {
        got = next_value(r);
    }
    if (got != next_result::record) return got;
    // Bytes that are not decoded hold no line of what is no text: the
    // common answer, without a call.
    if (r.fault == nullptr && judged_from_ <= line_) {
        decode_line_end(r);
        if (in_.bad_within(r.line, line_)) in_.refuse_bad_line(r);
    }
    r.stored = r.stored || in_.as_stored;
    return got;
}

}  // namespace league
