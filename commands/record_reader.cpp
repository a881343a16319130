// SPDX-License-Identifier: MIT
#include "commands/record_reader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "commands/command.h"
#include "commands/slot_scan.h"
#include "data/field_rules.h"
#include "data/utf8.h"
#include "terminal/raw_io.h"

namespace league {

namespace {

// Turns the bytes of a file descriptor into records, one a call, each with its text or a fault and
// the line it starts on. fill() keeps the unread bytes in data_ between begin_ and end_, with a
// NUL behind them. next_slow() drops a byte order mark, then takes one of two ways: lines, tsv and
// csv are scanned as whole records in the buffer and scanned again when a read cuts one, while
// JSON is parsed byte by byte through peek(). A faulty row leaves the reader going; broken JSON or
// an overlong row sets stopped_, and later calls give the end or the read failure.
constexpr std::size_t chunk = 65536;
// Readable bytes behind the NUL after what was read, for stop_finder.
constexpr std::size_t scan_slack = 32;
// A record this long fits no field: what is here is enough to refuse it,
// and nothing behind it is read.
constexpr std::size_t longest_record = std::size_t{1} << 20;

// Folds A to Z alone, whatever the locale; other bytes, those of UTF-8 sequences among them, come
// back as they are.
constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// A plain char may be signed, so a byte from 0x80 on would otherwise turn into a negative int.
constexpr unsigned char byte_of(char c) {
    return static_cast<unsigned char>(c);
}

bool all_storable(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return field_can_store(byte_of(c)); });
}

long line_ends(const char* from, const char* to) {
    return static_cast<long>(std::count(from, to, '\n'));
}

std::string columns_text(int n) {
    std::string text = std::to_string(n);
    text += n == 1 ? " column" : " columns";
    return text;
}

// The value of a hex digit in either case, or -1 for any other byte, so callers must test the sign
// before they shift.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Gives the column's number counted from 1, or 0 with the reason in why. For a header of Text and
// text, asking for text finds the second by its exact spelling, while TEXT matches both only when
// folded and is refused.
int column_by_name(const std::vector<std::string_view>& names, std::string_view name,
                   std::string& why) {
    auto count = [&](auto same) { return std::count_if(names.begin(), names.end(), same); };
    auto exact = [&](std::string_view n) { return n == name; };
    auto folded = [&](std::string_view n) {
        return std::equal(n.begin(), n.end(), name.begin(), name.end(),
                          [](char a, char b) { return ascii_lower(a) == ascii_lower(b); });
    };
    // A header that spells a name twice, in two cases, still has the one
    // spelled as given.
    const auto exacts = count(exact);
    const auto folds = count(folded);
    // One exact match is enough even when folding finds more. Without it, a single folded match
    // will do: Name finds name in a header of id and name, and gives 2.
    if (exacts == 1 || folds == 1) {
        const auto at = exacts == 1 ? std::find_if(names.begin(), names.end(), exact)
                                    : std::find_if(names.begin(), names.end(), folded);
        return static_cast<int>(at - names.begin() + 1);
    }
    if (folds > 1) {
        why = "column " + quoted(name) + " is in the header twice";
        return 0;
    }
    why = "no column " + quoted(name) + " in the header:";
    for (std::size_t i = 0; i < names.size(); ++i) {
        why += i == 0 ? " " : ", ";
        why += quoted(names[i]);
    }
    return 0;
}

// Members are initialized in the order the class declares them, so separator_ and escape_ must be
// declared before stop_, which is built from them. Only tsv has an escape of its own; elsewhere
// escape_ repeats the separator and adds no stop. data_ starts as NULs, so a look at the first
// byte is valid before any read.
record_reader::record_reader(int fd, record_format format, const column_choice& column)
    : fd_(fd),
      format_(format),
      column_(column),
      separator_(format == record_format::csv   ? ','
                 : format == record_format::tsv ? '\t'
                                                : '\n'),
      escape_(format == record_format::tsv ? '\\' : separator_),
      quote_(format == record_format::csv ? '"' : '\0'),
      stop_(separator_, escape_),
      data_(1 + scan_slack, '\0') {
    // Lines have one column, and no header.
    decided_ = format == record_format::lines;
}

// Moves the unread bytes to the front and reads up to one chunk behind them. Pointers and offsets
// into data_ from before the call no longer hold, which is why a cut record is scanned anew. False
// means the end or a failure, told apart by failed_; after either, nothing more is read.
bool record_reader::fill() {
    if (ended_) return false;
    const std::size_t kept = end_ - begin_;
    std::memmove(data_.data(), data_.data() + begin_, kept);
    begin_ = 0;
    end_ = kept;
    // Room for two reads at once, so that what a record keeps of the last
    // one seldom makes it grow.
    const std::size_t needed = kept + chunk + 1 + scan_slack;
    // With nothing kept, the first call makes 2 * 65536 + 33 = 131105 bytes. That serves until
    // more than 65536 bytes are kept: 70000 need 135569, and the buffer grows to that.
    if (data_.size() < needed) data_.resize(std::max(needed, 2 * chunk + 1 + scan_slack));
    const long n = read_some(fd_, data_.data() + end_, chunk);
    if (n < 0) failed_ = true;
    if (n <= 0) {
        ended_ = true;
        data_[end_] = '\0';
        return false;
    }
    end_ += static_cast<std::size_t>(n);
    // The scans run without a bounds check and stop at this NUL, so it must be set again after
    // each read, over whatever older bytes lie there.
    data_[end_] = '\0';
    return true;
}

record_reader::result record_reader::next_slow(record& r) {
    r = record{};
    if (!started_) {
        started_ = true;
        // A read may give fewer than three bytes, so this goes on until the mark can be told or
        // the input ends.
        while (end_ - begin_ < 3 && fill()) {
        }
        if (std::string_view(data_.data() + begin_, end_ - begin_).starts_with("\xEF\xBB\xBF")) {
            begin_ += 3;
        }
    }
    if (stopped_) return failed_ ? result::failed : result::end;
    if (format_ == record_format::json) return next_json(r);
    const result got = next_delimited(r);
    // Stays false until the column is decided, and is false again once the reader has stopped.
    // JSON returns above and does not touch it.
    quick_ = decided_ && !stopped_;
    return got;
}

// Until the column is decided, all fields are kept, since the first record may be a header. After
// that the others are just counted: with text_column_ 2, a third field raises field_count_ and is
// dropped.
inline void record_reader::add_field(const field& f) {
    ++field_count_;
    if (!decided_) {
        fields_.push_back(f);
    } else if (field_count_ == text_column_) {
        chosen_ = f;
    }
}

// A field holds an offset, not a pointer, because decoded_ may move while later fields are
// appended to it.
std::string_view record_reader::field_text(const field& f) const {
    return f.decoded ? std::string_view(decoded_).substr(f.at, f.size)
                     : std::string_view(data_.data() + f.at, f.size);
}

// The tsv escapes of a field undone into decoded_; a backslash before any
// other byte stays, with it.
void record_reader::tsv_unescape(std::size_t first, std::size_t size) {
    const std::size_t at = decoded_.size();
    const char* p = data_.data() + first;
    const char* const end = p + size;
    while (p < end) {
        // A backslash that is the field's last byte has nothing to escape and is kept.
        if (*p != '\\' || p + 1 == end) {
            decoded_ += *p++;
            continue;
        }
        switch (p[1]) {
            case 't': decoded_ += '\t'; break;
            case 'n': decoded_ += '\n'; break;
            case 'r': decoded_ += '\r'; break;
            case '\\': decoded_ += '\\'; break;
            default: decoded_.append(p, 2); break;
        }
        p += 2;
    }
    // Judged after decoding, since an escape can bring in a byte, such as a line end, that the raw
    // field did not hold.
    const std::string_view text = std::string_view(decoded_).substr(at);
    add_field({at, text.size(), true, all_storable(text)});
}

// A quoted csv field from the quote at q, decoded: q ends behind its
// closing quote.
record_reader::scan record_reader::scan_csv_quoted(const char*& q, long& lines) {
    const char* const end = data_.data() + end_;
    const std::size_t at = decoded_.size();
    ++q;
    for (;;) {
        // Each turn copies up to the next quote. In "a""b" the first stretch is a, the doubled
        // quote adds one quote, and the second stretch is b, which gives a"b.
        const auto* quote =
            static_cast<const char*>(std::memchr(q, '"', static_cast<std::size_t>(end - q)));
        if (quote == nullptr) {
            if (!ended_) return scan::more;
            lines += line_ends(q, end);
            decoded_.append(q, end);
            q = end;
            fault_ = "its quoted field is not closed";
            return scan::fault;
        }
        lines += line_ends(q, quote);
        decoded_.append(q, quote);
        // A quote as the last byte read may close the field or be the first of a doubled pair; the
        // next byte decides. At the end of input the NUL stands there, and the quote closes.
        if (quote + 1 == end && !ended_) return scan::more;
        if (quote[1] != '"') {
            q = quote + 1;
            break;
        }
        decoded_ += '"';
        q = quote + 2;
    }
    const std::string_view text = std::string_view(decoded_).substr(at);
    add_field({at, text.size(), true, all_storable(text)});
    return scan::done;
}

// One record from begin_: its fields, where it ends and the line ends in
// it; more when it does not end within what was read.
record_reader::scan record_reader::scan_record() {
    fields_.clear();
    field_count_ = 0;
    decoded_.clear();
    fault_ = nullptr;
    const char* const base = data_.data();
    const char* const end = base + end_;
    const char* q = base + begin_;
    long lines = 0;
    const char separator = separator_;
    for (;;) {
        // Quoting counts only at a field's first byte; a quote further on is plain text. Reading
        // *q before the test against end is valid because of the NUL there.
        if (format_ == record_format::csv && *q == '"' && q != end) {
            const scan s = scan_csv_quoted(q, lines);
            if (s == scan::more) return s;
            if (s == scan::done && *q != ',' && *q != '\n' && !(*q == '\r' && q[1] == '\n') &&
                q != end) {
                // A carriage return at the end of the bytes read may be half of a CRLF, so it is
                // no fault until the next byte is known.
                if (*q == '\r' && q + 1 == end && !ended_) return scan::more;
                fault_ = "text follows its closing quote";
            }
            if (fault_ != nullptr) {
                // The rest of the line goes with the faulty record.
                const auto* lf = static_cast<const char*>(
                    std::memchr(q, '\n', static_cast<std::size_t>(end - q)));
                if (lf == nullptr && !ended_) return scan::more;
                q = lf == nullptr ? end : lf + 1;
                lines += lf == nullptr ? 0 : 1;
                break;
            }
        } else {
            const char* from = q;
            bool clean = true;
            bool escapes = false;
            for (;;) {
                // The NUL behind the bytes stops it in time.
                q = stop_.next(q);
                const char c = *q;
                // The separator is tested before the escape, which is the same byte except in tsv.
                // There a backslash does not protect a real tab after it: the tab still ends the
                // field.
                if (c == '\n' || c == separator) break;
                // A NUL may also be part of the input, so the position, not the byte, tells the
                // end.
                if (q == end) {
                    if (!ended_) return scan::more;
                    break;
                }
                if (c == '\r') {
                    if (q + 1 == end && !ended_) return scan::more;
                    // CRLF ends the line and stays out of the field. A lone carriage return is
                    // content, and marks the field as not clean.
                    if (q[1] == '\n') break;
                    clean = false;
                } else if (c == escape_) {
                    escapes = true;
                } else if (!field_can_store(byte_of(c))) {
                    clean = false;
                }
                ++q;
            }
            const auto first = static_cast<std::size_t>(from - base);
            const auto size = static_cast<std::size_t>(q - from);
            if (escapes) {
                tsv_unescape(first, size);
            } else {
                add_field({first, size, false, clean});
            }
        }
        // A last record without a line end stops here, and adds no line. Input ending in a, still
        // gives two fields, as the loop goes round once more behind the comma for the empty one.
        if (q == end) break;
        // For lines the separator is the line end itself, so it must fall through and finish the
        // record.
        if (*q == separator && separator != '\n') {
            ++q;
            continue;
        }
        q += *q == '\r' ? 2 : 1;
        ++lines;
        break;
    }
    record_end_ = static_cast<std::size_t>(q - base);
    record_lines_ = lines;
    return scan::done;
}

// The count is checked before chosen_ is used, because a short row leaves the field of an earlier
// row there. Moving begin_ drops no bytes: they stay in data_ until the next fill().
void record_reader::take_column(record& r) {
    r.line = line_;
    if (fault_ != nullptr) {
        r.fault = fault_;
    } else if (field_count_ != columns_ || field_count_ < text_column_) {
        // Rows of a table have the same fields (RFC 4180): one more or less
        // is a field lost or shifted, not a text to guess at.
        column_fault_ = "has " + columns_text(field_count_);
        if (field_count_ != columns_) {
            column_fault_ += header_ ? ", the header " : ", the first record ";
            column_fault_ += std::to_string(columns_);
        } else {
            column_fault_ += ", too few for column ";
            column_fault_ += std::to_string(text_column_);
        }
        // Points into a member, so it outlives this call, but the next row with a wrong count
        // overwrites it.
        r.fault = column_fault_.c_str();
    } else {
        r.text = field_text(chosen_);
        r.clean = chosen_.clean;
    }
    line_ += record_lines_;
    begin_ = record_end_;
}

record_reader::result record_reader::next_delimited(record& r) {
    for (;;) {
        // Looked at only between records, so a line end at the end of the input does not make an
        // empty record after it.
        if (begin_ == end_ && !fill()) return failed_ ? result::failed : result::end;
        scan s = scan_record();
        while (s == scan::more) {
            if (end_ - begin_ > longest_record) {
                r.line = line_;
                r.fault = "a record longer than 1 MiB";
                stopped_ = true;
                return result::record;
            }
            // The result can be ignored: when nothing more comes, ended_ is set, and the next scan
            // finishes with what is there instead of asking for more.
            fill();
            s = scan_record();
        }
        if (format_ != record_format::lines && !decided_) {
            decided_ = true;
            const result first = first_delimited();
            if (first != result::record) return first;
            // A record takes at least one byte, so begin_ equals record_end_ here only if
            // first_delimited() moved it past a header. Otherwise the first record is data and is
            // given out below.
            if (begin_ == record_end_) continue;  // a header, taken
        }
        take_column(r);
        return result::record;
    }
}

// The first record of tsv or csv decides the column, and whether it is a
// header; a header is taken here, and begin_ moves past it.
record_reader::result record_reader::first_delimited() {
    const char* const own_header[] = {"number", "text"};
    const bool own = fault_ == nullptr && fields_.size() == 2 &&
                     field_text(fields_[0]) == own_header[0] &&
                     field_text(fields_[1]) == own_header[1];
    const bool header = own || column_.header || !column_.name.empty();
    columns_ = static_cast<int>(fields_.size());
    header_ = header;
    if (!column_.name.empty()) {
        std::vector<std::string_view> names;
        for (const field& f : fields_) names.push_back(field_text(f));
        text_column_ = column_by_name(names, column_.name, usage_);
        if (text_column_ == 0) return result::usage;
    } else if (column_.number > 0) {
        text_column_ = column_.number;
    } else if (own) {
        text_column_ = 2;
    } else if (fields_.size() > 1) {
        usage_ = "found ";
        usage_ += std::to_string(fields_.size());
        usage_ += " columns; choose one with --column";
        return result::usage;
    }
    // add_field() put this record's fields in fields_ and not in chosen_, so the chosen one is set
    // here in case the record is data. If it is too short, take_column() reports that.
    if (fields_.size() >= static_cast<std::size_t>(text_column_)) {
        chosen_ = fields_[static_cast<std::size_t>(text_column_ - 1)];
    }
    if (header) {
        line_ += record_lines_;
        begin_ = record_end_;
    }
    return result::record;
}

// The next byte as 0 to 255 without taking it, or -1 at the end. It may call fill() and so move
// the buffer, which is why JSON strings are gathered in strings of their own.
int record_reader::peek() {
    if (begin_ == end_ && !fill()) return -1;
    return byte_of(data_[begin_]);
}

void record_reader::skip_space() {
    // The one place where JSON lines are counted. That is enough, since a raw line end inside a
    // string is refused. CRLF counts once, by its line feed.
    for (int c = peek(); c == ' ' || c == '\t' || c == '\n' || c == '\r'; c = peek()) {
        if (c == '\n') ++line_;
        ++begin_;
    }
}

record_reader::result record_reader::json_fault(record& r, const char* why) {
    stopped_ = true;
    // A failed read cuts the text short, so it is reported as the failure it is and not as bad
    // JSON.
    if (failed_) return result::failed;
    r = record{};
    r.line = line_;
    r.fault = why;
    return result::record;
}

// A JSON string from its opening quote into out, its escapes undone.
bool record_reader::json_string(std::string& out) {
    out.clear();
    ++begin_;
    auto put = [&out](char c) {
        // Keeps at most longest_record + 1 bytes, still enough to show the text as too long. The
        // rest is parsed to the closing quote, so the reader stays in step, but takes no memory.
        if (out.size() <= longest_record) out += c;
    };
    for (;;) {
        const int c = peek();
        if (c < 0) {
            json_why_ = "not JSON: a string is not closed";
            return false;
        }
        ++begin_;
        if (c == '"') break;
        if (c < 0x20) {
            json_why_ = "not JSON: a control character in a string";
            return false;
        }
        if (c != '\\') {
            put(static_cast<char>(c));
            continue;
        }
        const int e = peek();
        ++begin_;
        // The two strings match by position: n is at index 5 of plain, and index 5 of meant is the
        // line feed.
        constexpr std::string_view plain = "\"\\/bfnrt";
        constexpr std::string_view meant = "\"\\/\b\f\n\r\t";
        if (e >= 0 && e != 'u') {
            const std::size_t i = plain.find(static_cast<char>(e));
            if (i == std::string_view::npos) {
                json_why_ = "not JSON: a bad escape in a string";
                return false;
            }
            put(meant[i]);
            continue;
        }
        auto hex4 = [this](char32_t& code) {
            // Four hex digits, the highest first: 00e9 gives 0xE9. A byte that is no digit is left
            // unread.
            code = 0;
            for (int i = 0; i < 4; ++i) {
                const int h = peek();
                const int v = h < 0 ? -1 : hex_value(static_cast<char>(h));
                if (v < 0) return false;
                ++begin_;
                code = code << 4U | static_cast<char32_t>(v);
            }
            return true;
        };
        char32_t code = 0;
        if (e != 'u' || !hex4(code)) {
            json_why_ = "not JSON: a bad escape in a string";
            return false;
        }
        bool lone = code >= 0xDC00 && code <= 0xDFFF;
        // A high surrogate needs a low one right behind it. D83D and DE00 give 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600. Without a pair the sum means nothing, and the test of lone below
        // keeps it from being used.
        if (code >= 0xD800 && code <= 0xDBFF) {
            char32_t low = 0;
            bool paired = peek() == '\\';
            if (paired) {
                ++begin_;
                paired = peek() == 'u';
            }
            if (paired) {
                ++begin_;
                paired = hex4(low) && low >= 0xDC00 && low <= 0xDFFF;
            }
            lone = !paired;
            code = 0x10000 + ((code - 0xD800) << 10U) + (low - 0xDC00);
        }
        if (lone) {
            json_why_ = "not JSON: a lone surrogate in a string";
            return false;
        }
        char bytes[4];
        const std::size_t n = utf8_bytes(code, bytes);
        for (std::size_t i = 0; i < n; ++i) put(bytes[i]);
    }
    return true;
}

// Any JSON value, read and dropped.
bool record_reader::json_skip(int depth) {
    // Callers start at 1 and each array or object adds one, so a value inside 64 of them is
    // refused. This bounds the recursion, whatever the input.
    if (depth > 64) {
        json_why_ = "not JSON: nested too deeply";
        return false;
    }
    skip_space();
    const int c = peek();
    if (c == '"') return json_string(json_skipped_);
    if (c == '[' || c == '{') {
        const char close = c == '[' ? ']' : '}';
        ++begin_;
        skip_space();
        // An empty array or object may close only here. After a comma a value or a name must
        // follow, so [1,] is refused.
        if (peek() == close) {
            ++begin_;
            return true;
        }
        for (;;) {
            if (close == '}') {
                if (!json_member_name(json_skipped_)) return false;
            }
            if (!json_skip(depth + 1)) return false;
            skip_space();
            const int n = peek();
            ++begin_;
            if (n == close) return true;
            if (n != ',') {
                json_why_ = close == ']' ? "not JSON: expected ',' or ']'"
                                         : "not JSON: expected ',' or '}'";
                return false;
            }
        }
    }
    // A number or a literal.
    std::size_t taken = 0;
    // Takes the whole run as one value, so -1.5e+3 and null each go in one piece. The test for -1
    // comes first because isalnum takes no negative value but EOF.
    for (int b = peek(); b >= 0 && (std::isalnum(b) != 0 || b == '-' || b == '+' || b == '.');
         b = peek()) {
        ++begin_;
        ++taken;
    }
    if (taken == 0) {
        json_why_ = "not JSON: expected a value";
        return false;
    }
    return true;
}

// A member's name and the colon after it, into name.
bool record_reader::json_member_name(std::string& name) {
    skip_space();
    if (peek() != '"' || !json_string(name)) {
        json_why_ = "not JSON: an object's member has no name";
        return false;
    }
    skip_space();
    if (peek() != ':') {
        json_why_ = "not JSON: expected ':'";
        return false;
    }
    ++begin_;
    return true;
}

// An object of the array: its text, or its hex, which wins.
bool record_reader::json_object(record& r) {
    ++begin_;
    bool has_text = false;
    bool has_hex = false;
    skip_space();
    if (peek() == '}') {
        ++begin_;
    } else {
        for (;;) {
            if (!json_member_name(json_key_)) return false;
            skip_space();
            // A text or hex that is not a string goes to json_skip() and counts as absent, so
            // {"text": 5} ends as an object without either. Of two members with the same name the
            // later string stays.
            if (json_key_ == "text" && peek() == '"') {
                if (!json_string(json_text_)) return false;
                has_text = true;
            } else if (json_key_ == "hex" && peek() == '"') {
                if (!json_string(json_hex_)) return false;
                has_hex = true;
            } else if (!json_skip(1)) {
                return false;
            }
            skip_space();
            const int n = peek();
            ++begin_;
            if (n == '}') break;
            if (n != ',') {
                json_why_ = "not JSON: expected ',' or '}'";
                return false;
            }
        }
    }
    if (has_hex) {
        json_bytes_.clear();
        // The size must be even before the loop, which reads two digits a step: 4a6f gives the
        // bytes 4A and 6F.
        if (json_hex_.size() % 2 != 0) r.fault = "its hex is not pairs of hex digits";
        for (std::size_t i = 0; r.fault == nullptr && i < json_hex_.size(); i += 2) {
            const int high = hex_value(json_hex_[i]);
            const int low = hex_value(json_hex_[i + 1]);
            if (high < 0 || low < 0) {
                r.fault = "its hex is not pairs of hex digits";
                break;
            }
            json_bytes_ += static_cast<char>(high << 4 | low);
        }
        r.text = json_bytes_;
        r.stored = true;
    } else if (has_text) {
        r.text = json_text_;
    } else {
        r.fault = "an object without text or hex";
    }
    return true;
}

record_reader::result record_reader::next_json(record& r) {
    skip_space();
    // The states run from start over first to item, and to end at the closing bracket. In first no
    // comma is due yet; in item an element has been read, and a comma or the bracket must come
    // before the next.
    if (json_ == json_at::start) {
        if (peek() != '[') return json_fault(r, "not JSON: expected an array");
        ++begin_;
        json_ = json_at::first;
        skip_space();
        if (peek() == ']') {
            ++begin_;
            json_ = json_at::end;
        }
    } else if (json_ == json_at::item) {
        const int c = peek();
        ++begin_;
        if (c == ']') {
            json_ = json_at::end;
        } else if (c != ',') {
            return json_fault(
                r, c < 0 ? "not JSON: the array is not closed" : "not JSON: expected ',' or ']'");
        }
    }
    if (json_ == json_at::end) {
        // Set before looking further, so that a later call returns at once in next_slow() and does
        // not parse again.
        stopped_ = true;
        skip_space();
        if (peek() >= 0) return json_fault(r, "not JSON: text follows the array");
        return failed_ ? result::failed : result::end;
    }
    json_ = json_at::item;
    skip_space();
    // JSON is UTF-8, whatever the locale.
    r.utf8 = true;
    r.line = line_;
    const int c = peek();
    if (c == '"') {
        if (!json_string(json_text_)) return json_fault(r, json_why_);
        r.text = json_text_;
        return result::record;
    }
    if (c == '{') {
        const long line = line_;
        if (!json_object(r)) return json_fault(r, json_why_);
        r.line = line;
        return result::record;
    }
    if (c < 0) return json_fault(r, "not JSON: the array is not closed");
    const long line = line_;
    if (!json_skip(1)) return json_fault(r, json_why_);
    // The value was sound JSON of the wrong kind, such as a number, so this record alone is faulty
    // and the array goes on. The line is where the value began, as skipping it may have moved
    // line_.
    r.line = line;
    r.fault = "neither a text nor an object";
    return result::record;
}

}  // namespace league
