// SPDX-License-Identifier: MIT
// What add - reads in each format, what a spreadsheet's export gives, the
// round trip of every format through list and add -, and the settings that
// go with them: find -i, check's hint at a code page, LEAGUE_ENCODING.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/slot_layout.h"
#include "tests/support/built_tools.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

// Runs two command line tools on small data files and compares what they print, their exit status
// and the bytes of the data file afterwards with fixed expectations. The first part is table
// driven: cases_for builds one tool's cases, with results that follow its slot width, all_cases
// joins the lists of abbr and names, and one parameterized body runs them. The second part sends
// the output of list, or JSON built in the test, through add into a file without entries and
// compares the resulting bytes. The tests share read-only constants alone; the data files lie in
// scratch directories made by the test that uses them.
struct format_case {
    // Becomes part of the GoogleTest name, so it may hold only ASCII letters, digits and
    // underscores and must differ from the other names. The prefix that cases_for puts in front,
    // the program's name and an underscore, keeps the lists of the two tools apart.
    std::string name;
    // Not owned. It points at the tool that was given to cases_for, so that object has to live
    // until the tests have run.
    const tool* t;
    std::vector<std::string> args;
    std::string before;  // the data file at the start
    std::string input;
    std::string output;
    // Compared as one whole string, so a case fixes the number and the order of the error lines as
    // well as their words.
    std::string errors;
    int status;
    // An empty string here means "the same as before": cases_for replaces it just before it
    // returns. So a case cannot ask for a data file of zero bytes by writing "".
    std::string after;  // the data file at the end
    // A case that leaves this out runs in a UTF-8 locale. A case that gives it replaces the whole
    // list and does not add to it, which is why the LEAGUE_ENCODING cases repeat LC_ALL beside
    // their own setting.
    std::vector<std::string> environment = {"LC_ALL=C.UTF-8"};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// format_case. With it a failing parameter prints as its short name; without it GoogleTest falls
// back to dumping the bytes of the struct.
void PrintTo(const format_case& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state of its own; it ties the parameter type to the test body, which does the setting
// up itself.
class input_formats : public ::testing::TestWithParam<format_case> {};

// Runs one row of the table: writes the starting data file, starts the tool with the row's
// arguments, input and environment, then checks both output streams, the status and the file. The
// file is checked for failing runs too, which is how a refused add is shown to have stored
// nothing, not even its good records.
TEST_P(input_formats, give_the_file_or_name_each_bad_record) {
    const format_case& c = GetParam();
    scratch_dir dir;
    // The file gets the name from the tool's own profile, because no row of the table passes -f to
    // name another one.
    const std::string path = dir.file(c.t->prof.data_file);
    write_file(path, c.before);
    // The path of the program comes first, as argv[0]; a row with no arguments, such as the one
    // for the dialogue, leaves it as the sole element.
    std::vector<std::string> argv{c.t->path};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    tool_options options;
    options.environment = c.environment;
    tool_result r = run_command(argv, dir.path(), c.input, options);
    // These are EXPECT checks and not ASSERT, so that one run reports each part that differs. A
    // wrong status is easier to understand with the error text beside it.
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(read_file(path), c.after);
}

// Lets a row write its arguments as plain literals. Each one is turned into a std::string by
// itself, so the braces below form a list of strings. A literal is read as a C string, so an
// argument ends at its first NUL; an empty argument "" is kept as an element of its own.
template <typename... Args>
std::vector<std::string> args(const Args&... a) {
    return {std::string(a)...};
}

// Gives an empty string when n is zero or less.
std::string repeated(const std::string& s, int n) {
    std::string all;
    for (int i = 0; i < n; ++i) all += s;
    return all;
}

// Builds one complete error line, with its line feed, so that expected errors can be joined with +
// in the order in which the tool prints them. The program's name comes from the profile, which
// lets one row serve both tools.
std::string said(const tool& t, const std::string& what) {
    return std::string(t.prof.program_name) + ": " + what + "\n";
}

// The second line of a usage error. The rows that expect it also expect status 2, while bad
// records in the input give status 1 and no such line.
std::string try_help(const tool& t) {
    return std::string("Try '") + t.prof.program_name + " --help' for more information.\n";
}

// Takes the entry count from the list itself, so the count and the slots cannot disagree. The
// texts go into the file as given, without the checks that add makes; that is how rows and tests
// get files with bytes that add would refuse.
std::string file_of(const tool& t, std::initializer_list<std::string> texts) {
    return data_file(static_cast<int>(texts.size()), slots(t, texts));
}

// What a spreadsheet saves as "CSV UTF-8": a byte order mark, CRLF, a
// header row, a name quoted for its comma, one for its quotes.
const std::string spreadsheet =
    "\xEF\xBB\xBF"
    "Team,Abbreviation\r\n"
    "\"Lund, IF\",LIF\r\n"
    "G\xC3\xB6teborg FC,GFC\r\n"
    "\"Say \"\"Hi\"\"\",SH\r\n";

// Twenty lines, the bad ones named by their numbers; each bad one holds a
// carriage return or is too long for either program.
std::string twenty_lines(std::initializer_list<int> bad) {
    std::string lines;
    for (int n = 1; n <= 20; ++n) {
        const bool is_bad = std::find(bad.begin(), bad.end(), n) != bad.end();
        // The parity of the line number picks the fault: an even line holds a carriage return, an
        // odd one is 25 bytes long, which is more than the 5 or 19 bytes that the fields take. The
        // lambda bad_line in cases_for uses the same parity to build the expected message, so the
        // two must change together.
        lines += is_bad ? (n % 2 == 0 ? "a\rb" : "much too long for a field") : "ok";
        lines += "\n";
    }
    return lines;
}

std::vector<format_case> cases_for(const tool& t) {
    // Slot 1 holds "ab", then a NUL and bytes that are no text.
    std::string no_text = std::string("ab") + '\0' + "\xC3\x96" + "CD";
    // Makes the slot exactly as wide as the file needs, by cutting or by filling with NULs. The
    // string has 7 bytes: a slot of 6 loses the final D, a slot of 20 gains 13 NULs. So it is the
    // wide slot that still holds "CD" behind the NUL, where a search for "cd" that ran too far
    // would find it.
    no_text.resize(static_cast<std::size_t>(t.prof.slot_width), '\0');
    // The second entry has "CD" within its text. It shows that the search for "cd" does work, so
    // that the absence of entry 1 from the result means something.
    const std::string past_the_nul = data_file(2, no_text + slot("xCD", t.prof.slot_width));
    const std::string p = std::string(t.prof.program_name) + "_";
    const std::string f = t.prof.data_file;
    // A data file with a count of zero, as opposed to a missing file. Most add rows start from it,
    // and those whose input is refused expect it back unchanged.
    const std::string empty = data_file(0, "");
    const std::string length = std::to_string(field_length(t.prof));
    const std::string too_long = "add: line 1: longer than " + length + " bytes";
    auto bad_line = [&](int n) {
        return said(t, "add: line " + std::to_string(n) + ": " +
                           (n % 2 == 0 ? "holds a carriage return, which a field cannot store"
                                       : "25 bytes, longer than " + length));
    };
    // The values of a row stand in the order of the fields of format_case: name, tool, arguments,
    // file before, input, output, errors, status, file after and, where needed, the environment.
    // Several neighbours are strings, so two values that change places still compile and merely
    // make the row fail. Expected values that need a loop come from a lambda that is called on the
    // spot, since a row can hold expressions but no statements.
    std::vector<format_case> v = {
        // Lines, as add - always read them.
        {p + "lines_are_the_default", &t, args("add", "-"), empty, "A\r\nB\n", "", "", 0,
         file_of(t, {"A", "B"})},
        {p + "lines_by_name", &t, args("add", "--format=lines", "-"), empty, "A,B\n\"C\"\n", "", "",
         0, file_of(t, {"A,B", "\"C\""})},
        {p + "five_bad_lines_of_twenty_named_in_one_run", &t, args("add", "-"), empty,
         twenty_lines({3, 4, 11, 12, 20}), "",
         bad_line(3) + bad_line(4) + bad_line(11) + bad_line(12) + bad_line(20), 1, empty},
        {p + "bad_lines_beyond_twenty_are_counted", &t, args("add", "-"), empty,
         repeated("a\rb\n", 23), "",
         [&] {
             std::string e;
             for (int n = 1; n <= 20; ++n) {
                 e += said(t, "add: line " + std::to_string(n) + ": holds a carriage return, which a field cannot store");
             }
             return e + said(t, "add: and 3 more bad lines");
         }(),
         1, empty},
        {p + "one_more_bad_line", &t, args("add", "-"), empty, repeated("a\rb\n", 21), "",
         [&] {
             std::string e;
             for (int n = 1; n <= 20; ++n) {
                 e += said(t, "add: line " + std::to_string(n) + ": holds a carriage return, which a field cannot store");
             }
             // With 21 bad lines a single one is left over, and the message has to say "line" and
             // not "lines". This row exists beside the one with 23 for that singular.
             return e + said(t, "add: and 1 more bad line");
         }(),
         1, empty},
        {p + "every_bad_argument_named", &t, args("add", "A", "", "B", "a\rb"), empty, "", "",
         said(t, "add: '': empty text") +
             said(t, "add: 'a'$'\\r''b': holds a carriage return, which a field cannot store"),
         1, empty},

        // csv, as spreadsheets and list write it.
        {p + "spreadsheet_by_the_column_name", &t,
         args("add", "--format=csv", "--column=Team", "-"), empty, spreadsheet, "",
         t.prof.slot_width == 6 ? said(t, "add: line 2: 8 bytes, longer than 5") +
                                      said(t, "add: line 3: 12 bytes, longer than 5") +
                                      said(t, "add: line 4: 8 bytes, longer than 5")
                                : "",
         t.prof.slot_width == 6 ? 1 : 0,
         t.prof.slot_width == 6 ? empty
                                : file_of(t, {"Lund, IF", "G\xC3\xB6teborg FC", "Say \"Hi\""})},
        {p + "spreadsheet_by_the_column_number_with_its_header", &t,
         args("add", "--format=csv", "--header", "--column=2", "-"), empty, spreadsheet, "", "", 0,
         file_of(t, {"LIF", "GFC", "SH"})},
        {p + "spreadsheet_header_without_header_is_a_record", &t,
         args("add", "--format=csv", "--column=2", "-"), empty, spreadsheet, "",
         t.prof.slot_width == 6 ? said(t, "add: line 1: 12 bytes, longer than 5") : "",
         t.prof.slot_width == 6 ? 1 : 0,
         t.prof.slot_width == 6 ? empty : file_of(t, {"Abbreviation", "LIF", "GFC", "SH"})},
        {p + "two_columns_need_a_choice", &t, args("add", "--format=csv", "-"), empty, spreadsheet,
         "", said(t, "add: found 2 columns; choose one with --column") + try_help(t), 2, empty},
        {p + "a_column_the_header_lacks", &t, args("add", "--format=csv", "--column=Name", "-"),
         empty, spreadsheet, "", said(t, "add: no column 'Name' in the header: 'Team', 'Abbreviation'") + try_help(t), 2,
         empty},
        {p + "a_column_name_in_either_case", &t,
         args("add", "--format=csv", "--column=abbreviation", "-"), empty, spreadsheet, "", "", 0,
         file_of(t, {"LIF", "GFC", "SH"})},
        {p + "a_column_name_spelled_exactly_wins_over_its_other_case", &t,
         args("add", "--format=csv", "--column=a", "-"), empty, "A,a\nx,y\n", "", "", 0,
         file_of(t, {"y"})},
        {p + "a_column_name_in_two_cases_neither_as_given", &t,
         args("add", "--format=csv", "--column=a", "-"), empty, "A,b,A\nx,y,z\n", "",
         said(t, "add: column 'a' is in the header twice") + try_help(t), 2, empty},
        {p + "columns_count_from_one", &t, args("add", "--format=csv", "--column=0", "-"), empty,
         spreadsheet, "", said(t, "add: --column '0': columns count from 1") + try_help(t), 2,
         empty},
        {p + "a_row_without_the_column", &t, args("add", "--format=csv", "--column=2", "-"), empty,
         "a,b\nc\nd,e\n", "", said(t, "add: line 2: has 1 column, the first record 2"), 1, empty},
        {p + "csv_extra_column_is_refused", &t, args("add", "--format=csv", "-"), empty,
         "number,text\n1,a,b\n2,c\n", "", said(t, "add: line 2: has 3 columns, the header 2"), 1,
         empty},
        {p + "csv_rows_have_the_first_records_columns", &t,
         args("add", "--format=csv", "--column=1", "-"), empty, "a,b\nc,d,e\n\"f\",g,h\ni,j\n", "",
         said(t, "add: line 2: has 3 columns, the first record 2") +
             said(t, "add: line 3: has 3 columns, the first record 2"),
         1, empty},
        {p + "a_column_beyond_every_row", &t, args("add", "--format=csv", "--column=3", "-"), empty,
         "a,b\n", "", said(t, "add: line 1: has 2 columns, too few for column 3"), 1, empty},
        {p + "a_column_named_twice_in_the_header", &t,
         args("add", "--format=csv", "--column=A", "-"), empty, "A,B,A\nx,y,z\n", "",
         said(t, "add: column 'A' is in the header twice") + try_help(t), 2, empty},
        {p + "a_record_over_a_mebibyte_with_a_short_column", &t,
         args("add", "--format=csv", "--header", "--column=1", "-"), empty,
         "h,i\nx," + std::string(std::size_t{2} << 20, 'y') + "\n", "",
         said(t, "add: line 2: a record longer than 1 MiB"), 1, empty},
        {p + "one_column_needs_no_choice", &t, args("add", "--format=csv", "-"), empty,
         "A\n\"B,C\"\n\"\"\"D\"\"\"\n", "", "", 0, file_of(t, {"A", "B,C", "\"D\""})},
        {p + "one_column_with_a_header", &t, args("add", "--format=csv", "--header", "-"), empty,
         "Name\nA\n", "", "", 0, file_of(t, {"A"})},
        {p + "lists_own_header_reads_its_text", &t, args("add", "--format=csv", "-"), empty,
         "number,text\n7,A\n9,\"B,\"\n", "", "", 0, file_of(t, {"A", "B,"})},
        {p + "lists_own_header_with_bom_and_crlf", &t, args("add", "--format=csv", "-"), empty,
         "\xEF\xBB\xBFnumber,text\r\n1,A\r\n", "", "", 0, file_of(t, {"A"})},
        {p + "csv_blank_rows_are_skipped", &t, args("add", "--format=csv", "-"), empty,
         "A\n\n\"\"\n\r\nB\n", "", "", 0, file_of(t, {"A", "B"})},
        {p + "csv_empty_chosen_field_of_a_filled_row_is_an_empty_text", &t,
         args("add", "--format=csv", "--column=2", "-"), empty, "x,y\nA,\n,,\n", "",
         said(t, "add: line 2: empty text"),
         1, empty},
        {p + "csv_line_end_in_a_quoted_field_and_the_lines_after_it", &t,
         args("add", "--format=csv", "-"), empty, "A\n\"B\nC\"\nD\na\rb\n", "",
         said(t, "add: line 2: holds a line feed, which a field cannot store") +
             said(t, "add: line 5: holds a carriage return, which a field cannot store"),
         1, empty},
        {p + "csv_quoted_field_not_closed", &t, args("add", "--format=csv", "-"), empty, "A\n\"B\n",
         "", said(t, "add: line 2: its quoted field is not closed"), 1, empty},
        {p + "csv_text_after_the_closing_quote", &t, args("add", "--format=csv", "-"), empty,
         "\"A\"x\nB\n", "", said(t, "add: line 1: text follows its closing quote"), 1, empty},
        {p + "csv_quote_inside_a_field_is_kept", &t, args("add", "--format=csv", "-"), empty,
         "a\"b\n", "", "", 0, file_of(t, {"a\"b"})},
        {p + "csv_with_a_code_page", &t, args("--encoding=cp437", "add", "--format=csv", "-"),
         empty, "number,text\n1,M\xC3\xBCl\n", "", "", 0, file_of(t, {"M\x81l"})},

        // tsv
        {p + "tsv_escapes_undone", &t, args("add", "--format=tsv", "-"), empty,
         "number\ttext\n1\ta\\tb\n2\t\\\\x\\q\n3\tend\\\n", "", "", 0,
         file_of(t, {"a\tb", "\\x\\q", "end\\"})},
        {p + "tsv_escaped_line_end_is_refused", &t, args("add", "--format=tsv", "-"), empty,
         "number\ttext\n1\ta\\nb\n", "",
         said(t, "add: line 2: holds a line feed, which a field cannot store"), 1, empty},
        {p + "tsv_column_by_name", &t, args("add", "--format=tsv", "--column=Abbr", "-"), empty,
         "Team\tAbbr\r\nLund\tLIF\r\n", "", "", 0, file_of(t, {"LIF"})},
        {p + "tsv_extra_column_is_refused", &t, args("add", "--format=tsv", "-"), empty,
         "number\ttext\n1\ta\tb\n", "", said(t, "add: line 2: has 3 columns, the header 2"), 1,
         empty},
        {p + "tsv_two_columns_need_a_choice", &t, args("add", "--format=tsv", "-"), empty, "a\tb\n",
         "", said(t, "add: found 2 columns; choose one with --column") + try_help(t), 2, empty},

        // json
        {p + "json_array_of_strings", &t, args("add", "--format=json", "-"), empty,
         "[\"A\", \"B\\u00e9\", \"\\\"q\\\"\"]", "", "", 0,
         file_of(t, {"A", "B\xC3\xA9", "\"q\""})},
        {p + "json_hex_wins_over_text", &t, args("add", "--format=json", "-"), empty,
         "[\n  {\"number\": 1, \"text\": \"\xEF\xBF\xBD\", \"hex\": \"ff41\"},\n"
         "  {\"text\": \"B\"},\n  {\"hex\": \"43\", \"other\": [1, {\"x\": null}]}\n]\n",
         "", "", 0, file_of(t, {"\xFF\x41", "B", "C"})},
        {p + "json_hex_takes_no_code_page", &t,
         args("--encoding=cp437", "add", "--format=json", "-"), empty,
         "[{\"text\": \"\xC3\xBC\"}, {\"hex\": \"81\"}]", "", "", 0, file_of(t, {"\x81", "\x81"})},
        {p + "json_is_utf8_whatever_the_locale",
         &t,
         args("--encoding=cp437", "add", "--format=json", "-"),
         empty,
         "[\"M\\u00fcl\", \"G\xC3\xB6\"]",
         "",
         "",
         0,
         file_of(t, {"M\x81l", "G\x94"}),
         {"LC_ALL=C"}},
        // Laid out as list writes it, from the second record on: the hex
        // decides, in either case, whatever the text says.
        {p + "json_listing_layout_the_hex_decides", &t, args("add", "--format=json", "-"), empty,
         "[\n  {\"number\": 1, \"text\": \"A\", \"hex\": \"41\"},\n"
         "  {\"number\": 2, \"text\": \"B\", \"hex\": \"43\"},\n"
         "  {\"number\": 3, \"text\": \"D\", \"hex\": \"44\"},\n"
         "  {\"number\": 4, \"text\": \"e\", \"hex\": \"4A4b\"},\n"
         "  {\"number\": 5, \"text\": \"\xC3\xA9\", \"hex\": \"c3a9\"}\n]\n",
         "", "", 0, file_of(t, {"A", "C", "D", "JK", "\xC3\xA9"})},
        {p + "json_listing_layout_bad_hex", &t, args("add", "--format=json", "-"), empty,
         "[\n  {\"number\": 1, \"text\": \"A\", \"hex\": \"41\"},\n"
         "  {\"number\": 2, \"text\": \"A\", \"hex\": \"410a\"},\n"
         "  {\"number\": 3, \"text\": \"A\", \"hex\": \"414\"},\n"
         "  {\"number\": 4, \"text\": \"A\", \"hex\": \"4141414141414141414141414141414g\"},\n"
         "  {\"number\": 5, \"text\": \"A\", \"hex\": \"08\"}\n]\n",
         "",
         said(t, "add: line 3: holds a line feed, which a field cannot store") +
             said(t, "add: line 4: its hex is not pairs of hex digits") +
             said(t, "add: line 5: its hex is not pairs of hex digits") +
             said(t, "add: line 6: holds a backspace, which a field cannot store"),
         1, empty},
        // Other layouts: no blanks, blanks and lines anywhere, members in any
        // order.
        {p + "json_any_layout", &t, args("add", "--format=json", "-"), empty,
         "[\"A\",{\"text\":\"B\"},{ \"hex\" : \"43\" , \"text\" : \"x\" },"
         "{\"number\":4,\"text\":\"D\"},{\"number\":-1,\"text\":\"E\"},\n{\n\t\"text\"\r\n:\n\"F\"\n}"
         ",\n\n\"G\" ,\"H\"]",
         "", "", 0, file_of(t, {"A", "B", "C", "D", "E", "F", "G", "H"})},
        {p + "json_any_layout_lines_counted", &t, args("add", "--format=json", "-"), empty,
         "[\"A\",\n{\n\"text\":\n\"\"},\n\n  {\"hex\": \"0d\"}]", "",
         said(t, "add: line 2: empty text") +
             said(t, "add: line 6: holds a carriage return, which a field cannot store"),
         1, empty},
        {p + "json_empty_array", &t, args("add", "--format=json", "-"), empty, " [ ] \n", "", "", 0,
         empty},
        {p + "json_bad_items_named_by_line", &t, args("add", "--format=json", "-"), empty,
         "[\n\"A\",\n3,\n{\"number\": 2},\n{\"hex\": \"4\"},\n\"\"\n]", "",
         said(t, "add: line 3: neither a text nor an object") +
             said(t, "add: line 4: an object without text or hex") +
             said(t, "add: line 5: its hex is not pairs of hex digits") +
             said(t, "add: line 6: empty text"),
         1, empty},
        {p + "json_not_an_array", &t, args("add", "--format=json", "-"), empty, "{\"text\": \"A\"}",
         "", said(t, "add: line 1: not JSON: expected an array"), 1, empty},
        {p + "json_broken_stops_the_reading", &t, args("add", "--format=json", "-"), empty,
         "[\"A\",\n\"B\" \"C\"]", "", said(t, "add: line 2: not JSON: expected ',' or ']'"), 1,
         empty},
        {p + "json_not_closed", &t, args("add", "--format=json", "-"), empty, "[\"A\",", "",
         said(t, "add: line 1: not JSON: the array is not closed"), 1, empty},
        {p + "json_text_after_the_array", &t, args("add", "--format=json", "-"), empty,
         "[\"A\"]\nx", "", said(t, "add: line 2: not JSON: text follows the array"), 1, empty},
        {p + "json_lone_surrogate", &t, args("add", "--format=json", "-"), empty, "[\"\\ud800\"]",
         "", said(t, "add: line 1: not JSON: a lone surrogate in a string"), 1, empty},
        {p + "json_surrogate_pair", &t, args("add", "--format=json", "-"), empty,
         "[\"\\ud83d\\ude00\"]", "", "", 0, file_of(t, {"\xF0\x9F\x98\x80"})},

        // Usage.
        {p + "add_reads_no_text_format", &t, args("add", "--format=text", "-"), empty, "A\n", "",
         said(t, "add: unknown format 'text' (lines, tsv, csv or json)") + try_help(t), 2, empty},
        {p + "header_is_for_columns", &t, args("add", "--format=json", "--header", "-"), empty,
         "[]", "",
         said(t, "add: --header and --column are for --format=tsv and --format=csv") + try_help(t),
         2, empty},
        {p + "format_is_for_standard_input", &t, args("add", "--format=csv", "A"), empty, "", "",
         said(t, "add: --format, --header and --column are for 'add -'") + try_help(t), 2, empty},

        // Capacity: the line of the first record that does not fit.
        {
            p + "the_record_that_does_not_fit_by_its_line", &t, args("add", "--format=csv", "-"),
            [&] {
                const int n = capacity(t.prof) - 1;
                std::string s;
                for (int i = 0; i < n; ++i) s += slot("x", t.prof.slot_width);
                return data_file(n, s);
            }(),
            "number,text\n1,a\n2,c\n", "",
            said(t, "add: line 3: does not fit: " + f + " holds " +
                        std::to_string(capacity(t.prof) - 1) + " of at most " +
                        std::to_string(capacity(t.prof)) + " entries"),
            1, ""},

        // Beyond what a file holds: every bad line counted, and the first
        // record without room named beside them.
        {p + "every_bad_line_beyond_the_capacity_is_counted", &t, args("add", "-"), empty,
         [&] {
             std::string s;
             // Here each line is bad, so none is reported as lacking room, however many there are.
             // Twenty are named and the rest counted: capacity + 1723 - 20 gives the capacity +
             // 1703 of the expected text. The reading must therefore go on past the capacity and
             // not stop there.
             for (int i = 0; i < capacity(t.prof) + 1723; ++i) s += "much too long for a field\n";
             return s;
         }(),
         "",
         [&] {
             std::string e;
             // Unlike the rows above, odd and even lines give the same message, since the input
             // repeats the long text alone.
             for (int n = 1; n <= 20; ++n) {
                 e += said(t, "add: line " + std::to_string(n) + ": 25 bytes, longer than " +
                                  length);
             }
             return e + said(t, "add: and " + std::to_string(capacity(t.prof) + 1703) +
                                    " more bad lines");
         }(),
         1, empty},
        {p + "the_record_beyond_the_capacity_named_with_the_bad_lines", &t, args("add", "-"), empty,
         [&] {
             std::string s;
             for (int i = 1; i <= capacity(t.prof) + 2; ++i) s += i == 5 ? "a\rb\n" : "ok\n";
             return s;
         }(),
         "",
         said(t, "add: line 5: holds a carriage return, which a field cannot store") +
             said(t, "add: line " + std::to_string(capacity(t.prof) + 1) + ": does not fit: " + f +
                         " holds 0 of at most " + std::to_string(capacity(t.prof)) + " entries"),
         1, empty},
        {p + "the_first_record_without_room_in_the_file_named_with_the_bad_lines", &t,
         args("add", "-"), file_of(t, {"A", "B"}),
         [&] {
             std::string s;
             for (int i = 1; i <= capacity(t.prof); ++i) s += i == 2 ? "a\rb\n" : "ok\n";
             return s;
         }(),
         "",
         said(t, "add: line 2: holds a carriage return, which a field cannot store") +
             said(t, "add: line " + std::to_string(capacity(t.prof) - 1) + ": does not fit: " + f +
                         " holds 2 of at most " + std::to_string(capacity(t.prof)) + " entries"),
         1, ""},

        // list --bom.
        {p + "list_csv_with_a_byte_order_mark", &t, args("list", "--format=csv", "--bom"),
         file_of(t, {"A"}), "", "\xEF\xBB\xBFnumber,text\n1,A\n", "", 0, file_of(t, {"A"})},
        {p + "bom_is_for_csv", &t, args("list", "--bom"), file_of(t, {"A"}), "", "",
         said(t, "list: --bom is for --format=csv") + try_help(t), 2, file_of(t, {"A"})},

        // find -i: Unicode's simple case folding where the locale is UTF-8;
        // pieces beyond ASCII that fold into it, and back.
        {p + "find_ignoring_case_final_sigma_is_sigma", &t, args("find", "-i", "\xCF\x82"),
         file_of(t, {"\xCE\xA3", "\xCF\x83", "s"}), "", "1 \xCE\xA3\n2 \xCF\x83\n", "", 0,
         file_of(t, {"\xCE\xA3", "\xCF\x83", "s"})},
        {p + "find_ignoring_case_long_s_in_ascii_texts", &t, args("find", "-i", "\xC5\xBF"),
         file_of(t, {"S", "x", "\xC5\xBF", "s"}), "", "1 S\n3 \xC5\xBF\n4 s\n", "", 0,
         file_of(t, {"S", "x", "\xC5\xBF", "s"})},
        {p + "find_ignoring_case_kelvin_sign_is_k", &t, args("find", "-i", "k"),
         file_of(t, {"\xE2\x84\xAA", "K", "x"}), "", "1 \xE2\x84\xAA\n2 K\n", "", 0,
         file_of(t, {"\xE2\x84\xAA", "K", "x"})},
        {p + "find_ignoring_case_no_turkic_i", &t, args("find", "-i", "\xC4\xB0"),
         file_of(t, {"i", "I", "\xC4\xB0", "\xC4\xB1"}), "", "3 \xC4\xB0\n", "", 0,
         file_of(t, {"i", "I", "\xC4\xB0", "\xC4\xB1"})},
        {p + "find_ignoring_case_a_stray_byte_only_itself", &t, args("find", "-i", "\xC3"),
         file_of(t, {"\xC3\xB6", "a\xC3", "\xC3"}), "", "2 a\xC3\n3 \xC3\n", "", 0,
         file_of(t, {"\xC3\xB6", "a\xC3", "\xC3"})},
        // What a slot holds past its NUL is no part of its text.
        {p + "find_ignoring_case_stops_at_the_nul", &t, args("find", "-i", "cd"),
         past_the_nul, "", "2 xCD\n", "", 0, past_the_nul},
        {p + "find_ignoring_case_ascii_before_the_nul", &t, args("find", "-i", "AB"),
         past_the_nul, "", "1 ab\n", "", 0, past_the_nul},
        {p + "find_ignoring_case_in_c_keeps_bytes_beyond_ascii",
         &t,
         args("find", "-i", "\xC3\xB6L"),
         file_of(t, {"K\xC3\xB6l", "K\xC3\x96l", "kol", "\xC3\xB6L"}),
         "",
         "1 K\xC3\xB6l\n4 \xC3\xB6L\n",
         "",
         0,
         file_of(t, {"K\xC3\xB6l", "K\xC3\x96l", "kol", "\xC3\xB6L"}),
         {"LC_ALL=C"}},
        {p + "find_ignoring_case_in_utf8", &t, args("find", "-i", "G\xC3\x96T"),
         file_of(t, {"G\xC3\xB6t", "GOT", "g\xC3\xB6T"}), "", "1 G\xC3\xB6t\n3 g\xC3\xB6T\n", "", 0,
         file_of(t, {"G\xC3\xB6t", "GOT", "g\xC3\xB6T"})},
        // É and Ж, as the Windows build finds them too (tests/windows/run).
        {p + "find_ignoring_case_e_acute", &t, args("find", "-i", "\xC3\xA9" "c"),
         file_of(t, {"\xC3\x89" "cu", "ecu", "\xC3\xA9" "CU"}), "", "1 \xC3\x89" "cu\n3 \xC3\xA9" "CU\n", "", 0,
         file_of(t, {"\xC3\x89" "cu", "ecu", "\xC3\xA9" "CU"})},
        {p + "find_ignoring_case_cyrillic", &t, args("find", "-i", "\xD0\xB6\xD0\xA3"),
         file_of(t, {"\xD0\x96\xD1\x83", "\xD0\xB6", "x"}), "", "1 \xD0\x96\xD1\x83\n", "", 0,
         file_of(t, {"\xD0\x96\xD1\x83", "\xD0\xB6", "x"})},
        {p + "find_ignoring_case_in_c_folds_ascii_only",
         &t,
         args("find", "--ignore-case", "G\xC3\x96T"),
         file_of(t, {"G\xC3\xB6t", "g\xC3\x96t"}),
         "",
         "2 g\xC3\x96t\n",
         "",
         0,
         file_of(t, {"G\xC3\xB6t", "g\xC3\x96t"}),
         {"LC_ALL=C"}},
        {p + "find_without_i_matches_bytes", &t, args("find", "g\xC3\xB6t"),
         file_of(t, {"G\xC3\xB6t", "g\xC3\xB6t"}), "", "2 g\xC3\xB6t\n", "", 0,
         file_of(t, {"G\xC3\xB6t", "g\xC3\xB6t"})},
        {p + "find_ignoring_case_with_a_code_page", &t,
         args("--encoding=cp437", "find", "-i", "\xC3\x9C"), file_of(t, {"\x81", "\x9A", "u"}), "",
         "1 \xC3\xBC\n2 \xC3\x9C\n", "", 0, file_of(t, {"\x81", "\x9A", "u"})},
        // A piece that the code page cannot hold, found by what it folds to.
        {p + "find_ignoring_case_kelvin_sign_with_a_code_page", &t,
         args("--encoding=cp437", "find", "-i", "\xE2\x84\xAA"), file_of(t, {"K", "x", "k"}), "",
         "1 K\n3 k\n", "", 0, file_of(t, {"K", "x", "k"})},
        {p + "find_ignoring_case_capital_sharp_s_with_a_code_page", &t,
         args("--encoding=cp850", "find", "-i", "\xE1\xBA\x9E"), file_of(t, {"s", "\xE1"}), "",
         "2 \xC3\x9F\n", "", 0, file_of(t, {"s", "\xE1"})},
        {p + "find_ignoring_case_greek_mu_finds_the_micro_sign", &t,
         args("--encoding=cp437", "find", "-i", "\xCE\x9C"), file_of(t, {"m", "\xE6"}), "",
         "2 \xC2\xB5\n", "", 0, file_of(t, {"m", "\xE6"})},
        {p + "find_ignoring_case_what_no_character_of_the_page_folds_to", &t,
         args("--encoding=cp850", "find", "-i", "\xD0\x96"), file_of(t, {"x"}), "", "",
         said(t, "find: '\xD0\x96': holds '\xD0\x96', which cp850 lacks"), 2, file_of(t, {"x"})},

        // check's hint at a code page: on standard output, status kept.
        {p + "check_names_cp437", &t, args("check"), file_of(t, {"M\x81l", "\x94l"}), "",
         f + ": the texts are not UTF-8 but read as letters in code page 437; try "
             "--encoding=cp437\n",
         "", 0, file_of(t, {"M\x81l", "\x94l"})},
        {p + "check_names_cp850_for_its_own_letters", &t, args("check"),
         file_of(t, {"\xB5", "\x81"}), "",
         f + ": the texts are not UTF-8 but read as letters in code page 850; try "
             "--encoding=cp850\n",
         "", 0, file_of(t, {"\xB5", "\x81"})},
        {p + "check_keeps_its_status_with_the_hint", &t, args("check"),
         data_file(1, slot("\x81\r", t.prof.slot_width)), "",
         f + ": entry 1: byte 2 is 0x0d, which no field can store\n" + f +
             ": the texts are not UTF-8 but read as letters in code page 437; try "
             "--encoding=cp437\n",
         "", 1, data_file(1, slot("\x81\r", t.prof.slot_width))},
        {p + "check_no_hint_for_utf8", &t, args("check"), file_of(t, {"\xC3\xBC"}), "", "", "", 0,
         file_of(t, {"\xC3\xBC"})},
        {p + "check_no_hint_for_what_reads_as_no_letters", &t, args("check"),
         file_of(t, {"\xB3\xC4"}), "", "", "", 0, file_of(t, {"\xB3\xC4"})},
        {p + "check_no_hint_with_a_code_page", &t, args("--encoding=cp437", "check"),
         file_of(t, {"\x81"}), "", "", "", 0, file_of(t, {"\x81"})},

        // LEAGUE_ENCODING, the default of --encoding.
        {p + "league_encoding_is_the_default",
         &t,
         args("list"),
         file_of(t, {"\x81"}),
         "",
         "1 \xC3\xBC\n",
         "",
         0,
         file_of(t, {"\x81"}),
         {"LC_ALL=C.UTF-8", "LEAGUE_ENCODING=cp437"}},
        {p + "league_encoding_for_add",
         &t,
         args("add", "\xC3\xB8"),
         empty,
         "",
         "",
         "",
         0,
         file_of(t, {"\x9B"}),
         {"LC_ALL=C.UTF-8", "LEAGUE_ENCODING=cp850"}},
        {p + "the_option_wins",
         &t,
         args("--encoding=bytes", "list"),
         file_of(t, {"\x81"}),
         "",
         "1 \x81\n",
         "",
         0,
         file_of(t, {"\x81"}),
         {"LC_ALL=C.UTF-8", "LEAGUE_ENCODING=cp437"}},
        {p + "the_option_wins_over_a_wrong_value",
         &t,
         args("--encoding=cp437", "list"),
         file_of(t, {"\x81"}),
         "",
         "1 \xC3\xBC\n",
         "",
         0,
         file_of(t, {"\x81"}),
         {"LC_ALL=C.UTF-8", "LEAGUE_ENCODING=latin1"}},
        {p + "a_wrong_value_is_a_usage_error",
         &t,
         args("list"),
         file_of(t, {"A"}),
         "",
         "",
         said(t, "unknown encoding 'latin1' in LEAGUE_ENCODING (bytes, cp437 or cp850)") +
             try_help(t),
         2,
         file_of(t, {"A"}),
         {"LC_ALL=C.UTF-8", "LEAGUE_ENCODING=latin1"}},
        {p + "a_wrong_value_stops_the_dialogue_too",
         &t,
         {},
         file_of(t, {"A"}),
         "x",
         "",
         said(t, "unknown encoding 'latin1' in LEAGUE_ENCODING (bytes, cp437 or cp850)") +
             try_help(t),
         2,
         file_of(t, {"A"}),
         {"LC_ALL=C.UTF-8", "LEAGUE_ENCODING=latin1"}},
        {p + "an_empty_value_is_no_setting",
         &t,
         args("list"),
         file_of(t, {"\x81"}),
         "",
         "1 \x81\n",
         "",
         0,
         file_of(t, {"\x81"}),
         {"LC_ALL=C.UTF-8", "LEAGUE_ENCODING="}},
    };
    // Escapes and folds wherever a byte stands in a text: past its first
    // eight bytes and across their border, which only the wide slot has.
    if (t.prof.slot_width == 20) {
        // The position of the special bytes is the point of these texts. Counted from 0, the quote
        // of the first stands at byte 8, the backslash of the second at 7 and its tab at 9. The
        // two bytes of the é in the third are bytes 7 and 8, one on either side of the border. The
        // DEL of the fifth stands at 16. A change to the letters before them would move them and
        // lose the case.
        const std::string wide =
            file_of(t, {"abcdefgh\"ij,", "abcdefg\\h\tij", "abcdefg\xC3\xA9h", "abcdefgh\xC3",
                        "abcdefghijklmnop\x7f", "abcdefg\xC2\x85x", "Djurg\xC3\xA5rdens IF",
                        "Djurgardens IF", "\"q\"x\"\"y\"z\""});
        const std::vector<format_case> wide_cases = {
            {p + "list_csv_past_the_first_word", &t, args("list", "--format=csv"), wide, "",
             "number,text\n1,\"abcdefgh\"\"ij,\"\n2,abcdefg\\h\tij\n3,abcdefg\xC3\xA9h\n"
             "4,abcdefgh\xC3\n5,abcdefghijklmnop\x7f\n6,abcdefg\xC2\x85x\n"
             "7,Djurg\xC3\xA5rdens IF\n8,Djurgardens IF\n9,\"\"\"q\"\"x\"\"\"\"y\"\"z\"\"\"\n",
             "", 0, wide},
            {p + "find_tsv_past_the_first_word", &t, args("find", "--format=tsv", "\\"), wide, "",
             "number\ttext\n2\tabcdefg\\\\h\\tij\n", "", 0, wide},
            {p + "find_json_past_the_first_word", &t, args("find", "--format=json", "abcdefg"),
             wide, "",
             "[\n  {\"number\": 1, \"text\": \"abcdefgh\\\"ij,\", \"hex\": "
             "\"616263646566676822696a2c\"},\n"
             "  {\"number\": 2, \"text\": \"abcdefg\\\\h\\u0009ij\", \"hex\": "
             "\"616263646566675c6809696a\"},\n"
             "  {\"number\": 3, \"text\": \"abcdefg\xC3\xA9h\", \"hex\": "
             "\"61626364656667c3a968\"},\n"
             "  {\"number\": 4, \"text\": \"abcdefgh\xEF\xBF\xBD\", \"hex\": "
             "\"6162636465666768c3\"},\n"
             "  {\"number\": 5, \"text\": \"abcdefghijklmnop\\u007f\", \"hex\": "
             "\"6162636465666768696a6b6c6d6e6f707f\"},\n"
             "  {\"number\": 6, \"text\": \"abcdefg\\u0085x\", \"hex\": \"61626364656667c28578\"}\n"
             "]\n",
             "", 0, wide},
            {p + "find_ignoring_case_past_the_first_word", &t, args("find", "-i", "RDENS if"), wide,
             "", "7 Djurg\xC3\xA5rdens IF\n8 Djurgardens IF\n", "", 0, wide},
            {p + "find_ignoring_case_across_the_word_border", &t, args("find", "-i", "GH\""), wide,
             "", "1 abcdefgh\"ij,\n", "", 0, wide},
            {p + "find_ignoring_case_a_piece_beyond_ascii_in_ascii_texts", &t,
             args("find", "-i", "\xC3\x85RDENS"), wide, "", "7 Djurg\xC3\xA5rdens IF\n", "", 0,
             wide},
        };
        // Has to come before the loop below, so that a row added to the wide cases may leave its
        // last file empty as well.
        v.insert(v.end(), wide_cases.begin(), wide_cases.end());
    }
    // The file that did not fit is left as it was.
    for (format_case& c : v) {
        // Fills in the "same as before" rows. A row that spells out its final file keeps it.
        if (c.after.empty()) c.after = c.before;
    }
    return v;
}

// Joins the rows of both tools into the one list that the test suite is made from. The names stay
// distinct through the program's name at their start.
std::vector<format_case> all_cases() {
    std::vector<format_case> v = cases_for(abbr);
    std::vector<format_case> n = cases_for(names);
    v.insert(v.end(), n.begin(), n.end());
    return v;
}

INSTANTIATE_TEST_SUITE_P(both_programs, input_formats, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<format_case>& param_info) {
                             // Uses the row's name in place of GoogleTest's running number, so a
                             // single row can be picked with a filter and keeps its name when
                             // others are added before it. GoogleTest rejects names that occur
                             // twice or hold other characters than letters, digits and
                             // underscores.
                             return param_info.param.name;
                         });

// Texts holding every byte that a field can store, each beside the bytes
// the formats treat apart, so that no escape or quote is missed.
std::vector<std::string> every_storable_byte(const profile& prof) {
    // The texts are cut to the field of the tool at hand, so the two tools get the same bytes in
    // differently grouped entries. The caller puts the whole result into one data file, so the
    // number of texts has to stay within the tool's capacity.
    const auto length = static_cast<std::size_t>(field_length(prof));
    // None of these is longer than 5 bytes, so that they fit the narrow field too; a longer one
    // added here would be too long for that tool. They look like syntax of the formats:
    // separators, quotes, an escape written out, blanks at either end, the header's word, a byte
    // order mark and the start of a JSON array or object.
    std::vector<std::string> texts = {"a,b",  "\"q\"", "t\tb", "b\\s",          "\\t", " lead",
                                      "trl ", "numbr", "text", "\xEF\xBB\xBFx", "[",   "{\"a\"}"};
    std::string text;
    // Starts at 1, since a NUL ends the text in a slot and cannot be part of it. The counter is an
    // int because an unsigned char would wrap from 255 to 0 and never end the loop.
    for (int b = 1; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        // The three bytes that add refuses. That leaves 252 of the 255, and a listing with one of
        // the three could not come back through add.
        if (c == '\b' || c == '\n' || c == '\r') continue;
        text += static_cast<char>(c);
        if (text.size() == length) {
            texts.push_back(text);
            text.clear();
        }
    }
    // The last group is shorter than a field and would be lost without this. With 5 bytes a field,
    // 252 bytes make 50 full texts and 2 bytes over; with 19 they make 13 and 5 over.
    if (!text.empty()) texts.push_back(text);
    // One byte alone, for each, too: a text that is nothing but an escape.
    for (int b = 1; b < 256; ++b) {
        const auto c = static_cast<unsigned char>(b);
        // The arguments are a count and a character, which makes a string of one byte. This adds
        // 252 further texts to the list.
        if (c != '\b' && c != '\n' && c != '\r') texts.emplace_back(1, static_cast<char>(c));
    }
    return texts;
}

// For tsv, csv and json, list --format=F | add --format=F - into an empty
// file gives the same data file back, byte for byte; csv also with --bom
// and with each other separator.
TEST(round_trip, every_format_gives_back_every_storable_byte) {
    // The arguments of the two runs of one round trip. The path of the tool is put in front later,
    // so the same trips serve both tools.
    struct trip {
        std::vector<std::string> list;
        std::vector<std::string> add;
    };
    // The add side needs neither --header nor --column, because it knows the header that list
    // writes. It also has no option for the byte order mark of the third trip: add has to drop the
    // mark by itself, or the header would not be recognized. A separator other than the comma has
    // to be given to both sides.
    const std::vector<trip> trips = {
        {{"list", "--format=tsv"}, {"add", "--format=tsv", "-"}},
        {{"list", "--format=csv"}, {"add", "--format=csv", "-"}},
        {{"list", "--format=csv", "--bom"}, {"add", "--format=csv", "-"}},
        // A separator other than the comma quotes other texts; tab is a
        // control byte too.
        {{"list", "--format=csv", "--delimiter=;"}, {"add", "--format=csv", "--delimiter=;", "-"}},
        {{"list", "--format=csv", "--delimiter=|"}, {"add", "--format=csv", "--delimiter=|", "-"}},
        {{"list", "--format=csv", "--delimiter=tab"},
         {"add", "--format=csv", "--delimiter=tab", "-"}},
        {{"list", "--format=json"}, {"add", "--format=json", "-"}},
    };
    for (const tool* t : {&abbr, &names}) {
        const std::vector<std::string> texts = every_storable_byte(t->prof);
        std::string all_slots;
        for (const std::string& text : texts) all_slots += slot(text, t->prof.slot_width);
        const std::string original = data_file(static_cast<int>(texts.size()), all_slots);
        for (const trip& tr : trips) {
            // The trace shows the format and then the last option, which tells the csv trips
            // apart. It reads list[1], so a trip needs at least two arguments for list.
            SCOPED_TRACE(std::string(t->prof.program_name) + " " + tr.list[1] + " " +
                         tr.list.back());
            // Both locales have to give the same file: the texts include bytes that are not UTF-8,
            // and neither writing nor reading them may depend on LC_ALL.
            for (const char* locale : {"LC_ALL=C.UTF-8", "LC_ALL=C"}) {
                SCOPED_TRACE(locale);
                scratch_dir from;
                scratch_dir to;
                write_file(from.file(t->prof.data_file), original);
                // The target starts with zero entries, so that after the run it can be compared
                // with the original as a whole, count included.
                write_file(to.file(t->prof.data_file), data_file(0, ""));
                tool_options options;
                options.environment = {locale};
                std::vector<std::string> list{t->path};
                list.insert(list.end(), tr.list.begin(), tr.list.end());
                const tool_result listed = run_command(list, from.path(), "", options);
                // Stops the test here, since the output of list is the input of the next run and a
                // failed listing would only cause misleading errors there.
                ASSERT_EQ(listed.status, 0) << listed.errors;
                std::vector<std::string> add{t->path};
                add.insert(add.end(), tr.add.begin(), tr.add.end());
                const tool_result added = run_command(add, to.path(), listed.output, options);
                EXPECT_EQ(added.status, 0) << added.errors;
                // A run that succeeds but still prints a message is a failure too.
                EXPECT_EQ(added.errors, "");
                // Not printed: a file of every byte.
                EXPECT_TRUE(read_file(to.file(t->prof.data_file)) == original);
            }
        }
    }
}

// A full file's listing is read in many pieces, and records lie across
// them: they come back whole, each format.
TEST(round_trip, a_full_file_across_many_reads) {
    for (const tool* t : {&abbr, &names}) {
        // Fills the file to its last place, so the run also shows that add takes exactly as many
        // records as the file may hold.
        const int most = capacity(t->prof);
        // One byte of the slot is left for the NUL behind the text.
        const int field = t->prof.slot_width - 1;
        std::vector<std::string> texts;
        // Each kind holds something that one of the formats must treat with care: a quote and a
        // backslash, characters of two and three bytes, a comma, a tab. None is longer than 5
        // bytes, so the narrow field takes each of them whole and no character is cut in two. That
        // matters for the json part below, where a broken character would be listed as U+FFFD and
        // could not come back from its text.
        const std::string kinds[] = {"a\"b\\c", "K\xC3\xB6ln", "\xE2\x82\xAC", "x,y", "t\tu"};
        for (int i = 0; i < most; ++i) {
            // As long as the field takes, so that every format needs many reads.
            std::string text = kinds[i % 5] + std::to_string(i);
            // Cuts or fills with dots to the exact length. In a field of 5, the first kind with
            // number 0 has 6 bytes and loses its number, while the euro sign with 2, which has 4,
            // gains one dot. Texts may therefore repeat in the narrow file, which does no harm, as
            // the files are compared byte by byte.
            text.resize(static_cast<std::size_t>(field), '.');
            texts.push_back(text);
        }
        std::string all_slots;
        for (const std::string& text : texts) all_slots += slot(text, t->prof.slot_width);
        const std::string original = data_file(most, all_slots);
        for (const char* format : {"tsv", "csv", "json"}) {
            SCOPED_TRACE(std::string(t->prof.program_name) + " " + format);
            scratch_dir from;
            scratch_dir to;
            write_file(from.file(t->prof.data_file), original);
            write_file(to.file(t->prof.data_file), data_file(0, ""));
            const std::string option = std::string("--format=") + format;
            const tool_result listed = run_command({t->path, "list", option}, from.path(), "");
            ASSERT_EQ(listed.status, 0) << listed.errors;
            // Guards the premise of the test: a listing of 64 KiB or less might be read in few
            // pieces and would no longer try what the test is for.
            ASSERT_GT(listed.output.size(), std::size_t{65536});
            const tool_result added =
                run_command({t->path, "add", option, "-"}, to.path(), listed.output);
            EXPECT_EQ(added.status, 0) << added.errors;
            EXPECT_TRUE(read_file(to.file(t->prof.data_file)) == original);
            // The rest is for json alone, the one format here that gives a text twice, as text and
            // as hex. Since the hex wins when both are present, the run above did not test the
            // text.
            if (std::string_view(format) != "json") continue;
            // Without the hex, the texts themselves must come back.
            std::string texts_only;
            for (std::size_t at = 0; at < listed.output.size();) {
                // Finds the start of the member, its comma included. The search cannot hit the
                // inside of a text, because a quote within a JSON string is written with a
                // backslash before it.
                const std::size_t hex = listed.output.find(", \"hex\": \"", at);
                // After the last hex member the closing brace and bracket are still to be copied.
                if (hex == std::string::npos) {
                    texts_only += listed.output.substr(at);
                    break;
                }
                texts_only += listed.output.substr(at, hex - at);
                // The marker is 10 characters long, so hex + 10 is the first hex digit and the
                // next quote closes the member. Copying goes on behind that quote: {"text": "x",
                // "hex": "78"} becomes {"text": "x"}, which is still valid JSON.
                at = listed.output.find('"', hex + 10) + 1;
            }
            // The run before has filled this file to its capacity, so without a fresh start no
            // record would fit.
            write_file(to.file(t->prof.data_file), data_file(0, ""));
            const tool_result texts_added =
                run_command({t->path, "add", option, "-"}, to.path(), texts_only);
            EXPECT_EQ(texts_added.status, 0) << texts_added.errors;
            // Equality here depends on the escapes and the UTF-8 of the texts alone.
            EXPECT_TRUE(read_file(to.file(t->prof.data_file)) == original);
        }
    }
}

// A record's text is kept while a read for the rest of the record moves
// the bytes it was read from: a text before a long member, and a member's
// name before a long blank.
TEST(json_input, a_text_outlives_the_reads_after_it) {
    const tool& t = names;
    const int most = capacity(t.prof);
    std::vector<std::string> texts;
    std::string input = "[";
    for (int i = 0; i < most; ++i) {
        texts.push_back("Team " + std::to_string(i));
        // The comma belongs in front of every item but the first, as JSON allows none before the
        // closing bracket. One record on a line also makes an error name the record: item i,
        // counted from 0, stands on line i + 2.
        input += i == 0 ? "\n" : ",\n";
        // Even items put the text before a long member that add ignores; odd ones put the blanks
        // between the name "text" and its colon. The lengths change with i, 200 to 296 bytes for
        // the note and 150 to 238 blanks, so the records do not stay in step with the reads and
        // the borders of the reads fall at different places within them. Item 0 has a note of 200
        // bytes, item 1 has 151 blanks.
        input += i % 2 == 0
                     ? "{\"text\": \"" + texts.back() + "\", \"note\": \"" +
                           std::string(static_cast<std::size_t>(200 + i % 97), 'x') + "\"}"
                     : "{\"text\"" + std::string(static_cast<std::size_t>(150 + i % 89), ' ') +
                           ": \"" + texts.back() + "\"}";
    }
    input += "\n]\n";
    // The expected file is built from the texts themselves and not from a listing, so this test
    // does not depend on list.
    std::string all_slots;
    for (const std::string& text : texts) all_slots += slot(text, t.prof.slot_width);
    scratch_dir to;
    write_file(to.file(t.prof.data_file), data_file(0, ""));
    const tool_result added = run_command({t.path, "add", "--format=json", "-"}, to.path(), input);
    EXPECT_EQ(added.status, 0) << added.errors;
    // A text overwritten by later input could still be stored with status 0, so the comparison of
    // the bytes is what finds it. EXPECT_TRUE keeps a full data file out of the failure message.
    EXPECT_TRUE(read_file(to.file(t.prof.data_file)) == data_file(most, all_slots));
}

// What a file holds that no field can store comes out in every format and
// is refused on the way back, by the line of its record.
TEST(round_trip, bytes_no_field_stores_are_refused_on_the_way_back) {
    const tool& t = names;
    for (const char* format : {"tsv", "csv", "json"}) {
        for (const char bad : {'\b', '\n', '\r'}) {
            // std::to_string turns the character into its number, so the trace shows 8, 10 or 13
            // and not a raw control byte.
            SCOPED_TRACE(std::string(format) + " " + std::to_string(bad));
            scratch_dir from;
            scratch_dir to;
            const std::string text = std::string("a") + bad + "b";
            // file_of writes the slot directly, which is how the byte gets into the file at all;
            // add would refuse it. The good entry in front shows that the line number counts
            // records and does not merely point at the start.
            write_file(from.file(t.prof.data_file), file_of(t, {"ok", text}));
            write_file(to.file(t.prof.data_file), data_file(0, ""));
            const std::string option = std::string("--format=") + format;
            const tool_result listed = run_command({t.path, "list", option}, from.path(), "");
            // Listing such a file has to succeed. It is the way back that refuses the byte.
            ASSERT_EQ(listed.status, 0) << listed.errors;
            const tool_result added =
                run_command({t.path, "add", option, "-"}, to.path(), listed.output);
            // The message names the byte in words, the same ones for the three formats, although
            // tsv and json carry it as an escape and csv carries it raw.
            const std::string name = bad == '\b'   ? "a backspace"
                                     : bad == '\n' ? "a line feed"
                                                   : "a carriage return";
            // The header or the bracket, the first entry, then this one.
            EXPECT_EQ(added.errors,
                      "nametool: add: line 3: holds " + name + ", which a field cannot store\n");
            EXPECT_EQ(added.status, 1);
            // The first entry was good, yet it must not be stored either: add takes the whole
            // input or leaves the file alone.
            EXPECT_EQ(read_file(to.file(t.prof.data_file)), data_file(0, ""));
        }
    }
}

}  // namespace
}  // namespace league
