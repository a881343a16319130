// SPDX-License-Identifier: MIT
#include "commands/json_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "commands/slot_scan.h"
#include "data/field_rules.h"
#include "data/little_endian.h"
#include "data/utf8.h"
#include "terminal/reporter.h"

namespace league {

namespace {

constexpr std::array<signed char, 256> hex_values = [] {
    std::array<signed char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        t[static_cast<std::size_t>(b)] =
            static_cast<signed char>(b >= '0' && b <= '9'   ? b - '0'
                                     : b >= 'a' && b <= 'f' ? b - 'a' + 10
                                     : b >= 'A' && b <= 'F' ? b - 'A' + 10
                                                            : -1);
    }
    return t;
}();

int hex_value(char c) {
    return hex_values[static_cast<unsigned char>(c)];
}

// JSON's blanks; the bytes of a number or a literal, as far as they are
// read before the next token.
constexpr std::array<bool, 256> byte_set(bool (*in)(int)) {
    std::array<bool, 256> t{};
    for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = in(b);
    return t;
}
constexpr std::array<bool, 256> blank =
    byte_set([](int b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r'; });
constexpr std::array<bool, 256> in_literal = byte_set([](int b) {
    return (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '-' ||
           b == '+' || b == '.';
});

// What a string keeps: one byte past the longest record is enough to
// refuse it.
void append_capped(std::string& out, const char* from, std::size_t n) {
    if (out.size() > longest_record) return;
    out.append(from, std::min(n, longest_record + 1 - out.size()));
}

#if defined(LEAGUE_SLOT_SCAN_SSE2)
// Sixteen hex digits into eight bytes; false when one is no hex digit.
bool hex16(const char* from, char* to) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
    const __m128i letter = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
    if (_mm_movemask_epi8(_mm_or_si128(is_digit, is_letter)) != 0xFFFF) return false;
    const __m128i value =
        _mm_or_si128(_mm_and_si128(is_digit, digit),
                     _mm_andnot_si128(is_digit, _mm_add_epi8(letter, _mm_set1_epi8(10))));
    // A pair's first digit is the low byte of its 16 bits.
    const __m128i pairs = _mm_and_si128(
        _mm_or_si128(_mm_slli_epi16(value, 4), _mm_srli_epi16(value, 8)), _mm_set1_epi16(0xFF));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(pairs, pairs));
    return true;
}
#endif

// Pairs of hex digits into the bytes they stand for; false when the text
// is not such pairs.
bool hex_bytes(std::string_view hex, std::string& bytes) {
    if (hex.size() % 2 != 0) return false;
    bytes.resize(hex.size() / 2);
    const char* from = hex.data();
    char* to = bytes.data();
    std::size_t left = hex.size();
#if defined(LEAGUE_SLOT_SCAN_SSE2)
    for (; left >= 16; left -= 16, from += 16, to += 8) {
        if (!hex16(from, to)) return false;
    }
#endif
    int bad = 0;
    for (; left > 0; left -= 2, from += 2, ++to) {
        const int high = hex_value(from[0]);
        const int low = hex_value(from[1]);
        bad |= high | low;
        *to = static_cast<char>(high << 4 | low);
    }
    return bad >= 0;
}

// No byte that a field cannot store, all of which lie below 14: eight bytes
// at a time tell that none lies there.
bool storable(std::string_view bytes) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, bytes.data() + i, sizeof w);
        if (((w - ones * 14) & ~w & ones * 0x80) != 0) break;
    }
    for (; i < bytes.size(); ++i) {
        if (!field_can_store(static_cast<unsigned char>(bytes[i]))) return false;
    }
    return true;
}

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
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i digit = _mm_sub_epi8(v, _mm_set1_epi8('0'));
        const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
        const __m128i letter =
            _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
        const __m128i is_letter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
        const auto others =
            static_cast<unsigned>(~_mm_movemask_epi8(_mm_or_si128(is_digit, is_letter)) & 0xFFFF);
        const __m128i value =
            _mm_or_si128(_mm_and_si128(is_digit, digit),
                         _mm_andnot_si128(is_digit, _mm_add_epi8(letter, _mm_set1_epi8(10))));
        // A pair's first digit is the low byte of its 16 bits.
        const __m128i pairs = _mm_and_si128(
            _mm_or_si128(_mm_slli_epi16(value, 4), _mm_srli_epi16(value, 8)), _mm_set1_epi16(0xFF));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(pairs, pairs));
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

bool json_reader::more() {
    // A read moves the bytes: what is kept of them is copied first.
    text_.keep();
    hex_.keep();
    key_.keep();
    return in_.fill();
}

void json_reader::skip_space() {
    for (;;) {
        const char* const base = in_.data.data();
        const char* p = base + in_.begin;
        // The NUL behind the bytes read is no blank.
        for (; blank[static_cast<unsigned char>(*p)]; ++p) {
            if (*p == '\n') ++line_;
        }
        in_.begin = static_cast<std::size_t>(p - base);
        if (in_.begin < in_.end || !more()) return;
    }
}

next_result json_reader::json_fault(record& r, const char* why) {
    stopped_ = true;
    if (in_.failed) return next_result::failed;
    r = record{};
    r.line = line_;
    r.fault = why;
    return next_result::record;
}

// A JSON string from its opening quote into out, its escapes undone: a run
// of plain bytes at a time.
bool json_reader::json_string(json_text& out) {
    ++in_.begin;
    const char* base = in_.data.data();
    const char* start = base + in_.begin;
    const char* stop = json_string_stop(start);
    if (*stop == '"') {
        out.at = start;
        out.size = static_cast<std::size_t>(stop - start);
        out.in_buffer = true;
        in_.begin = static_cast<std::size_t>(stop + 1 - base);
        return true;
    }
    out.in_buffer = false;
    out.own.clear();
    for (;;) {
        append_capped(out.own, start, static_cast<std::size_t>(stop - start));
        in_.begin = static_cast<std::size_t>(stop - base);
        const auto c = static_cast<unsigned char>(*stop);
        if (c == '"') {
            ++in_.begin;
            return true;
        }
        if (in_.begin == in_.end) {
            if (!more()) {
                why_ = "not JSON: a string is not closed";
                return false;
            }
        } else if (c < 0x20) {
            why_ = "not JSON: a control character in a string";
            return false;
        } else {
            ++in_.begin;
            if (!escape(out.own)) return false;
        }
        base = in_.data.data();
        start = base + in_.begin;
        stop = json_string_stop(start);
    }
}

// The escape after a backslash, undone into out.
bool json_reader::escape(std::string& out) {
    auto put = [&out](char c) { append_capped(out, &c, 1); };
    const int e = peek();
    ++in_.begin;
    constexpr std::string_view plain = "\"\\/bfnrt";
    constexpr std::string_view meant = "\"\\/\b\f\n\r\t";
    if (e >= 0 && e != 'u') {
        const std::size_t i = plain.find(static_cast<char>(e));
        if (i == std::string_view::npos) {
            why_ = "not JSON: a bad escape in a string";
            return false;
        }
        put(meant[i]);
        return true;
    }
    auto hex4 = [this](char32_t& code) {
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = peek();
            const int v = h < 0 ? -1 : hex_value(static_cast<char>(h));
            if (v < 0) return false;
            ++in_.begin;
            code = code << 4U | static_cast<char32_t>(v);
        }
        return true;
    };
    char32_t code = 0;
    if (e != 'u' || !hex4(code)) {
        why_ = "not JSON: a bad escape in a string";
        return false;
    }
    bool lone = code >= 0xDC00 && code <= 0xDFFF;
    if (code >= 0xD800 && code <= 0xDBFF) {
        char32_t low = 0;
        bool paired = peek() == '\\';
        if (paired) {
            ++in_.begin;
            paired = peek() == 'u';
        }
        if (paired) {
            ++in_.begin;
            paired = hex4(low) && low >= 0xDC00 && low <= 0xDFFF;
        }
        lone = !paired;
        code = 0x10000 + ((code - 0xD800) << 10U) + (low - 0xDC00);
    }
    if (lone) {
        why_ = "not JSON: a lone surrogate in a string";
        return false;
    }
    char bytes[4];
    const std::size_t n = utf8_bytes(code, bytes);
    append_capped(out, bytes, n);
    return true;
}

// Any JSON value, read and dropped.
bool json_reader::json_skip(int depth) {
    if (depth > 64) {
        why_ = "not JSON: nested too deeply";
        return false;
    }
    skip_space();
    const int c = peek();
    if (c == '"') return json_string(skipped_);
    if (c == '[' || c == '{') {
        const char close = c == '[' ? ']' : '}';
        ++in_.begin;
        skip_space();
        if (peek() == close) {
            ++in_.begin;
            return true;
        }
        for (;;) {
            if (close == '}') {
                if (!json_member_name(skipped_)) return false;
            }
            if (!json_skip(depth + 1)) return false;
            skip_space();
            const int n = peek();
            ++in_.begin;
            if (n == close) return true;
            if (n != ',') {
                why_ = close == ']' ? "not JSON: expected ',' or ']'"
                                    : "not JSON: expected ',' or '}'";
                return false;
            }
        }
    }
    // A number or a literal.
    std::size_t taken = 0;
    for (int b = peek(); b >= 0 && in_literal[static_cast<std::size_t>(b)]; b = peek()) {
        ++in_.begin;
        ++taken;
    }
    if (taken == 0) {
        why_ = "not JSON: expected a value";
        return false;
    }
    return true;
}

// A member's name and the colon after it, into name.
bool json_reader::json_member_name(json_text& name) {
    skip_space();
    if (peek() != '"' || !json_string(name)) {
        why_ = "not JSON: an object's member has no name";
        return false;
    }
    skip_space();
    if (peek() != ':') {
        why_ = "not JSON: expected ':'";
        return false;
    }
    ++in_.begin;
    return true;
}

// An object of the array: its text, or its hex, which wins.
bool json_reader::json_object(record& r) {
    ++in_.begin;
    bool has_text = false;
    bool has_hex = false;
    std::size_t members = 0;
    const char* twice = nullptr;
    skip_space();
    if (peek() == '}') {
        ++in_.begin;
    } else {
        for (;;) {
            if (!json_member_name(key_)) return false;
            // Which of two would count is anyone's guess: neither does.
            const auto known = keys_.begin() + static_cast<std::ptrdiff_t>(members);
            if (twice == nullptr && std::find(keys_.begin(), known, key_.view()) != known) {
                twice_ = "its member " + quote(key_.view()) + " is there twice";
                twice = twice_.c_str();
            }
            if (members == keys_.size()) keys_.emplace_back();
            keys_[members++] = key_.view();
            skip_space();
            // The name is compared where it stands.
            const std::string_view key = key_.view();
            if (key == "text" && peek() == '"') {
                if (!json_string(text_)) return false;
                has_text = true;
            } else if (key == "hex" && peek() == '"') {
                if (!json_string(hex_)) return false;
                has_hex = true;
            } else if (!json_skip(1)) {
                return false;
            }
            skip_space();
            const int n = peek();
            ++in_.begin;
            if (n == '}') break;
            if (n != ',') {
                why_ = "not JSON: expected ',' or '}'";
                return false;
            }
        }
    }
    if (has_hex) {
        take_hex(r);
    } else if (has_text) {
        r.text = text_.view();
    } else {
        r.fault = "an object without text or hex";
    }
    if (twice != nullptr) {
        r.fault = twice;
        r.clean = false;
    }
    return true;
}

void json_reader::take_hex(record& r) {
    if (!hex_bytes(hex_.view(), bytes_)) r.fault = "its hex is not pairs of hex digits";
    r.text = bytes_;
    r.stored = true;
    r.copy = true;
    r.clean = r.fault == nullptr && storable(bytes_);
}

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
    // No line of this record held what is no text of the encoding: the
    // common answer, without a call.
    if (r.fault == nullptr && in_.next_bad_line <= line_ && in_.bad_within(r.line, line_)) {
        in_.refuse_bad_line(r);
    }
    r.stored = r.stored || in_.as_stored;
    return got;
}

next_result json_reader::next_value(record& r) {
    // The last record's bytes are given up: no read copies them.
    text_.in_buffer = false;
    hex_.in_buffer = false;
    key_.in_buffer = false;
    if (const std::optional<next_result> done = in_.opening(r, stopped_)) return *done;
    skip_space();
    if (at_ == json_at::start) {
        if (peek() != '[') return json_fault(r, "not JSON: expected an array");
        ++in_.begin;
        at_ = json_at::first;
        skip_space();
        if (peek() == ']') {
            ++in_.begin;
            at_ = json_at::end;
        }
    } else if (at_ == json_at::item) {
        const int c = peek();
        ++in_.begin;
        if (c == ']') {
            at_ = json_at::end;
        } else if (c != ',') {
            return json_fault(
                r, c < 0 ? "not JSON: the array is not closed" : "not JSON: expected ',' or ']'");
        }
    }
    if (at_ == json_at::end) {
        stopped_ = true;
        skip_space();
        if (peek() >= 0) return json_fault(r, "not JSON: text follows the array");
        return in_.failed ? next_result::failed : next_result::end;
    }
    at_ = json_at::item;
    skip_space();
    // JSON is UTF-8, whatever the locale.
    r.utf8 = true;
    r.line = line_;
    const int c = peek();
    if (c == '"') {
        if (!json_string(text_)) return json_fault(r, why_);
        r.text = text_.view();
        return next_result::record;
    }
    if (c == '{') {
        const long line = line_;
        if (!json_object(r)) return json_fault(r, why_);
        r.line = line;
        return next_result::record;
    }
    if (c < 0) return json_fault(r, "not JSON: the array is not closed");
    const long line = line_;
    if (!json_skip(1)) return json_fault(r, why_);
    r.line = line;
    r.fault = "neither a text nor an object";
    return next_result::record;
}

}  // namespace league
