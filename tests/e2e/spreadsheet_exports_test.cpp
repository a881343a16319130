// SPDX-License-Identifier: MIT
// What add - makes of files that the users' own tools write: the exports in
// tests/e2e/exports (made by Python's csv module in each spreadsheet's
// dialect, see its make), UTF-16 and Windows-1252 with and without a mark,
// blank rows; and a file with an empty entry copied whole through each
// format that list writes. For each: the file after, the error lines and
// the status; nothing is written when anything is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/named_cases.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

// Runs the built programs on real input and compares their error text, exit status and data file
// bytes exactly with what is expected. Each row of export_cases holds arguments, standard input
// and expected results; the parameterised test starts from a file without entries, runs one row
// against the names tool and makes the same checks whatever the row. Expected files come from
// file_of and expected messages from said, so a row states only names and wording. The last test
// needs no fixed input: it pipes list's output into add for both programs and compares the copy
// with its source.
std::string export_file(const std::string& name) {
    return read_file(std::string(LEAGUE_EXPORTS_DIR) + "/" + name);
}

// Makes one whole error line. Rows that expect several lines join the results in the order
// printed, since standard error is compared as one string. The name is fixed, so this serves only
// the names tool.
std::string said(const std::string& what) {
    return std::string("nametool: ") + what + "\n";
}

std::string repeated(const std::string& piece, std::size_t times) {
    std::string out;
    // Sized once, as the longest text built here is 6 MiB: the two digits '41' repeated 3 Mi
    // times.
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Ends the expected errors of each row with status 2, where the options do not fit, and of no row
// with status 1, where the input itself is refused.
const std::string try_help = "Try 'nametool --help' for more information.\n";

// The count is taken from the list itself, so it cannot disagree with the slots that follow it.
// The slots have the names tool's width.
std::string file_of(std::initializer_list<std::string> texts) {
    return data_file(static_cast<int>(texts.size()), slots(names, texts));
}

// Serves twice: the test writes it before each run, and a row that must be refused expects it
// again afterwards. One stored entry would change the count and add a slot, so equality shows that
// no part of the input was kept.
const std::string empty = data_file(0, "");

// Rows fill this by position, the name first for the base and then the members in this order. A
// new member belongs at the end with a default, as environment has, or the existing rows would
// shift.
struct export_case : test::named_case {
    std::vector<std::string> args;  // after the program
    std::string input;
    // All of standard error, not a part to search for: an extra notice fails the row as a missing
    // one does.
    std::string errors;
    // 0 when the input went in, even if a notice was printed; 1 when the input was refused; 2 when
    // the options do not fit it or each other.
    int status;
    std::string after;  // the data file, which starts empty
    // The locale decides what is told. The same unnamed Windows-1252 export draws a notice under
    // C.UTF-8 and none under LC_ALL=C, though the stored bytes are equal. Rows about another
    // locale give their own list here.
    std::vector<std::string> environment = {"LC_ALL=C.UTF-8"};
};

class spreadsheet_export : public ::testing::TestWithParam<export_case> {};

TEST_P(spreadsheet_export, goes_in_whole_or_not_at_all) {
    const export_case& c = GetParam();
    scratch_dir dir;
    // Only a leading -f with its value as a separate argument is recognised, and the size is
    // tested first so that both elements exist. A row that starts with --encoding=cp850 therefore
    // uses the default data file.
    const bool named = c.args.size() > 1 && c.args[0] == "-f";
    // The file prepared and read back must be the one the program opens: 'my teams.dat' for the
    // row with -f, the profile's own name for the others.
    const std::string path = dir.file(named ? c.args[1] : names.prof.data_file);
    write_file(path, empty);
    std::vector<std::string> argv{names.path};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    tool_options options;
    options.environment = c.environment;
    // The program runs in the scratch directory, so the relative name after -f and the default
    // name both lead to the file written above.
    const tool_result r = run_command(argv, dir.path(), c.input, options);
    // These checks do not stop at the first failure, so one bad run shows its message, status and
    // file together.
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(read_file(path), c.after);
    // Notices belong on standard error. Standard output stays empty even when add succeeds and has
    // something to tell.
    EXPECT_EQ(r.output, "");
}

const std::string lund = "Lund, IF";
// Letters outside ASCII are written as UTF-8 bytes. A hex escape takes in every hex digit after
// it, so a name whose next letter is a to f would need its literal split there; here the t ends
// the escape.
const std::string goteborg = "G\xC3\xB6teborg FC";
const std::string say_hi = "Say \"Hi\"";
// Holds the delimiter of its own export, so it comes through whole only if the quotes around the
// field are obeyed.
const std::string koln_haie = "K\xC3\xB6ln; Haie";
const std::string zurich = "Z\xC3\xBCrich";
const std::string koln = "K\xC3\xB6ln";
// Two characters of three bytes each in UTF-8 but two each in UTF-16, so the stored length differs
// from the input's.
const std::string china = "\xE4\xB8\xAD\xE5\x9B\xBD";
// Stops at the bracket because the undo command after it depends on the row: with -f the file must
// be named again, in quotes if it holds a space. The export has three such lines, 2 to 4; two are
// named and the third is counted.
const std::string cp1252_said =
    "lines 2, 3 and 1 more are not UTF-8 but read as Windows-1252 letters; to store them as "
    "letters, take this add back (";

// UTF-16LE of text, which is ASCII, with a lone low surrogate on its second
// line.
std::string utf16le_with_a_lone_surrogate() {
    std::string bytes;
    // The low byte comes first, so an ASCII character is itself followed by a zero byte.
    for (char c : std::string("ok\nb")) bytes += {c, '\0'};
    // The length is given because the literal begins with a zero byte, and without it the string
    // would come out empty. Low byte first, the two bytes are the unit DC00, a low surrogate with
    // no high one before it.
    bytes += std::string("\x00\xDC", 2);
    for (char c : std::string("\nc\n")) bytes += {c, '\0'};
    return bytes;
}

// Copies the strings above while the program starts, and objects in one file are initialised in
// the order they are defined, so those strings must stay above this table.
const std::vector<export_case> export_cases = {
    // Excel's "CSV UTF-8": its mark, CRLF, a quoted comma, doubled quotes,
    // an empty row and a row of empty fields.
    {"excel_utf8_by_the_column_name",
     {"add", "--format=csv", "--column=Team", "-"},
     export_file("excel-utf8.csv"),
     "",
     0,
     file_of({lund, goteborg, say_hi})},
    {"excel_utf8_by_the_column_name_in_another_case",
     {"add", "--format=csv", "--column=abbreviation", "-"},
     export_file("excel-utf8.csv"),
     "",
     0,
     file_of({"LIF", "GFC", "SH"})},

    // Semicolons, as German and French spreadsheets write csv.
    {"semicolons_with_their_delimiter",
     {"add", "--format=csv", "--delimiter=;", "--column=Team", "-"},
     export_file("semicolons.csv"),
     "",
     0,
     file_of({lund, goteborg, say_hi, koln_haie})},
    {"semicolons_without_it_name_the_header_and_the_delimiter",
     {"add", "--format=csv", "--column=Team", "-"},
     export_file("semicolons.csv"),
     said("add: no column 'Team' in the header: 'Team;Abbreviation'") +
         said("add: the fields look separated by ';': add --delimiter=';'") + try_help,
     2,
     empty},
    {"semicolons_by_number_without_it_say_so_after_the_bad_lines",
     {"add", "--format=csv", "--column=1", "-"},
     export_file("semicolons.csv"),
     said("add: line 2: has 2 columns, the first record 1") +
         said("add: line 5: text follows its closing quote") +
         said("add: line 7: text follows its closing quote") +
         said("add: the fields look separated by ';': add --delimiter=';'"),
     1,
     empty},

    // Excel's "Unicode Text": UTF-16 with a mark, tabs, fields quoted as in
    // csv, a quoted tab.
    {"unicode_text_as_csv_by_tabs",
     {"add", "--format=csv", "--delimiter=tab", "--column=Team", "-"},
     export_file("unicode-text.txt"),
     "",
     0,
     file_of({lund, goteborg, say_hi, "The \"Reds\"\tFC"})},

    // Windows-1252, which Excel's "CSV (Comma delimited)" writes.
    {"windows_1252_named_goes_in_as_utf8",
     {"add", "--format=csv", "--header", "--input-encoding=cp1252", "-"},
     export_file("windows-1252.csv"),
     "",
     0,
     file_of({zurich, "Malm\xC3\xB6 FF", "\xC5\xA0iauliai"})},
    {"windows_1252_named_goes_in_as_utf8_outside_a_utf8_locale",
     {"add", "--format=csv", "--header", "--input-encoding=cp1252", "-"},
     export_file("windows-1252.csv"),
     "",
     0,
     file_of({zurich, "Malm\xC3\xB6 FF", "\xC5\xA0iauliai"}),
     {"LC_ALL=C"}},
    {"windows_1252_named_into_a_code_page_lacking_a_letter",
     {"--encoding=cp850", "add", "--format=csv", "--header", "--input-encoding=cp1252", "-"},
     export_file("windows-1252.csv"),
     said("add: line 4: holds '\xC5\xA0', which cp850 lacks"),
     1,
     empty},
    {"windows_1252_unnamed_is_stored_as_bytes_and_told",
     {"add", "--format=csv", "--header", "-"},
     export_file("windows-1252.csv"),
     said("add: " + cp1252_said + "nametool undo) and add them with --input-encoding=cp1252"),
     0,
     file_of({"Z\xFCrich", "Malm\xF6 FF", "\x8Aiauliai"})},
    {"windows_1252_unnamed_told_with_the_file_named",
     {"-f", "my teams.dat", "add", "--format=csv", "--header", "-"},
     export_file("windows-1252.csv"),
     said("add: " + cp1252_said +
          "nametool -f 'my teams.dat' undo) and add them with --input-encoding=cp1252"),
     0,
     file_of({"Z\xFCrich", "Malm\xF6 FF", "\x8Aiauliai"})},
    {"bytes_outside_a_utf8_locale_are_its_own_and_not_told",
     {"add", "--format=csv", "--header", "-"},
     export_file("windows-1252.csv"),
     "",
     0,
     file_of({"Z\xFCrich", "Malm\xF6 FF", "\x8Aiauliai"}),
     {"LC_ALL=C"}},
    {"bytes_that_read_as_no_letters_are_told_as_bytes",
     {"add", "-"},
     "ok\nx\x81y\n",
     said("add: line 2 is not UTF-8 and was stored as bytes; --input-encoding names the input's "
          "encoding"),
     0,
     file_of({"ok", "x\x81y"})},
    {"bytes_named_utf8_that_are_not_are_refused",
     {"add", "--input-encoding=utf-8", "-"},
     "ok\nZ\xFCrich\n",
     said("add: line 2: is not valid UTF-8"),
     1,
     empty},

    // UTF-16 one name a line, either way, with and without a mark.
    {"utf16le_with_its_mark",
     {"add", "-"},
     export_file("lines-utf16le-mark.txt"),
     "",
     0,
     file_of({zurich, koln, china})},
    {"utf16be_with_its_mark",
     {"add", "-"},
     export_file("lines-utf16be-mark.txt"),
     "",
     0,
     file_of({zurich, koln, china})},
    {"utf16be_with_its_mark_outside_a_utf8_locale",
     {"add", "-"},
     export_file("lines-utf16be-mark.txt"),
     "",
     0,
     file_of({zurich, koln, china}),
     {"LC_ALL=C"}},
    {"utf16le_without_a_mark_is_told",
     {"add", "-"},
     export_file("lines-utf16le.txt"),
     said("add: line 1: looks like UTF-16 without a byte-order mark; add "
          "--input-encoding=utf-16le"),
     1,
     empty},
    {"utf16be_without_a_mark_is_told",
     {"add", "-"},
     export_file("lines-utf16be.txt"),
     said("add: line 1: looks like UTF-16 without a byte-order mark; add "
          "--input-encoding=utf-16be"),
     1,
     empty},
    {"utf16le_without_a_mark_named",
     {"add", "--input-encoding=utf-16le", "-"},
     export_file("lines-utf16le.txt"),
     "",
     0,
     file_of({zurich, koln, china})},
    {"utf16be_without_a_mark_named_as_json",
     {"add", "--format=json", "--input-encoding=utf-16be", "-"},
     [] {
         std::string be;
         // Big-endian, so the zero byte comes before each character, the reverse of the
         // little-endian helper above. No mark is put in front, which is why the row names the
         // encoding.
         for (char c : std::string("[\"Lions\",\n {\"text\": \"Owls\"}]\n")) be += {'\0', c};
         return be;
     }(),
     "",
     0,
     file_of({"Lions", "Owls"})},
    {"a_mark_against_the_encoding_named",
     {"add", "--input-encoding=utf-16be", "-"},
     export_file("lines-utf16le-mark.txt"),
     said("add: line 1: a UTF-16LE byte-order mark, but --input-encoding=utf-16be"),
     1,
     empty},
    {"a_lone_surrogate_refuses_its_line_and_so_the_whole",
     {"add", "--input-encoding=utf-16le", "-"},
     utf16le_with_a_lone_surrogate(),
     said("add: line 2: is not UTF-16: a lone surrogate or a cut code unit"),
     1,
     empty},

    // Options that do not fit.
    {"input_encoding_is_for_standard_input",
     {"add", "--input-encoding=cp1252", "Lions"},
     "",
     said("add: --input-encoding is for 'add -'") + try_help,
     2,
     empty},
    {"input_encoding_unknown",
     {"add", "--input-encoding=utf-16", "-"},
     "",
     said("add: unknown input encoding 'utf-16' (utf-8, utf-16le, utf-16be, cp1252, latin1, "
          "cp437, cp850 or bytes)") +
         try_help,
     2,
     empty},
    {"delimiter_is_for_csv",
     {"add", "--format=tsv", "--delimiter=;", "-"},
     "",
     said("add: --delimiter is for --format=csv") + try_help,
     2,
     empty},
    {"delimiter_unknown",
     {"add", "--format=csv", "--delimiter=:", "-"},
     "",
     said("add: --delimiter ':': one of ',', ';', '|' or tab") + try_help,
     2,
     empty},

    // list's own text output is no copy; lines as such still go in.
    {"numbered_lines_not_from_one_go_in",
     {"add", "-"},
     " 9 A\n10 B\n",
     "",
     0,
     file_of({" 9 A", "10 B"})},
    {"list_text_output_numbered_from_one_is_refused",
     {"add", "-"},
     "1 Lions\n2 \n3 Owls\n",
     said("add: this is list's text output; copy a file with --format=tsv, csv or json"),
     1,
     empty},
    {"list_text_output_as_lines_when_told",
     {"add", "--format=lines", "-"},
     "1 Lions\n2 Owls\n",
     "",
     0,
     file_of({"1 Lions", "2 Owls"})},
    {"one_numbered_line_goes_in_as_it_is",
     {"add", "-"},
     "1 FC Union\n",
     "",
     0,
     file_of({"1 FC Union"})},

    // JSON, and the count of bad lines past a long record.
    {"json_object_with_a_member_twice",
     {"add", "--format=json", "-"},
     "[{\"text\": \"A\"},\n {\"text\": \"B\", \"number\": 2, \"text\": \"C\"}]\n",
     said("add: line 2: its member 'text' is there twice"),
     1,
     empty},
    {"json_nested_objects_with_a_member_twice",
     {"add", "--format=json", "-"},
     "[{\"text\": \"A\", \"x\": {\"a\": 1, \"b\": {\"a\": 2}}},\n"
     " {\"text\": \"B\", \"x\": [{\"a\": {\"c\": 1, \"c\": 2}}]},\n"
     " {\"x\": {\"a\": 1, \"a\": 1}, \"text\": \"C\", \"y\": {\"a\": 2}},\n"
     " {\"text\": \"D\", \"y\": {\"a\": 2}}]\n",
     said("add: line 2: an object in it has the member 'c' twice") +
         said("add: line 3: an object in it has the member 'a' twice"),
     1,
     empty},
    {"bad_lines_after_a_record_over_a_mebibyte_are_counted",
     {"add", "-"},
     "ok\n" + std::string(std::size_t{2} << 20, 'x') + "\na\rb\nfine\n",
     said("add: line 2: a record longer than 1 MiB") +
         said("add: line 3: holds a carriage return, which a field cannot store"),
     1,
     empty},
    {"csv_bad_lines_after_a_record_over_a_mebibyte_are_counted",
     {"add", "--format=csv", "-"},
     "h\n" + std::string(std::size_t{2} << 20, 'x') + "\na,b\nfine\n",
     said("add: line 2: a record longer than 1 MiB") +
         said("add: line 3: has 2 columns, the first record 1"),
     1,
     empty},
    // Its quoted line feeds, separators and doubled quotes are inside it,
    // not records of their own.
    {"csv_quoted_record_over_a_mebibyte_is_passed_whole",
     {"add", "--format=csv", "--delimiter=;", "-"},
     "h\na;\"" + repeated("x\"\";\n", 300000) + "\"\nfine\na;b\n",
     said("add: line 2: a record longer than 1 MiB") +
         said("add: line 300004: has 2 columns, the first record 1"),
     1,
     empty},
    // A string that long is told as such, not by the part of it kept.
    {"json_strings_over_a_mebibyte",
     {"add", "--format=json", "-"},
     "[\"ok\",\n\"" + std::string(std::size_t{3} << 20, 'x') + "\",\n{\"text\": \"" +
         std::string(std::size_t{3} << 20, 'y') + "\"},\n{\"number\": 1, \"hex\": \"" +
         repeated("41", std::size_t{3} << 20) + "\"},\n\"" + std::string(20, 'z') + "\"]\n",
     said("add: line 2: a record longer than 1 MiB") +
         said("add: line 3: a record longer than 1 MiB") +
         said("add: line 4: a record longer than 1 MiB") +
         said("add: line 5: 20 bytes, longer than 19"),
     1,
     empty},
    {"csv_quote_over_a_mebibyte_never_closed",
     {"add", "--format=csv", "-"},
     "h\n\"" + repeated("x,\n", 400000),
     said("add: line 2: a record longer than 1 MiB"),
     1,
     empty},
};

// Googletest accepts only letters, digits and underscores in the names of parameterised tests, and
// refuses duplicates, so rows are named accordingly.
INSTANTIATE_TEST_SUITE_P(nametool, spreadsheet_export, ::testing::ValuesIn(export_cases),
                         test::case_name{});

// The two argument lists are kept apart because they can differ: --bom is given to list alone, and
// add must recognise the mark by itself, while a delimiter has to be given to both.
struct copy_case {
    std::string name;
    std::vector<std::string> list;  // list's arguments after "list"
    std::vector<std::string> add;   // add's, after "add"
};

// A file with an empty entry between two and a stale tail goes through
// list and add - into a created file: the copy's count and slots are the
// source's, byte for byte, and nothing more.
TEST(copy_through_list, keeps_every_entry_and_the_empty_one) {
    const std::vector<copy_case> cases = {
        {"tsv", {"--format=tsv"}, {"--format=tsv"}},
        {"csv", {"--format=csv"}, {"--format=csv"}},
        {"csv_with_a_mark", {"--format=csv", "--bom"}, {"--format=csv"}},
        {"csv_by_semicolons", {"--format=csv", "--delimiter=;"}, {"--format=csv", "--delimiter=;"}},
        {"json", {"--format=json"}, {"--format=json"}},
    };
    for (const tool* t : {&abbr, &names}) {
        const auto width = static_cast<std::size_t>(t->prof.slot_width);
        // Each entry tests something: the empty one must keep its place, 'a;b' holds the delimiter
        // of the semicolon case, and the last is not valid UTF-8 and has the same bytes as a
        // UTF-16LE mark.
        const std::string live = slots(*t, {"Lions", "", "a;b", "\xFF\xFE"});
        // The count says 4 but five slots follow. 'Old' lies past the count, so list must not show
        // it and the copy must not contain it.
        const std::string source = data_file(4, live + slots(*t, {"Old"}));
        for (const copy_case& c : cases) {
            // All programs and formats share one test, so a failure needs this to say which pair
            // it came from.
            SCOPED_TRACE(std::string(t->prof.program_name) + " " + c.name);
            scratch_dir dir;
            write_file(dir.file("source.dat"), source);
            std::vector<std::string> list = {t->path, "-f", "source.dat", "list"};
            list.insert(list.end(), c.list.begin(), c.list.end());
            const tool_result listed = run_command(list, dir.path(), "");
            // Stops the whole test, since feeding add the output of a failed list would only
            // produce misleading failures further on.
            ASSERT_EQ(listed.status, 0) << listed.errors;
            // The copy starts with no entries, so whatever it holds at the end came through add.
            ASSERT_EQ(run_command({t->path, "-f", "copy.dat", "create"}, dir.path(), "").status, 0);
            std::vector<std::string> add = {t->path, "-f", "copy.dat", "add"};
            add.insert(add.end(), c.add.begin(), c.add.end());
            add.emplace_back("-");
            const tool_result added = run_command(add, dir.path(), listed.output);
            // Status 0 alone is not enough: add can succeed and still print a notice about bytes
            // that are not UTF-8, as rows above show.
            EXPECT_EQ(added.errors, "");
            EXPECT_EQ(added.status, 0);
            const std::string copy = read_file(dir.file("copy.dat"));
            // Two bytes of count and four slots, which cuts off the stale fifth. With a width of
            // 10, that would be the first 42 bytes.
            EXPECT_EQ(copy, source.substr(0, 2 + 4 * width));
        }
        // Without a format, list numbers its lines from 1, and storing those would make the
        // numbers part of the names. The source needs several entries for this, as a single
        // numbered line is accepted as it is.
        SCOPED_TRACE(std::string(t->prof.program_name) + " text");
        scratch_dir dir;
        write_file(dir.file("source.dat"), source);
        const tool_result listed =
            run_command({t->path, "-f", "source.dat", "list"}, dir.path(), "");
        ASSERT_EQ(run_command({t->path, "-f", "copy.dat", "create"}, dir.path(), "").status, 0);
        const tool_result added =
            run_command({t->path, "-f", "copy.dat", "add", "-"}, dir.path(), listed.output);
        // Spelled out instead of using said, because the prefix must follow the program being run.
        EXPECT_EQ(added.errors, std::string(t->prof.program_name) +
                                    ": add: this is list's text output; copy a file with "
                                    "--format=tsv, csv or json\n");
        EXPECT_EQ(added.status, 1);
        // Still exactly what create made: the refusal came before any line was stored.
        EXPECT_EQ(read_file(dir.file("copy.dat")), data_file(0, ""));
    }
}

}  // namespace
}  // namespace league
