// SPDX-License-Identifier: MIT
#include "commands/json_reader.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "data/utf8.h"
#include "terminal/reporter.h"

namespace league {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void json_reader::skip_space() {
    for (int c = in_.peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = in_.peek()) {
        if (c == '\n') ++line_;
        ++in_.begin;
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

// A JSON string from its opening quote into out, its escapes undone.
bool json_reader::json_string(std::string& out) {
    out.clear();
    ++in_.begin;
    auto put = [&out](char c) {
        if (out.size() <= longest_record) out += c;
    };
    for (;;) {
        const int c = in_.peek();
        if (c < 0) {
            why_ = "not JSON: a string is not closed";
            return false;
        }
        ++in_.begin;
        if (c == '"') break;
        if (c < 0x20) {
            why_ = "not JSON: a control character in a string";
            return false;
        }
        if (c != '\\') {
            put(static_cast<char>(c));
            continue;
        }
        const int e = in_.peek();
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
            continue;
        }
        auto hex4 = [this](char32_t& code) {
            code = 0;
            for (int i = 0; i < 4; ++i) {
                const int h = in_.peek();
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
            bool paired = in_.peek() == '\\';
            if (paired) {
                ++in_.begin;
                paired = in_.peek() == 'u';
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
        for (std::size_t i = 0; i < n; ++i) put(bytes[i]);
    }
    return true;
}

// Any JSON value, read and dropped.
bool json_reader::json_skip(int depth) {
    if (depth > 64) {
        why_ = "not JSON: nested too deeply";
        return false;
    }
    skip_space();
    const int c = in_.peek();
    if (c == '"') return json_string(skipped_);
    if (c == '[' || c == '{') {
        const char close = c == '[' ? ']' : '}';
        ++in_.begin;
        skip_space();
        if (in_.peek() == close) {
            ++in_.begin;
            return true;
        }
        for (;;) {
            if (close == '}') {
                if (!json_member_name(skipped_)) return false;
            }
            if (!json_skip(depth + 1)) return false;
            skip_space();
            const int n = in_.peek();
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
    for (int b = in_.peek(); b >= 0 && (std::isalnum(b) != 0 || b == '-' || b == '+' || b == '.');
         b = in_.peek()) {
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
bool json_reader::json_member_name(std::string& name) {
    skip_space();
    if (in_.peek() != '"' || !json_string(name)) {
        why_ = "not JSON: an object's member has no name";
        return false;
    }
    skip_space();
    if (in_.peek() != ':') {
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
    if (in_.peek() == '}') {
        ++in_.begin;
    } else {
        for (;;) {
            if (!json_member_name(key_)) return false;
            // Which of two would count is anyone's guess: neither does.
            if (twice == nullptr &&
                std::find(keys_.begin(), keys_.begin() + static_cast<std::ptrdiff_t>(members),
                          key_) != keys_.begin() + static_cast<std::ptrdiff_t>(members)) {
                twice_ = "its member " + quote(key_) + " is there twice";
                twice = twice_.c_str();
            }
            if (members == keys_.size()) keys_.emplace_back();
            keys_[members++] = key_;
            skip_space();
            if (key_ == "text" && in_.peek() == '"') {
                if (!json_string(text_)) return false;
                has_text = true;
            } else if (key_ == "hex" && in_.peek() == '"') {
                if (!json_string(hex_)) return false;
                has_hex = true;
            } else if (!json_skip(1)) {
                return false;
            }
            skip_space();
            const int n = in_.peek();
            ++in_.begin;
            if (n == '}') break;
            if (n != ',') {
                why_ = "not JSON: expected ',' or '}'";
                return false;
            }
        }
    }
    if (has_hex) {
        bytes_.clear();
        if (hex_.size() % 2 != 0) r.fault = "its hex is not pairs of hex digits";
        for (std::size_t i = 0; r.fault == nullptr && i < hex_.size(); i += 2) {
            const int high = hex_value(hex_[i]);
            const int low = hex_value(hex_[i + 1]);
            if (high < 0 || low < 0) {
                r.fault = "its hex is not pairs of hex digits";
                break;
            }
            bytes_ += static_cast<char>(high << 4 | low);
        }
        r.text = bytes_;
        r.stored = true;
        r.copy = true;
    } else if (has_text) {
        r.text = text_;
    } else {
        r.fault = "an object without text or hex";
    }
    if (twice != nullptr) r.fault = twice;
    return true;
}

next_result json_reader::next(record& r) {
    const next_result got = next_value(r);
    if (got != next_result::record) return got;
    if (r.fault == nullptr && in_.bad_within(r.line, line_)) in_.refuse_bad_line(r);
    r.stored = r.stored || in_.as_stored;
    return got;
}

next_result json_reader::next_value(record& r) {
    if (const std::optional<next_result> done = in_.opening(r, stopped_)) return *done;
    skip_space();
    if (at_ == json_at::start) {
        if (in_.peek() != '[') return json_fault(r, "not JSON: expected an array");
        ++in_.begin;
        at_ = json_at::first;
        skip_space();
        if (in_.peek() == ']') {
            ++in_.begin;
            at_ = json_at::end;
        }
    } else if (at_ == json_at::item) {
        const int c = in_.peek();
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
        if (in_.peek() >= 0) return json_fault(r, "not JSON: text follows the array");
        return in_.failed ? next_result::failed : next_result::end;
    }
    at_ = json_at::item;
    skip_space();
    // JSON is UTF-8, whatever the locale.
    r.utf8 = true;
    r.line = line_;
    const int c = in_.peek();
    if (c == '"') {
        if (!json_string(text_)) return json_fault(r, why_);
        r.text = text_;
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
