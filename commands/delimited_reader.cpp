// SPDX-License-Identifier: MIT
#include "commands/delimited_reader.h"

#include <algorithm>
#include <cstring>

#include "data/field_rules.h"
#include "terminal/reporter.h"

namespace league {

namespace {

// Reads tsv and csv one record at a time and hands out the text of one chosen column. next_slow
// lets the input's opening answer first, then calls next_delimited, which has scan_record find the
// fields and passes over blank records. The first record that is not blank goes to
// first_delimited, which settles the column count, the text column and whether it is a header.
// From then on add_field keeps only the chosen field, and take_column makes a text or a fault of
// the record. scan_record only notes the end in record_end_; begin and the line number move once
// the record is dealt with.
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

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

}  // namespace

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
    // One exact match wins over any number of folded ones, and without it a single folded match
    // will do. In the header Name,name the name "name" gives 2, while "NAME" is refused, having no
    // exact match and two folded ones.
    if (exacts == 1 || folds == 1) {
        const auto at = exacts == 1 ? std::find_if(names.begin(), names.end(), exact)
                                    : std::find_if(names.begin(), names.end(), folded);
        return static_cast<int>(at - names.begin() + 1);
    }
    if (folds > 1) {
        why = "column " + quote(name) + " is in the header twice";
        return 0;
    }
    why = "no column " + quote(name) + " in the header:";
    for (std::size_t i = 0; i < names.size(); ++i) {
        why += i == 0 ? " " : ", ";
        why += quote(names[i]);
    }
    return 0;
}

// csv has no escape byte of its own, so escape_ repeats the separator; tsv has no quote, which
// '\0' stands for. settings.delimiter counts for csv only.
delimited_reader::delimited_reader(int fd, record_format format, const column_choice& column,
                                   const input_settings& settings)
    : in_(fd, settings.encoding),
      column_(column),
      separator_(format == record_format::csv ? settings.delimiter : '\t'),
      escape_(format == record_format::csv ? settings.delimiter : '\\'),
      quote_(format == record_format::csv ? '"' : '\0'),
      // csv's quote stops the quick path's scan too: it opens and closes
      // the fields it reads.
      stop_(separator_, quote_ != '\0' ? quote_ : escape_) {}

next_result delimited_reader::next_slow(record& r) {
    if (const std::optional<next_result> done = in_.opening(r, stopped_)) return *done;
    const next_result got = next_delimited(r);
    quick_ = decided_ && !stopped_;
    return got;
}

inline void delimited_reader::add_field(const field& f) {
    ++field_count_;
    filled_ = filled_ || f.size != 0;
    // first_delimited looks at all fields of the first record, so they are kept until then. Later
    // ones are only counted, but for the chosen one: with text_column_ 2 the second call sets
    // chosen_.
    if (!decided_) {
        fields_.push_back(f);
    } else if (field_count_ == text_column_) {
        chosen_ = f;
    }
}

std::string_view delimited_reader::field_text(const field& f) const {
    // Fields are held as offsets, since decoded_ may move as it grows. The view lasts only until
    // the next scan clears decoded_ or the input buffer changes.
    return f.decoded ? std::string_view(decoded_).substr(f.at, f.size)
                     : std::string_view(in_.data.data() + f.at, f.size);
}

// The tsv escapes of a field undone into decoded_; a backslash before any
// other byte stays, with it.
void delimited_reader::tsv_unescape(std::size_t first, std::size_t size) {
    const std::size_t at = decoded_.size();
    const char* p = in_.data.data() + first;
    const char* const end = p + size;
    while (p < end) {
        // A backslash that ends the field has nothing to escape and is kept. In all, a\tb\x
        // becomes a, a tab, b, then \x unchanged.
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
    const std::string_view text = std::string_view(decoded_).substr(at);
    add_field({at, text.size(), true, all_storable(text)});
}

// A quoted csv field from the quote at q, decoded: q ends behind its
// closing quote.
scan_state delimited_reader::scan_csv_quoted(const char*& q, long& lines) {
    const char* const end = in_.data.data() + in_.end;
    const std::size_t at = decoded_.size();
    ++q;
    for (;;) {
        const auto* closing =
            static_cast<const char*>(std::memchr(q, '"', static_cast<std::size_t>(end - q)));
        if (closing == nullptr) {
            if (!in_.ended) return scan_state::more;
            lines += line_ends(q, end);
            decoded_.append(q, end);
            q = end;
            fault_ = "its quoted field is not closed";
            return scan_state::fault;
        }
        lines += line_ends(q, closing);
        decoded_.append(q, closing);
        // A quote at the end of what was read may be the first of a doubled pair, which only the
        // next byte can tell.
        if (closing + 1 == end && !in_.ended) return scan_state::more;
        if (closing[1] != '"') {
            q = closing + 1;
            break;
        }
        // A doubled quote stands for one and the field goes on: "a ""b""" yields a "b".
        decoded_ += '"';
        q = closing + 2;
    }
    const std::string_view text = std::string_view(decoded_).substr(at);
    add_field({at, text.size(), true, all_storable(text)});
    return scan_state::done;
}

// One record from begin: its fields, where it ends and the line ends in
// it; more when it does not end within what was read.
scan_state delimited_reader::scan_record() {
    // A scan that ran out of input is started again from begin, so everything it gathers must be
    // emptied first.
    fields_.clear();
    field_count_ = 0;
    filled_ = false;
    decoded_.clear();
    fault_ = nullptr;
    const char* const base = in_.data.data();
    const char* const end = base + in_.end;
    const char* q = base + in_.begin;
    long lines = 0;
    const char separator = separator_;
    for (;;) {
        // The test of quote_ against '\0' keeps a NUL byte in tsv from opening a quoted field. *q
        // is read before q is compared with end, so the buffer needs a readable byte behind its
        // data.
        if (*q == quote_ && quote_ != '\0' && q != end) {
            const scan_state s = scan_csv_quoted(q, lines);
            if (s == scan_state::more) return s;
            if (s == scan_state::done && *q != separator && *q != '\n' &&
                !(*q == '\r' && q[1] == '\n') && q != end) {
                if (*q == '\r' && q + 1 == end && !in_.ended) return scan_state::more;
                fault_ = "text follows its closing quote";
            }
            if (fault_ != nullptr) {
                // The rest of the line goes with the faulty record.
                const auto* lf = static_cast<const char*>(
                    std::memchr(q, '\n', static_cast<std::size_t>(end - q)));
                if (lf == nullptr && !in_.ended) return scan_state::more;
                q = lf == nullptr ? end : lf + 1;
                lines += lf == nullptr ? 0 : 1;
                break;
            }
        } else {
            const char* from = q;
            bool clean = true;
            bool escapes = false;
            q = field_end(stop_, in_, q, separator, escape_, clean, escapes);
            if (q == nullptr) return scan_state::more;
            const auto first = static_cast<std::size_t>(from - base);
            const auto size = static_cast<std::size_t>(q - from);
            if (escapes) {
                tsv_unescape(first, size);
            } else {
                add_field({first, size, false, clean});
            }
        }
        if (q == end) break;
        if (*q == separator) {
            ++q;
            continue;
        }
        q += *q == '\r' ? 2 : 1;
        ++lines;
        break;
    }
    record_end_ = static_cast<std::size_t>(q - base);
    record_lines_ = lines;
    return scan_state::done;
}

void delimited_reader::take_column(record& r) {
    r.line = line_;
    if (fault_ != nullptr) {
        r.fault = fault_;
    } else if (field_count_ != columns_ || field_count_ < text_column_) {
        // Rows of a table have the same fields (RFC 4180): one more or less
        // is a field lost or shifted, not a text to guess at.
        column_fault_ = "has " + columns_text(field_count_);
        // After a header of 3 columns a row of 2 "has 2 columns, the header 3". When the counts
        // agree, the column asked for is beyond both: "has 3 columns, too few for column 5".
        if (field_count_ != columns_) {
            column_fault_ += header_ ? ", the header " : ", the first record ";
            column_fault_ += std::to_string(columns_);
        } else {
            column_fault_ += ", too few for column ";
            column_fault_ += std::to_string(text_column_);
        }
        r.fault = column_fault_.c_str();
        column_refused_ = true;
    } else {
        r.text = field_text(chosen_);
        r.clean = chosen_.clean;
        r.stored = in_.as_stored;
        r.utf8 = in_.utf8;
        r.copy = own_;
        if (in_.bad_within(line_, line_ + std::max(record_lines_, 1L) - 1)) {
            in_.refuse_bad_line(r);
        }
    }
    line_ += record_lines_;
    in_.begin = record_end_;
}

next_result delimited_reader::next_delimited(record& r) {
    for (;;) {
        if (in_.begin == in_.end && !in_.fill()) {
            return in_.failed ? next_result::failed : next_result::end;
        }
        if (!in_.whole([this] { return scan_record(); })) {
            // Refused, and the lines behind it read on, so that every bad
            // one is counted.
            r.line = line_;
            r.fault = too_long_fault;
            // In csv a line feed inside quotes does not end the record, so skipping has to follow
            // the quotes; a tsv record ends with its line.
            line_ += quote_ != '\0' ? in_.skip_record(quote_, separator_) : in_.skip_line();
            return next_result::record;
        }
        // A spreadsheet's empty row, or an empty line, holds no text.
        if (fault_ == nullptr && !filled_) {
            // A csv row such as ,, is passed over, but its lines still count, so that later
            // messages name the right line. A faulty record does not come here, even with no text
            // in it.
            line_ += record_lines_;
            in_.begin = record_end_;
            continue;
        }
        if (!decided_) {
            decided_ = true;
            const next_result first = first_delimited();
            if (first != next_result::record) return first;
            // Only a taken header moves begin to record_end_. A record holds at least one byte, so
            // otherwise the two differ and this one is data.
            if (in_.begin == record_end_) continue;  // a header, taken
        }
        take_column(r);
        return next_result::record;
    }
}

// The first record decides the column, and whether it is a header; a
// header is taken here, and begin moves past it.
next_result delimited_reader::first_delimited() {
    const char* const own_header[] = {"number", "text"};
    const bool own = fault_ == nullptr && fields_.size() == 2 &&
                     field_text(fields_[0]) == own_header[0] &&
                     field_text(fields_[1]) == own_header[1];
    // Naming a column makes the first record a header even without --header, for the name can only
    // be found there.
    const bool header = own || column_.header || !column_.name.empty();
    columns_ = static_cast<int>(fields_.size());
    header_ = header;
    // No comma outside quotes, but another separator: a guess only said
    // when the columns do not fit, never acted on.
    if (separator_ == ',' && fields_.size() == 1 && fault_ == nullptr) {
        const std::string_view first = field_text(fields_[0]);
        long most = 0;
        for (const char c : {';', '|', '\t'}) {
            const auto n = static_cast<long>(std::count(first.begin(), first.end(), c));
            // Strictly more, so a tie stays with the one tried first: a;b|c suggests ';'.
            if (n > most) {
                most = n;
                seems_separated_by_ = c;
            }
        }
    }
    own_ = own;
    // A name goes before a number, and a number before column 2 of the number,text header. Without
    // any of them more than one column is a usage error, since nothing says which holds the text.
    if (!column_.name.empty()) {
        std::vector<std::string_view> names(fields_.size());
        std::transform(fields_.begin(), fields_.end(), names.begin(),
                       [&](const field& f) { return field_text(f); });
        text_column_ = column_by_name(names, column_.name, usage_);
        if (text_column_ == 0) {
            column_refused_ = true;
            return next_result::usage;
        }
    } else if (column_.number > 0) {
        text_column_ = column_.number;
    } else if (own) {
        text_column_ = 2;
    } else if (fields_.size() > 1) {
        usage_ = "found ";
        usage_ += std::to_string(fields_.size());
        usage_ += " columns; choose one with --column";
        return next_result::usage;
    }
    // add_field only filled fields_ for this record, so chosen_ is set here in case it is data.
    // Where it has too few fields, take_column refuses it before chosen_ is read.
    if (fields_.size() >= static_cast<std::size_t>(text_column_)) {
        chosen_ = fields_[static_cast<std::size_t>(text_column_ - 1)];
    }
    if (header) {
        line_ += record_lines_;
        in_.begin = record_end_;
    }
    return next_result::record;
}

}  // namespace league
