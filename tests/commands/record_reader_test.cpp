// SPDX-License-Identifier: MIT
// The records of standard input wherever the reads of it end: a record that
// the end of one read cuts in two is read as a whole, in every format.
#include "commands/record_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

struct read_record {
    std::string text;
    long line;
    std::string fault;
};

std::vector<read_record> records_of(const std::string& bytes, record_format format,
                                    const column_choice& column = {},
                                    const input_settings& settings = {}) {
    scratch_dir dir;
    write_file(dir.file("input"), bytes);
    const int fd = ::open(dir.file("input").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    record_reader reader(fd, format, column, settings);
    std::vector<read_record> got;
    record r;
    for (;;) {
        const record_reader::result result = reader.next(r);
        if (result != record_reader::result::record) {
            EXPECT_EQ(result, record_reader::result::end);
            break;
        }
        got.push_back({std::string(r.text), r.line, r.fault != nullptr ? r.fault : ""});
    }
    ::close(fd);
    return got;
}

struct boundary_case {
    const char* name;
    record_format format;
    std::string header;   // before the filler
    std::string filler;   // a record of 21 bytes whose text is "f"
    std::string special;  // the record that the end of a read cuts
    std::string text;     // the special record's text
    long lines;           // the physical lines that it spans
};

// Reads of standard input come 65,536 bytes at a time from a file: the
// special record is moved over that border a byte at a time.
TEST(record_reader, reads_a_record_whole_across_the_end_of_a_read) {
    const std::vector<boundary_case> cases = {
        {"lines_crlf", record_format::lines, "", "f                   \n", "a b\r\n", "a b", 1},
        {"csv_quoted", record_format::csv, "number,text\n", "1,f                 \n",
         "2,\"q,\"\"x\"\"\"\r\n", "q,\"x\"", 1},
        {"csv_quoted_line_end", record_format::csv, "number,text\n", "1,f                 \n",
         "2,\"a\r\nb\"\n", "a\r\nb", 2},
        {"tsv_escapes", record_format::tsv, "number\ttext\n", "1\tf                 \n",
         "2\ta\\tb\\\\\r\n", "a\tb\\", 1},
        {"json", record_format::json, "[\n", "\"f                \",\n",
         "{\"number\": 2, \"text\": \"\\u00e9\", \"hex\": \"c3a9\"},\n", "\xC3\xA9", 1},
    };
    constexpr std::size_t read_size = 65536;
    for (const boundary_case& c : cases) {
        const std::string last = c.format == record_format::json    ? "\"z\"]\n"
                                 : c.format == record_format::lines ? "z\n"
                                 : c.format == record_format::csv   ? "3,z\n"
                                                                    : "3\tz\n";
        for (std::size_t shift = 1; shift <= c.special.size(); ++shift) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(shift));
            // The special record starts shift bytes before the border: the
            // fillers reach there, the first one's text longer by blanks.
            const std::size_t start = read_size - shift;
            std::string bytes = c.header;
            std::size_t fillers = 0;
            while (bytes.size() + c.filler.size() <= start) {
                bytes += c.filler;
                ++fillers;
            }
            bytes.insert(c.header.size() + c.filler.find('f') + 1,
                         std::string(start - bytes.size(), ' '));
            ASSERT_EQ(bytes.size(), start);
            bytes += c.special + last;
            const std::vector<read_record> got = records_of(bytes, c.format);
            ASSERT_EQ(got.size(), fillers + 2);
            const read_record& special = got[fillers];
            EXPECT_EQ(special.text, c.text);
            EXPECT_EQ(special.fault, "");
            const long first_line = c.header.empty() ? 1 : 2;
            EXPECT_EQ(special.line, first_line + static_cast<long>(fillers));
            EXPECT_EQ(got.back().text, "z");
            EXPECT_EQ(got.back().line, special.line + c.lines);
        }
    }
}

struct fields_case {
    const char* name;
    record_format format;
    column_choice column;
    std::string input;
    std::vector<read_record> records;
};

bool operator==(const read_record& a, const read_record& b) {
    return a.text == b.text && a.line == b.line && a.fault == b.fault;
}

void PrintTo(const read_record& r, std::ostream* os) {
    *os << "{" << r.text.substr(0, 40) << ", " << r.line << ", " << r.fault << "}";
}

// Every record has the fields of the header, or of the first record: one
// more or less is refused by its line, on the quick path and the slow one.
TEST(record_reader, refuses_a_record_with_other_fields_than_the_first) {
    const std::string long_field(std::size_t{2} << 20, 'y');
    const std::vector<fields_case> cases = {
        {"csv_own_header",
         record_format::csv,
         {},
         "number,text\n1,a,b\n2,c\n3\n",
         {{"", 2, "has 3 columns, the header 2"},
          {"c", 3, ""},
          {"", 4, "has 1 column, the header 2"}}},
        {"tsv_own_header",
         record_format::tsv,
         {},
         "number\ttext\n1\ta\tb\n2\tc\n",
         {{"", 2, "has 3 columns, the header 2"}, {"c", 3, ""}}},
        {"csv_quoted_fields_counted",
         record_format::csv,
         {},
         "number,text\n1,x\n2,\"a,b\",\"c\"\n\"3\",\"d\"\n",
         {{"x", 2, ""}, {"", 3, "has 3 columns, the header 2"}, {"d", 4, ""}}},
        {"csv_one_column",
         record_format::csv,
         {},
         "a\nb,c\n\"d\",e\n\"f\"\n",
         {{"a", 1, ""},
          {"", 2, "has 2 columns, the first record 1"},
          {"", 3, "has 2 columns, the first record 1"},
          {"f", 4, ""}}},
        {"csv_a_column_beyond_them_all",
         record_format::csv,
         {3, {}, false},
         "a,b\nc,d\n",
         {{"", 1, "has 2 columns, too few for column 3"},
          {"", 2, "has 2 columns, too few for column 3"}}},
        {"csv_a_long_record_with_a_short_column",
         record_format::csv,
         {1, {}, true},
         "h,i\nx," + long_field + "\n",
         {{"", 2, "a record longer than 1 MiB"}}},
    };
    for (const fields_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(records_of(c.input, c.format, c.column), c.records);
    }
}

// A row of separators alone is blank and skipped; a field is found however
// far into the record it ends, and a CR LF ends a record as a LF does.
TEST(record_reader, skips_blank_rows_and_finds_fields_anywhere_in_a_record) {
    const std::string wide(40, 'w');
    const std::vector<fields_case> cases = {
        {"csv_blank_rows",
         record_format::csv,
         {2, {}, true},
         "a,b,c\n,,\nx," + wide + ",z\n,,\n,q,\n,,,\n,,x,\n",
         {{wide, 3, ""}, {"q", 5, ""}, {"", 7, "has 4 columns, the header 3"}}},
        {"tsv_crlf_and_long_fields",
         record_format::tsv,
         {2, {}, true},
         "h1\th2\r\n\t\r\n" + wide + "\t" + wide + "\r\n1\t\r\n2\tb\r\n",
         {{wide, 3, ""}, {"", 4, ""}, {"b", 5, ""}}},
        {"csv_quoted_blank_rows_and_quoted_fields",
         record_format::csv,
         {2, {}, true},
         "h1,h2\nx,y\n\"\",\"\"\n\"a\",\"b\"\n\"\",c\n\"d\",\"\"\n",
         {{"y", 2, ""}, {"b", 4, ""}, {"c", 5, ""}, {"", 6, ""}}},
        {"csv_short_records_in_one_block",
         record_format::csv,
         {},
         "number,text\n1,a\n2,b\n3,\n,\n4,d\n",
         {{"a", 2, ""}, {"b", 3, ""}, {"", 4, ""}, {"d", 6, ""}}},
    };
    for (const fields_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(records_of(c.input, c.format, c.column), c.records);
    }
}

struct quoted_case {
    const char* name;
    record_format format;
    std::string field;  // the text column as written
    read_record read;   // what it reads as; its line is 3
    // The lines that the field spans; 0 when nothing follows it, not even
    // a line end.
    long lines;
};

// A quoted field is read as written wherever its quotes fall: its first
// field is made longer a byte at a time, so that its quotes, doubled and
// single, cross the 16 and 32 bytes that a record's bytes are looked at by.
TEST(record_reader, reads_a_quoted_field_wherever_its_quotes_fall) {
    const std::string long_text = std::string(40, 'l') + "\"\"" + std::string(40, 'm');
    const std::vector<quoted_case> cases = {
        {"a_separator_inside", record_format::csv, "\"a,b\"\n", {"a,b", 3, ""}, 1},
        {"a_doubled_quote_inside", record_format::csv, "\"a\"\"b\"\n", {"a\"b", 3, ""}, 1},
        {"doubled_quotes_at_its_ends",
         record_format::csv,
         "\"\"\"x,\"\"\"\n",
         {"\"x,\"", 3, ""},
         1},
        {"a_quote_alone", record_format::csv, "\"\"\"\"\n", {"\"", 3, ""}, 1},
        {"an_empty_quoted_text", record_format::csv, "\"\"\n", {"", 3, ""}, 1},
        {"ended_by_cr_lf", record_format::csv, "\"a,b\"\r\n", {"a,b", 3, ""}, 1},
        {"a_tab_inside", record_format::csv, "\"a\tb\"\n", {"a\tb", 3, ""}, 1},
        {"a_line_feed_inside", record_format::csv, "\"a\nb\"\n", {"a\nb", 3, ""}, 2},
        {"longer_than_a_field_with_a_doubled_quote",
         record_format::csv,
         "\"" + long_text + "\"\n",
         {std::string(40, 'l') + "\"" + std::string(40, 'm'), 3, ""},
         1},
        {"a_quote_inside_an_unquoted_field", record_format::csv, "a\"b\n", {"a\"b", 3, ""}, 1},
        {"text_behind_the_closing_quote",
         record_format::csv,
         "\"a\"b\n",
         {"", 3, "text follows its closing quote"},
         1},
        {"a_cr_alone_behind_the_closing_quote",
         record_format::csv,
         "\"a\"\rb\n",
         {"", 3, "text follows its closing quote"},
         1},
        {"at_the_end_without_a_line_end", record_format::csv, "\"a,b\"", {"a,b", 3, ""}, 0},
        {"not_closed_at_the_end",
         record_format::csv,
         "\"a,b",
         {"", 3, "its quoted field is not closed"},
         0},
        {"quotes_are_text_in_tsv", record_format::tsv, "\"a\"\"b\"\n", {"\"a\"\"b\"", 3, ""}, 1},
    };
    for (const quoted_case& c : cases) {
        const char separator = c.format == record_format::csv ? ',' : '\t';
        for (std::size_t pad = 1; pad <= 34; ++pad) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(pad));
            // The header and the first record are read together, before
            // the reader knows its columns: the field is the second's.
            std::string input = std::string("h1") + separator + "h2\n" + "x" + separator + "y\n" +
                                std::string(pad, 'p') + separator + c.field;
            std::vector<read_record> expected = {{"y", 2, ""}, c.read};
            if (c.lines != 0) {
                input += std::string("q") + separator + "z\n";
                expected.push_back({"z", 3 + c.lines, ""});
            }
            EXPECT_EQ(records_of(input, c.format, {2, {}, true}), expected);
        }
    }
}

// UTF-16 is decoded as it is read: a line that a read cuts in two is one
// line, and only the line with a lone surrogate is refused, in every format,
// wherever the reads end.
TEST(record_reader, refuses_only_the_line_that_holds_no_utf16) {
    auto utf16le = [](const std::string& ascii) {
        std::string out;
        for (char c : ascii) out += {c, '\0'};
        return out;
    };
    const std::string lone_surrogate("\x00\xDC", 2);
    constexpr std::size_t read_size = 65536;
    for (const record_format format : {record_format::lines, record_format::csv}) {
        for (std::size_t shift = 0; shift < 48; ++shift) {
            SCOPED_TRACE((format == record_format::csv ? "csv " : "lines ") +
                         std::to_string(shift));
            // Filler lines of 20 characters, 42 bytes each, after the
            // mark: the lone surrogate goes from 76 bytes before the end of
            // the first read to 18 after it, a unit at a time.
            const std::size_t fillers = (read_size - 2 - 98) / 42;
            std::string bytes = "\xFF\xFE";
            for (std::size_t i = 0; i < fillers; ++i)
                bytes += utf16le("filler" + std::string(13, 'f') + "\n");
            bytes += utf16le(std::string(shift, 'p') + "\n");
            bytes += utf16le("cut across") + lone_surrogate + utf16le(" the read\n");
            bytes += utf16le("after\n");
            const std::vector<read_record> got = records_of(bytes, format, {}, {});
            ASSERT_EQ(got.size(), fillers + (shift == 0 ? 2 : 3));
            // Line numbers count the empty line that shift 0 makes.
            const long bad_line = static_cast<long>(fillers) + 2;
            for (const read_record& r : got) {
                EXPECT_EQ(r.fault.empty(), r.line != bad_line) << r.line << " " << r.fault;
            }
            EXPECT_EQ(got.back().text, "after");
            EXPECT_EQ(got.back().fault, "");
        }
    }
}

// JSON holds many records on a line: each record on the line with a lone
// surrogate is refused, also those the read ends behind, before the
// surrogate itself is read.
TEST(record_reader, refuses_every_json_record_on_the_line_that_holds_no_utf16) {
    auto utf16le = [](const std::string& ascii) {
        std::string out;
        for (char c : ascii) out += {c, '\0'};
        return out;
    };
    const std::string lone_surrogate("\x00\xDC", 2);
    constexpr std::size_t read_size = 65536;
    const std::string bad_line_start = R"("a", "b", "cut across)";
    for (std::size_t shift = 0; shift < 64; ++shift) {
        SCOPED_TRACE(shift);
        // The lone surrogate goes from just behind the first read's end to
        // past its first records, a unit at a time.
        const std::string filler = R"("filler",)"
                                   "\n";
        std::string bytes = "\xFF\xFE" + utf16le("[\n");
        std::size_t fillers = 0;
        while (bytes.size() + 2 * filler.size() < read_size - 2 * (bad_line_start.size() + 40)) {
            bytes += utf16le(filler);
            ++fillers;
        }
        bytes += utf16le("\"" + std::string(shift, 'p') + "\",\n");
        bytes += utf16le(bad_line_start) + lone_surrogate + utf16le(" the read\",\n");
        bytes += utf16le("\"after\"]\n");
        const std::vector<read_record> got = records_of(bytes, record_format::json, {}, {});
        ASSERT_EQ(got.size(), fillers + 5);
        const long bad_line = static_cast<long>(fillers) + 3;
        for (const read_record& r : got) {
            EXPECT_EQ(r.fault.empty(), r.line != bad_line) << r.line << " " << r.text;
        }
        EXPECT_EQ(got.back().text, "after");
    }
}

}  // namespace
}  // namespace league
