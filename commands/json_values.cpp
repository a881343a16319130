// SPDX-License-Identifier: MIT
// json_reader's general way, for any JSON that list did not write as it
// writes it: strings with escapes, objects in any layout, values skipped,
// and the array around them.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "commands/json_bytes.h"
#include "commands/json_reader.h"
#include "commands/slot_scan.h"
#include "data/field_rules.h"
#include "data/utf8.h"
#include "terminal/reporter.h"

namespace league {

namespace {

using json_bytes::blank;
using json_bytes::hex_value;
using json_bytes::in_literal;

// What a string keeps: one byte past the longest record is enough to
// refuse it.
void append_capped(std::string& out, const char* from, std::size_t n) {
    if (out.size() > longest_record) return;
    out.append(from, std::min(n, longest_record + 1 - out.size()));
}

// A string that append_capped cut: its size is not the string's.
void refuse_if_capped(std::string_view kept, record& r) {
    if (kept.size() <= longest_record) return;
    r.fault = too_long_fault;
    r.clean = false;
}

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
        unsigned others = 0;
        json_bytes::decode_hex16(from, to, others);
        if (others != 0) return false;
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

}  // namespace

bool json_reader::more() {
    // A read moves the bytes: what is kept of them is copied first.
    text_.keep();
    hex_.keep();
    key_.keep();
    // What is kept moves to the front, and where a line feed was found
    // with it.
    const std::size_t moved = in_.ended ? 0 : in_.begin;
    const bool read = in_.fill();
    line_end_ = line_end_ != no_line_end && line_end_ >= moved ? line_end_ - moved : no_line_end;
    scanned_ = scanned_ >= moved ? scanned_ - moved : 0;
    return read;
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
        // An object within a record is as ambiguous with a member twice as
        // the record itself, though nothing of it is kept.
        std::vector<std::string> names;
        for (;;) {
            if (close == '}') {
                if (!json_member_name(skipped_)) return false;
                const std::string_view name = skipped_.view();
                if (nested_twice_.empty() &&
                    std::find(names.begin(), names.end(), name) != names.end()) {
                    nested_twice_ = "an object in it has the member " + quote(name) + " twice";
                }
                names.emplace_back(name);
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
    const char* twice = nullptr;
    nested_twice_.clear();
    skip_space();
    if (peek() == '}') {
        ++in_.begin;
    } else {
        std::size_t members = 0;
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
        refuse_if_capped(r.text, r);
    } else {
        r.fault = "an object without text or hex";
    }
    if (twice == nullptr && !nested_twice_.empty()) twice = nested_twice_.c_str();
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
    refuse_if_capped(hex_.view(), r);
}

next_result json_reader::next_value(record& r) {
    // The last record's bytes are given up: no read copies them.
    text_.in_buffer = false;
    hex_.in_buffer = false;
    key_.in_buffer = false;
    if (const std::optional<next_result> done = in_.opening(r, stopped_)) return *done;
    judged_from_ = in_.utf8 ? 0 : LONG_MAX;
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
        refuse_if_capped(r.text, r);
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
