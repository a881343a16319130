// SPDX-License-Identifier: MIT
#include "data/text_encoding.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "data/code_page.h"
#include "data/utf8.h"

namespace league {

namespace {

// Turns input of a given encoding into UTF-8, piece by piece, and notes the lines on which
// something did not decode. A text_decoder sends UTF-16 to its utf16_decoder, UTF-8 through
// check_utf8, and the rest byte by byte through single_byte_character. What a piece leaves
// unfinished is carried to the next decode, so pieces must come in order and finish must come
// last, or a cut character at the end goes unreported. The free functions look names up in one
// table and test whole texts without a decoder.
constexpr std::pair<const char*, input_encoding> names[] = {
    {"utf-8", input_encoding::utf8},       {"utf-16le", input_encoding::utf16le},
    {"utf-16be", input_encoding::utf16be}, {"cp1252", input_encoding::cp1252},
    {"latin1", input_encoding::latin1},    {"cp437", input_encoding::cp437},
    {"cp850", input_encoding::cp850},      {"bytes", input_encoding::bytes},
};

// 0x80 to 0x9F of Windows-1252, where it differs from Latin-1; 0 where it
// leaves a byte undefined.
constexpr std::array<char16_t, 32> cp1252_high_controls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98
};

constexpr char32_t replacement = 0xFFFD;

char* put_utf8(char32_t c, char* to) {
    char bytes[4];
    const std::size_t n = utf8_bytes(c, bytes);
    for (std::size_t i = 0; i < n; ++i) to[i] = bytes[i];
    return to + n;
}

}  // namespace

// Matched exactly, case included; encoding is left untouched when the name is not found.
bool input_encoding_by_name(std::string_view name, input_encoding& encoding) {
    const auto* found = std::find_if(std::begin(names), std::end(names),
                                     [&](const auto& n) { return name == n.first; });
    if (found == std::end(names)) return false;
    encoding = found->second;
    return true;
}

const char* input_encoding_name(input_encoding encoding) {
    const auto* found = std::find_if(std::begin(names), std::end(names),
                                     [&](const auto& n) { return n.second == encoding; });
    return found == std::end(names) ? "" : found->first;
}

std::string input_encoding_names() {
    std::string all;
    for (std::size_t i = 0; i < std::size(names); ++i) {
        // The last name gets " or " before it and the others a comma, so the table's order is the
        // order the user reads.
        if (i > 0) all += i + 1 == std::size(names) ? " or " : ", ";
        all += names[i].first;
    }
    return all;
}

char32_t single_byte_character(input_encoding encoding, unsigned char byte) {
    switch (encoding) {
        case input_encoding::cp437: return code_page_character(code_page::cp437, byte);
        case input_encoding::cp850: return code_page_character(code_page::cp850, byte);
        case input_encoding::cp1252:
            // 0x80 gives U+20AC from the table's first place; 0x81 gives 0, which callers take as
            // undefined.
            if (byte >= 0x80 && byte < 0xA0) return cp1252_high_controls[byte - 0x80];
            return byte;
        default: return byte;
    }
}

bool reads_as_letters(input_encoding encoding, std::string_view text) {
    // ASCII passes unasked, so empty or pure ASCII text gives true; an undefined byte gives 0,
    // which is no letter, and so false.
    return std::all_of(text.begin(), text.end(), [encoding](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b < 0x80 || reads_as_letter(single_byte_character(encoding, b));
    });
}

bool is_utf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const utf8_sequence s = decode_utf8(text.substr(at));
        // Length 0 also means a sequence cut by the end of text: unlike check_utf8, this expects
        // the whole text at once. Going on would loop forever.
        if (s.length == 0) return false;
        at += s.length;
    }
    return true;
}

text_decoder::text_decoder(input_encoding encoding)
    : encoding_(encoding), utf16_(encoding == input_encoding::utf16be) {}

void text_decoder::bad(long line_feeds) {
    const long line = line_feeds + 1;
    // Line feeds only grow, so comparing with the last entry is enough to keep each line once and
    // in order.
    if (bad_lines_.empty() || bad_lines_.back() != line) bad_lines_.push_back(line);
}

const char* text_decoder::fault() const {
    switch (encoding_) {
        case input_encoding::utf16le:
        case input_encoding::utf16be: return "is not UTF-16: a lone surrogate or a cut code unit";
        case input_encoding::cp1252: return "holds a byte that Windows-1252 leaves undefined";
        default: return "is not valid UTF-8";
    }
}

char* text_decoder::decode(std::string_view bytes, char* to) {
    auto told = [this](long feeds) { bad(feeds); };
    switch (encoding_) {
        case input_encoding::utf16le:
        case input_encoding::utf16be: return utf16_.decode(bytes, to, told);
        case input_encoding::utf8: return check_utf8(bytes, to);
        default: break;
    }
    for (const char b : bytes) {
        const char32_t c = single_byte_character(encoding_, static_cast<unsigned char>(b));
        if (b == '\n') ++line_feeds_;
        // A NUL byte properly decodes to 0, so only a 0 from another byte marks an undefined one.
        if (c == 0 && b != '\0') bad(line_feeds_);
        to = put_utf8(c == 0 && b != '\0' ? replacement : c, to);
    }
    return to;
}

// Checked as it goes, a sequence cut by the end of a piece kept for the
// next.
char* text_decoder::check_utf8(std::string_view bytes, char* to) {
    // A cut sequence is rare: the piece is copied behind it then.
    std::string joined;
    if (!open_.empty()) {
        // joined must outlive the loop, since bytes becomes a view of it. At most three bytes are
        // carried over, which the 4 in room_for covers.
        joined = open_ + std::string(bytes);
        open_.clear();
        bytes = joined;
    }
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        if (lead < 0x80) {
            if (lead == '\n') ++line_feeds_;
            *to++ = bytes[at++];
            continue;
        }
        const utf8_sequence s = decode_utf8(bytes.substr(at));
        if (s.length > 0) {
            for (std::size_t i = 0; i < s.length; ++i) *to++ = bytes[at + i];
            at += s.length;
            continue;
        }
        const std::string_view tail = bytes.substr(at);
        const std::size_t wants = utf8_length(lead);
        // Cut by the end of the piece, unless its bytes cannot start it.
        bool cut = wants > tail.size();
        for (std::size_t i = 1; cut && i < tail.size(); ++i) {
            const auto b = static_cast<unsigned char>(tail[i]);
            // The second byte is judged with its lead, as some leads allow only part of the
            // continuation range. E2 82 at the end wants 3 bytes and has 2 that fit, so it is
            // kept; if AC opens the next piece, the three give U+20AC.
            cut = i == 1 ? utf8_second_fits(lead, b) : utf8_continuation(b);
        }
        if (cut) {
            open_.assign(tail);
            return to;
        }
        bad(line_feeds_);
        to = put_utf8(replacement, to);
        // Only one byte is skipped, so a good character right after a bad lead is still read. One
        // byte in becomes three out, the worst case room_for allows.
        ++at;
    }
    return to;
}

char* text_decoder::finish(char* to) {
    if (encoding_ == input_encoding::utf16le || encoding_ == input_encoding::utf16be) {
        return utf16_.finish(to, [this](long feeds) { bad(feeds); });
    }
    // However many bytes are still open, they become a single U+FFFD.
    if (!open_.empty()) {
        bad(line_feeds_);
        to = put_utf8(replacement, to);
        open_.clear();
    }
    return to;
}

void text_decoder::decode(std::string_view bytes, std::string& out) {
    const std::size_t at = out.size();
    // Grown to the worst case, then trimmed to what was written: 10 bytes get 42 of room. bytes
    // must not view out, whose storage may move here.
    out.resize(at + room_for(bytes.size()));
    out.resize(static_cast<std::size_t>(decode(bytes, out.data() + at) - out.data()));
}

void text_decoder::finish(std::string& out) {
    const std::size_t at = out.size();
    out.resize(at + room_for(0));
    out.resize(static_cast<std::size_t>(finish(out.data() + at) - out.data()));
}

}  // namespace league
