// SPDX-License-Identifier: MIT
#include "terminal/reporter.h"

#include <algorithm>
#include <cstring>

#include "data/utf8.h"
#include "terminal/hidden_characters.h"

namespace league {

// Builds error lines and makes outside text fit to stand in them. quote() takes a text from the
// front: plain_at() says how many bytes go out unchanged, and escape() spells out the others
// except the single quote. quote_name() needs that only for names with a byte bare() refuses.
void error_sink::tell_write_error(int error) {
    std::string what = "write error: ";
    what += std::strerror(error);
    tell(what);
}

namespace {

bool bare(unsigned char b) {
    // strchr also finds the zero that ends the list, so a zero byte is ruled out first.
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
           (b != '\0' && std::strchr("._/+-,:@%", b) != nullptr);
}

// The bytes at the front of text that may stand inside single quotes: one
// printable character, or 0.
std::size_t plain_at(std::string_view text) {
    const auto b = static_cast<unsigned char>(text[0]);
    if (b < 0x80) return b >= 0x20 && b < 0x7F && b != '\'' ? 1 : 0;
    const utf8_sequence s = decode_utf8(text);
    return s.length == 0 || never_text(s.character) ? 0 : s.length;
}

void escape(std::string& out, unsigned char b) {
    constexpr char hex[] = "0123456789ABCDEF";
    constexpr char named[] = "abtnvfr";
    // Codes 7 to 13 index named in order: 10 gives \n, while 27 goes on to \x1B.
    if (b >= '\a' && b <= '\r') {
        out += '\\';
        out += named[b - '\a'];
        return;
    }
    out += "\\x";
    out += hex[b >> 4];
    out += hex[b & 15];
}

}  // namespace

std::string quote(std::string_view text) {
    if (text.empty()) return "''";
    enum { none, plain, escaped } open = none;
    std::string out;
    out.reserve(text.size() + 2);
    // Closes the run in force before opening another, so a'b comes out as 'a'\''b'.
    auto enter = [&](decltype(open) kind) {
        if (open == kind) return;
        if (open != none) out += '\'';
        if (kind == escaped) out += '$';
        if (kind != none) out += '\'';
        open = kind;
    };
    while (!text.empty()) {
        if (const std::size_t n = plain_at(text); n > 0) {
            enter(plain);
            out.append(text.substr(0, n));
            text.remove_prefix(n);
            continue;
        }
        // One byte at a time: the continuation bytes left of a refused character do not decode
        // either, so they are escaped in turn.
        const auto b = static_cast<unsigned char>(text[0]);
        if (b == '\'') {
            enter(none);
            out += "\\'";
        } else {
            enter(escaped);
            escape(out, b);
        }
        text.remove_prefix(1);
    }
    enter(none);
    return out;
}

std::string quote_name(std::string_view name) {
    // all_of is true of an empty range, so an empty name is tested apart and becomes ''.
    const bool as_is = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return bare(static_cast<unsigned char>(c));
    });
    return as_is ? std::string(name) : quote(name);
}

std::string file_error(const profile& prof, std::string_view what) {
    std::string line = quote_name(prof.data_file);
    line += ": ";
    line += what;
    return line;
}

}  // namespace league
