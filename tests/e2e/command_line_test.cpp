// SPDX-License-Identifier: MIT
// Both programs' command lines end to end: standard output, standard error,
// exit status and the data file's bytes afterwards.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "data/slot_layout.h"
#include "tests/support/built_tools.h"
#include "tests/support/program_environment.h"
#include "tests/support/pty_session.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

// One start of one program with all that can be seen of it afterwards. Rows fill the fields by
// position, so a new field belongs at the end with a default; put anywhere else it would shift the
// values of every row. A row that sets the environment must also give the file, if only as an
// empty string.
struct cli_case {
    // Becomes part of the googletest name, so it must be unique in the whole suite and made of
    // letters, digits and underscores only.
    std::string name;
    // The row keeps only the address, so the tool must outlive the table, as abbr and names do.
    const tool* t;
    // The words after the program's name. The test puts the path of the program in front of them.
    std::vector<std::string> args;
    // No value and an empty string are different starts: with nullopt there is no file at all,
    // with "" there is a file of no bytes, which the programs take as holding 0 entries.
    std::optional<std::string> before;  // the data file at the start, if any
    // Everything the program can read from standard input: the lines for "add -" or the keys for
    // the dialogue. Most rows leave it empty, so that a command which reads it by mistake meets
    // the end of input at once.
    std::string input;
    // Compared whole, not searched. What check finds wrong in a file belongs here, since that is
    // its result, whereas a file it cannot open or read is told on standard error.
    std::string output;
    std::string errors;
    // The rows use 0 for success, 1 for a command that could not do its work or found something
    // wrong, and 2 for a usage error. For find, 1 means that nothing matched, so its failures,
    // such as a missing file, give 2: a script can then tell "not there" from "cannot tell".
    int status;
    // With nullopt the test demands that no file exists, so a command that creates one unasked
    // fails its row. Where this equals the bytes at the start, the row shows that a refused or
    // reading command wrote nothing.
    std::optional<std::string> after;  // the data file at the end, if any
    // Where the data file is, from the working directory; the default file
    // when empty.
    std::string file = {};
    // A UTF-8 locale by default, so that text converted from a code page can be shown. Rows about
    // other locales replace the whole list, and the one that wants no locale set gives the three
    // variables empty values.
    std::vector<std::string> environment = {"LC_ALL=C.UTF-8"};
};

// googletest finds this by the type's namespace and uses it to show the parameter of a failed
// test. Without it a struct that cannot be printed comes out as a dump of its bytes.
void PrintTo(const cli_case& c, std::ostream* os) {
    *os << c.name;
}

// Holds no state of its own: all that a run needs is made in the test body, so the rows may run in
// any order or alone.
class command_line : public ::testing::TestWithParam<cli_case> {};

// Lays out the file, runs the program once in an empty directory of its own, then compares the
// three results and the file. The comparisons are EXPECTs, so one failure does not hide the
// others: a wrong status is easier to explain with the error text beside it.
TEST_P(command_line, gives_output_errors_status_and_file) {
    const cli_case& c = GetParam();
    scratch_dir dir;
    // The file to prepare and to look at afterwards. It does not reach the program by itself: a
    // row that sets it must also name the same file with -f or --file in its arguments.
    const std::string path = dir.file(c.file.empty() ? c.t->prof.data_file : c.file);
    // For "season/old.dat" this makes the directory season, which the programs are not asked to
    // make. For the default name the parent is the scratch directory, which exists already, and
    // the call changes nothing.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // Decided by whether there is a value, not by whether it is empty: a start of "" still writes
    // a file, of no bytes.
    if (c.before) write_file(path, *c.before);
    std::vector<std::string> argv{c.t->path};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    tool_options options;
    options.environment = c.environment;
    // The scratch directory is the working directory of the run, so the default name and relative
    // names in the arguments lead to the path prepared above.
    tool_result r = run_command(argv, dir.path(), c.input, options);
    EXPECT_EQ(r.output, c.output);
    EXPECT_EQ(r.errors, c.errors);
    EXPECT_EQ(r.status, c.status);
    // Tested in both directions: a file that should be there and is not fails, and so does one
    // that should not be there. This is what shows that "--frob create" stopped at the unknown
    // option before it came to the command.
    EXPECT_EQ(std::filesystem::exists(path), c.after.has_value());
    if (c.after) {
        EXPECT_EQ(read_file(path), *c.after);
    }
    // Only rows that set the file come here. Those that name a file in the arguments alone, such
    // as /proc/self/mem, leave the field empty, so for them the existence test above already
    // watches the default name.
    if (!c.file.empty()) {
        // The file named is the only one used.
        EXPECT_FALSE(std::filesystem::exists(dir.file(c.t->prof.data_file)));
    }
}

// Takes literals and std::string objects side by side, so a row can write args("add", "D",
// too_long, "E") without spelling out a vector.
template <typename... Args>
std::vector<std::string> args(const Args&... a) {
    // Each argument becomes one element, in order, an empty one too: args("find", "") gives two
    // words, the second empty, which is not the same command line as args("find").
    return {std::string(a)...};
}

// The second line of a usage error. In the table it comes only with status 2; a command that was
// understood but could not be carried out ends without it, so its presence tells the two kinds
// apart.
std::string try_help(const tool& t) {
    return std::string("Try '") + t.prof.program_name + " --help' for more information.\n";
}

// "PROGRAM: what\n".
std::string said(const tool& t, const std::string& what) {
    return std::string(t.prof.program_name) + ": " + what + "\n";
}

// The count is taken from the number of texts, so the file is sound by construction. Rows that
// want a count that does not fit, or old slots after the last entry, call data_file themselves
// with a count of their own.
std::string file_of(const tool& t, std::initializer_list<std::string> texts) {
    return data_file(static_cast<int>(texts.size()), slots(t, texts));
}

// A file that holds its capacity less `room` entries, each "x", then the
// texts given.
std::string nearly_full(const tool& t, int room, std::initializer_list<std::string> then = {}) {
    // With room 2 the file holds the capacity less 2 entries. The same call with the texts "y" and
    // "z" then gives the full file, which is how the row that fills the file writes its start and
    // its end.
    const int n = capacity(t.prof) - room;
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes += slot("x", t.prof.slot_width);
    // The count covers the filler and the texts together. It stays within the capacity only as
    // long as no more than `room` texts are passed.
    return data_file(n + static_cast<int>(then.size()), bytes + slots(t, then));
}

// Builds the same rows for either program. Whatever differs between the two, such as names, field
// length, slot width and capacity, is read from the profile, so the expected texts follow the
// program and no row needs to be written twice.
std::vector<cli_case> cases_for(const tool& t) {
    // Put before each row's name. Both programs' rows end up in one suite, where two tests of one
    // name are not allowed.
    const std::string p = std::string(t.prof.program_name) + "_";
    // The default data file as messages name it. It stands there without quotes, whereas a name
    // with a space, such as 'my teams.dat', is shown quoted so that it can be typed again.
    const std::string f = t.prof.data_file;
    // One byte more than a field takes, the smallest text that must be refused. For the program
    // whose field holds 5 bytes this is six times L.
    const std::string too_long(static_cast<std::size_t>(field_length(t.prof)) + 1, 'L');
    // Exactly as long as a field. Together with the text above it pins the limit from both sides:
    // this one is stored, one byte more is not.
    const std::string longest(static_cast<std::size_t>(field_length(t.prof)), 'M');
    const std::string full_length = std::to_string(field_length(t.prof));
    // For a field of 5 this reads "6 bytes, longer than 5". It is shared by the rows for
    // arguments, for lines of input and for edit, which must all give the length in the same
    // words.
    const std::string too_long_by =
        std::to_string(too_long.size()) + " bytes, longer than " + full_length;
    // The usual start of a row. Deleting entry 1 from it shows how removal works: the last entry C
    // is copied into slot 1 and the count drops to 2, but the third slot keeps its bytes, so the
    // file then holds C, B, C with only the first two counted.
    const std::string abc = file_of(t, {"A", "B", "C"});
    // The highest count a file may have. Rows try -1 and one more than this, the nearest values
    // outside the range on either side, and the messages name the range itself.
    const std::string cap = std::to_string(capacity(t.prof));
    // The start of an error line, for the rows that put the line together by hand rather than
    // through said.
    const std::string e = std::string(t.prof.program_name) + ": ";
    // What check proposes. It gives plain repair when the file is shorter than its count needs, as
    // the slots that are there can still be counted.
    const std::string repair = std::string(t.prof.program_name) + " repair";
    // What a command says of a file that is not there.
    const std::string missing = f + ": No such file or directory; " +
                                std::string(t.prof.program_name) + " create makes an empty one";
    // The end of check's message where the count makes no sense. Such a file may be something else
    // altogether, so the hint is conditional and has --force, unlike the one for a file that is
    // merely too short.
    const std::string forced = "if it is one, this makes its count fit: " + repair + " --force";
    // Read a row as name, program, arguments, file before, input, output, errors, status and file
    // after. Refusals repeat the starting file at the end, because a command either does all it
    // was asked or writes nothing: "add D", a text too long and "E" leaves even D out. Some
    // literals are split, as in "\xae" "B", because a hex escape takes in every hex digit that
    // follows it, and B is one.
    std::vector<cli_case> v = {
        // Options of the program.
        cli_case{p + "version", &t, args("--version"), std::nullopt, "",
                 std::string(t.prof.program_name) + " " + PROJECT_VERSION + "\n", "", 0,
                 std::nullopt},
        cli_case{p + "unknown_long_option_opens_nothing", &t, args("--frob", "create"),
                 std::nullopt, "", "", said(t, "unrecognized option '--frob'") + try_help(t), 2,
                 std::nullopt},
        cli_case{p + "unknown_short_option", &t, args("-q", "list"), abc, "", "",
                 said(t, "invalid option -- 'q'") + try_help(t), 2, abc},
        cli_case{p + "file_without_its_argument", &t, args("-f"), std::nullopt, "", "",
                 said(t, "option requires an argument -- 'f'") + try_help(t), 2, std::nullopt},
        cli_case{p + "long_file_without_its_argument", &t, args("--file"), std::nullopt, "", "",
                 said(t, "option '--file' requires an argument") + try_help(t), 2, std::nullopt},
        cli_case{p + "unknown_encoding", &t, args("--encoding=utf8", "create"), std::nullopt, "",
                 "", said(t, "unknown encoding 'utf8' (bytes, cp437 or cp850)") + try_help(t), 2,
                 std::nullopt},
        // --wait: whole seconds from 0 to a day, before the command.
        cli_case{p + "wait_not_a_number", &t, args("--wait=ten", "list"), abc, "", "",
                 said(t, "invalid wait 'ten' (whole seconds, 0 to 86400)") + try_help(t), 2, abc},
        cli_case{p + "wait_negative", &t, args("--wait=-1", "add", "X"), abc, "", "",
                 said(t, "invalid wait '-1' (whole seconds, 0 to 86400)") + try_help(t), 2, abc},
        cli_case{p + "wait_beyond_a_day", &t, args("--wait=86401", "add", "X"), abc, "", "",
                 said(t, "invalid wait '86401' (whole seconds, 0 to 86400)") + try_help(t), 2,
                 abc},
        cli_case{p + "wait_empty", &t, args("--wait=", "list"), abc, "", "",
                 said(t, "invalid wait '' (whole seconds, 0 to 86400)") + try_help(t), 2, abc},
        cli_case{p + "wait_fraction", &t, args("--wait=1.5", "list"), abc, "", "",
                 said(t, "invalid wait '1.5' (whole seconds, 0 to 86400)") + try_help(t), 2, abc},
        cli_case{p + "wait_of_a_day", &t, args("--wait=86400", "add", "X"), abc, "", "", "", 0,
                 file_of(t, {"A", "B", "C", "X"})},
        cli_case{p + "wait_after_the_command_is_the_commands", &t, args("list", "--wait=1"), abc,
                 "", "", said(t, "--wait is an option of " + std::string(t.prof.program_name) +
                                   ": put it before the command") + try_help(t), 2, abc},
        cli_case{p + "file_after_the_command_is_the_programs", &t, args("list", "--file=x"), abc,
                 "", "", said(t, "--file is an option of " + std::string(t.prof.program_name) +
                                   ": put it before the command") + try_help(t), 2, abc},
        cli_case{p + "encoding_after_the_command_is_the_programs", &t,
                 args("add", "X", "--encoding", "cp437"), abc, "", "",
                 said(t, "--encoding is an option of " + std::string(t.prof.program_name) +
                             ": put it before the command") +
                     try_help(t),
                 2, abc},
        cli_case{p + "version_after_the_command_is_the_programs", &t, args("check", "--version"),
                 abc, "", "",
                 said(t, "--version is an option of " + std::string(t.prof.program_name) +
                             ": put it before the command") +
                     try_help(t),
                 2, abc},
        cli_case{p + "an_unknown_option_after_the_command_is_still_unknown", &t,
                 args("list", "--frob"), abc, "", "",
                 said(t, "unrecognized option '--frob'") + try_help(t), 2, abc},
        cli_case{p + "wait_without_a_command_starts_the_dialogue", &t, args("--wait=3"), abc, "x",
                 "File opened and checked out good\n" + top(t, 3) + "\n", "", 0, abc},
        cli_case{p + "unknown_command", &t, args("frob"), abc, "", "",
                 said(t, "unknown command 'frob'") + try_help(t), 2, abc},
        cli_case{p + "program_options_end_at_the_command", &t, args("create", "-f", "x"),
                 std::nullopt, "", "", said(t, "-f is an option of " + std::string(t.prof.program_name) +
                                   ": put it before the command") + try_help(t), 2,
                 std::nullopt},

        // Through a pipe too, a control byte goes out in the shell's form.
        cli_case{p + "unknown_command_through_a_pipe_in_shell_form", &t, args("\x1b[2J"), abc,
                 "", "", said(t, "unknown command $'\\x1B''[2J'") + try_help(t), 2, abc},
        cli_case{p + "unknown_option_through_a_pipe_in_shell_form", &t, args("--\x1b[2J", "list"),
                 abc, "", "", said(t, "unrecognized option '--'$'\\x1B''[2J'") + try_help(t), 2,
                 abc},

        // The data file.
        cli_case{p + "missing_file", &t, args("list"), std::nullopt, "", "",
                 said(t, missing), 1, std::nullopt},
        cli_case{p + "missing_file_in_add", &t, args("add", "A"), std::nullopt, "", "",
                 said(t, missing), 1, std::nullopt},
        cli_case{p + "missing_named_file_hints_the_create_that_names_it", &t,
                 args("-f", "my teams.dat", "edit", "1", "A"), std::nullopt, "", "",
                 said(t, "'my teams.dat': No such file or directory; " +
                             std::string(t.prof.program_name) +
                             " -f 'my teams.dat' create makes an empty one"),
                 1, std::nullopt},
        cli_case{p + "damaged_file_refused_by_list", &t, args("list"), data_file(-2, ""), "", "",
                 said(t, f + ": the data file is damaged: its count -2 is outside 0 to " + cap +
                             "; to see what is wrong: " + t.prof.program_name + " check"),
                 1, data_file(-2, "")},
        cli_case{p + "damaged_file_refused_by_add", &t, args("add", "A"),
                 data_file(capacity(t.prof) + 1, ""), "", "",
                 said(t, f + ": the data file is damaged: its count " +
                             std::to_string(capacity(t.prof) + 1) + " is outside 0 to " + cap +
                             "; to see what is wrong: " + t.prof.program_name + " check"),
                 1, data_file(capacity(t.prof) + 1, "")},
        // The hint names the file as it must be typed again.
        cli_case{p + "damaged_file_elsewhere_hint_names_it", &t,
                 args("-f", "season/my old.dat", "list"), data_file(-2, ""), "", "",
                 e + "'season/my old.dat': the data file is damaged: its count -2 is outside 0 to " +
                     cap + "; to see what is wrong: " + t.prof.program_name +
                     " -f 'season/my old.dat' check\n",
                 1, data_file(-2, ""), "season/my old.dat"},
        cli_case{p + "file_elsewhere", &t, args("-f", "season/old.dat", "add", "A"),
                 data_file(0, ""), "", "", "", 0, file_of(t, {"A"}), "season/old.dat"},
        cli_case{p + "long_file_option_elsewhere", &t, args("--file=season/old.dat", "list"), abc,
                 "", "1 A\n2 B\n3 C\n", "", 0, abc, "season/old.dat"},
        cli_case{p + "dialogue_on_a_file_elsewhere", &t, args("-f", "season/old.dat"), abc, "x",
                 "File opened and checked out good\n" + top(t, 3) + "\n", "", 0, abc,
                 "season/old.dat"},

        cli_case{p + "dialogue_through_a_pipe_stays_bytes_with_a_code_page", &t,
                 args("--encoding=cp437"), data_file(0, ""), "aZ\xc3\xa9\rx",
                 "File opened and checked out good\n" + top(t, 0) + "\n" +
                     "This is the Add an entry function\nInput the league team name \n" + field(t) +
                     "Z\xc3\xa9\r\n" + top(t, 1) + "\n",
                 "", 0, file_of(t, {"Z\xc3\xa9"})},

        // A file whose reads fail is no empty file, for any command.
        cli_case{p + "unreadable_file_list", &t, args("-f", "/proc/self/mem", "list"), std::nullopt,
                 "", "", said(t, "/proc/self/mem: Input/output error"), 1, std::nullopt},
        cli_case{p + "unreadable_file_list_json", &t,
                 args("-f", "/proc/self/mem", "list", "--format=json"), std::nullopt, "", "",
                 said(t, "/proc/self/mem: Input/output error"), 1, std::nullopt},
        cli_case{p + "unreadable_file_find_A", &t, args("-f", "/proc/self/mem", "find", "A"),
                 std::nullopt, "", "", said(t, "/proc/self/mem: Input/output error"), 2,
                 std::nullopt},
        cli_case{p + "unreadable_file_add_A", &t, args("-f", "/proc/self/mem", "add", "A"),
                 std::nullopt, "", "", said(t, "/proc/self/mem: Input/output error"), 1,
                 std::nullopt},
        cli_case{p + "unreadable_file_edit_1_A", &t, args("-f", "/proc/self/mem", "edit", "1", "A"),
                 std::nullopt, "", "", said(t, "/proc/self/mem: Input/output error"), 1,
                 std::nullopt},
        cli_case{p + "unreadable_file_delete_1", &t, args("-f", "/proc/self/mem", "delete", "1"),
                 std::nullopt, "", "", said(t, "/proc/self/mem: Input/output error"), 1,
                 std::nullopt},
        cli_case{p + "unreadable_file_create", &t, args("-f", "/proc/self/mem", "create"),
                 std::nullopt, "", "", said(t, "/proc/self/mem: Input/output error"), 1,
                 std::nullopt},
        cli_case{p + "unreadable_file_check", &t, args("-f", "/proc/self/mem", "check"),
                 std::nullopt, "", "", said(t, "/proc/self/mem: Input/output error"), 1,
                 std::nullopt},

        // create
        cli_case{p + "create_missing", &t, args("create"), std::nullopt, "", "", "", 0,
                 data_file(0, "")},
        cli_case{p + "create_keeps_what_is_there", &t, args("create"), abc, "", "", "", 0, abc},
        cli_case{p + "create_refuses_a_damaged_file", &t, args("create"), data_file(-1, ""), "", "",
                 said(t, f + ": the data file is damaged: its count -1 is outside 0 to " + cap +
                             "; to see what is wrong: " + t.prof.program_name + " check"),
                 1, data_file(-1, "")},
        cli_case{p + "create_refuses_a_file_too_short_for_its_count", &t, args("create"),
                 std::string("\x01", 1), "", "",
                 said(t, f + ": the data file is damaged: its count 1 names more entries than "
                             "the file holds; to see what is wrong: " + t.prof.program_name + " check"),
                 1, std::string("\x01", 1)},
        // Too short for a count, but what is there reads as 0: an empty file.
        cli_case{p + "create_keeps_an_empty_file_of_no_bytes", &t, args("create"), "", "", "", "",
                 0, ""},
        cli_case{p + "create_keeps_an_empty_file_of_one_nul", &t, args("create"),
                 std::string(1, '\0'), "", "", "", 0, std::string(1, '\0')},
        cli_case{p + "create_takes_no_operand", &t, args("create", "now"), std::nullopt, "", "",
                 said(t, "create: extra operand 'now'") + try_help(t), 2, std::nullopt},

        // list
        cli_case{p + "list_text", &t, args("list"), abc, "", "1 A\n2 B\n3 C\n", "", 0, abc},
        cli_case{p + "list_text_aligns_numbers", &t, args("list"),
                 file_of(t, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}), "",
                 " 1 a\n 2 b\n 3 c\n 4 d\n 5 e\n 6 f\n 7 g\n 8 h\n 9 i\n10 j\n", "", 0,
                 file_of(t, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})},
        cli_case{p + "list_empty_file", &t, args("list"), data_file(0, ""), "", "", "", 0,
                 data_file(0, "")},
        cli_case{p + "list_short_file_is_damaged", &t, args("list"),
                 data_file(2, slot("A", t.prof.slot_width)), "", "",
                 e + f + ": the data file is damaged: its count 2 names more entries than the " +
                     "file holds; to see what is wrong: " + t.prof.program_name + " check\n",
                 1, data_file(2, slot("A", t.prof.slot_width))},
        cli_case{p + "list_tsv_escapes", &t, args("list", "--format=tsv"),
                 file_of(t, {"a\tb\\", "\x1b"}), "", "number\ttext\n1\ta\\tb\\\\\n2\t\x1b\n", "", 0,
                 file_of(t, {"a\tb\\", "\x1b"})},
        cli_case{p + "list_csv_quotes", &t, args("list", "--format", "csv"),
                 file_of(t, {"a,b", "q\"t", "plain"}), "",
                 "number,text\n1,\"a,b\"\n2,\"q\"\"t\"\n3,plain\n", "", 0,
                 file_of(t, {"a,b", "q\"t", "plain"})},
        cli_case{p + "list_json_keeps_every_byte", &t, args("list", "--format=json"),
                 file_of(t, {"\xff\"\\", "\xc3\xa9", ""}), "",
                 "[\n  {\"number\": 1, \"text\": \"\xef\xbf\xbd\\\"\\\\\", \"hex\": \"ff225c\"},\n"
                 "  {\"number\": 2, \"text\": \"\xc3\xa9\", \"hex\": \"c3a9\"},\n"
                 "  {\"number\": 3, \"text\": \"\", \"hex\": \"\"}\n]\n",
                 "", 0, file_of(t, {"\xff\"\\", "\xc3\xa9", ""})},
        cli_case{p + "list_json_control_bytes", &t, args("list", "--format=json"),
                 file_of(t, {"\x1b\t"}), "",
                 "[\n  {\"number\": 1, \"text\": \"\\u001b\\u0009\", \"hex\": \"1b09\"}\n]\n", "",
                 0, file_of(t, {"\x1b\t"})},
        cli_case{p + "list_json_escapes_c1_controls", &t, args("list", "--format=json"),
                 file_of(t, {"\xc2\x9b" "m\xc2\x80"}), "",
                 "[\n  {\"number\": 1, \"text\": \"\\u009bm\\u0080\", \"hex\": \"c29b6dc280\"}\n]\n",
                 "", 0, file_of(t, {"\xc2\x9b" "m\xc2\x80"})},
        // A right-to-left override and a line separator, escaped; a joiner as it is.
        cli_case{p + "find_json_escapes_what_hides_text", &t, args("find", "A", "--format=json"),
                 file_of(t, {"A\xe2\x80\xae" "B", "\xe2\x80\xa8" "A", "A\xe2\x80\x8d"}), "",
                 "[\n  {\"number\": 1, \"text\": \"A\\u202eB\", \"hex\": \"41e280ae42\"},\n"
                 "  {\"number\": 2, \"text\": \"\\u2028A\", \"hex\": \"e280a841\"},\n"
                 "  {\"number\": 3, \"text\": \"A\xe2\x80\x8d\", \"hex\": \"41e2808d\"}\n]\n",
                 "", 0, file_of(t, {"A\xe2\x80\xae" "B", "\xe2\x80\xa8" "A", "A\xe2\x80\x8d"})},
        cli_case{p + "list_json_empty", &t, args("list", "--format=json"), data_file(0, ""), "",
                 "[]\n", "", 0, data_file(0, "")},
        cli_case{p + "list_unknown_format", &t, args("list", "--format=xml"), abc, "", "",
                 said(t, "list: unknown format 'xml' (text, tsv, csv or json)") + try_help(t), 2,
                 abc},
        cli_case{p + "list_format_without_value", &t, args("list", "--format"), abc, "", "",
                 said(t, "option '--format' requires an argument") + try_help(t), 2, abc},
        cli_case{p + "list_extra_operand", &t, args("list", "all"), abc, "", "",
                 said(t, "list: extra operand 'all'") + try_help(t), 2, abc},

        // find
        cli_case{p + "find_any_run_of_the_text", &t, args("find", "an"),
                 file_of(t, {"Lions", "Fans", "Bane"}), "", "2 Fans\n3 Bane\n", "", 0,
                 file_of(t, {"Lions", "Fans", "Bane"})},
        cli_case{p + "find_is_byte_for_byte", &t, args("find", "an"), file_of(t, {"AN", "An"}), "",
                 "", "", 1, file_of(t, {"AN", "An"})},
        cli_case{p + "find_format_among_operands", &t, args("find", "--format=csv", "B"), abc, "",
                 "number,text\n2,B\n", "", 0, abc},
        cli_case{p + "find_in_a_missing_file_cannot_tell", &t, args("find", "A"), std::nullopt,
                 "", "", said(t, missing), 2, std::nullopt},
        cli_case{p + "find_of_an_unknown_format_is_a_usage_error", &t,
                 args("find", "--format=xml", "A"), abc, "", "",
                 said(t, "find: unknown format 'xml' (text, tsv, csv or json)") + try_help(t), 2,
                 abc},
        cli_case{p + "find_needs_a_text", &t, args("find"), abc, "", "",
                 said(t, "find: missing operand") + try_help(t), 2, abc},
        cli_case{p + "find_empty_text_finds_nothing", &t, args("find", ""), abc, "", "", "", 1,
                 abc},
        cli_case{p + "find_empty_text_finds_nothing_json", &t, args("find", "--format=json", ""),
                 abc, "", "[]\n", "", 1, abc},
        cli_case{p + "find_longer_than_a_field_finds_nothing", &t, args("find", too_long), abc, "",
                 "", "", 1, abc},

        // add
        cli_case{p + "add_texts_in_order", &t, args("add", "A", "B", "C"), data_file(0, ""), "", "",
                 "", 0, abc},
        cli_case{p + "add_after_a_stale_tail", &t, args("add", "D"),
                 data_file(1, slots(t, {"A", "B", "C"})), "", "", "", 0,
                 data_file(2, slots(t, {"A", "D", "C"}))},
        cli_case{p + "add_the_longest_text", &t, args("add", longest), data_file(0, ""), "", "", "",
                 0, file_of(t, {longest})},
        cli_case{p + "add_text_starting_with_dash", &t, args("add", "--", "-x", "--y"),
                 data_file(0, ""), "", "", "", 0, file_of(t, {"-x", "--y"})},
        cli_case{p + "add_lines", &t, args("add", "-"), data_file(0, ""), "A\nB\nC\n", "", "", 0,
                 abc},
        cli_case{p + "add_lines_crlf_bom_and_last_line_without_lf", &t, args("add", "-"),
                 data_file(0, ""),
                 "\xef\xbb\xbf"
                 "A\r\nB\r\nC",
                 "", "", 0, abc},
        cli_case{p + "add_lines_after_double_dash", &t, args("add", "--", "-"), data_file(0, ""),
                 "A\nB\nC\n", "", "", 0, abc},
        cli_case{p + "add_dash_among_texts", &t, args("add", "-", "X"), abc, "X\n", "",
                 said(t, "add: '-' stands for standard input, which takes no other text") +
                     try_help(t),
                 2, abc},
        cli_case{p + "add_dash_after_texts", &t, args("add", "X", "--", "-"), abc, "X\n", "",
                 said(t, "add: '-' stands for standard input, which takes no other text") +
                     try_help(t),
                 2, abc},
        cli_case{p + "add_no_lines", &t, args("add", "-"), abc, "", "", "", 0, abc},
        cli_case{p + "add_empty_line_is_skipped", &t, args("add", "-"), abc, "D\n\r\n\nE\n", "",
                 "", 0, file_of(t, {"A", "B", "C", "D", "E"})},
        cli_case{p + "add_long_line_is_named", &t, args("add", "-"), abc,
                 "D\nE\n" + too_long + "\nF\n", "",
                 said(t, "add: line 3: " + too_long_by), 1, abc},
        cli_case{p + "add_line_longer_than_any_buffer", &t, args("add", "-"), abc,
                 "D\n" + std::string(300000, 'a') + "\nE\n", "",
                 said(t, "add: line 2: 300000 bytes, longer than " + full_length), 1, abc},
        cli_case{p + "add_line_with_a_lone_cr", &t, args("add", "-"), abc, "D\rE\n", "",
                 said(t, "add: line 1: holds a carriage return, which a field cannot store"), 1,
                 abc},
        cli_case{p + "add_line_with_a_nul", &t, args("add", "-"), abc, std::string("D\0E\n", 4), "",
                 said(t, "add: line 1: holds a NUL byte, which a field cannot store"), 1, abc},
        cli_case{p + "add_all_or_nothing", &t, args("add", "D", too_long, "E"), abc, "", "",
                 said(t, "add: '" + too_long + "': " + too_long_by), 1, abc},
        cli_case{p + "add_empty_argument", &t, args("add", "D", ""), abc, "", "",
                 said(t, "add: '': empty text"), 1, abc},
        cli_case{p + "add_backspace", &t, args("add", "a\bb"), abc, "", "",
                 said(t, "add: 'a'$'\\b''b': holds a backspace, which a field cannot store"), 1,
                 abc},
        cli_case{p + "add_needs_a_text", &t, args("add"), abc, "", "",
                 said(t, "add: missing operand") + try_help(t), 2, abc},
        cli_case{p + "add_fills_the_file", &t, args("add", "y", "z"), nearly_full(t, 2), "", "", "",
                 0, nearly_full(t, 2, {"y", "z"})},
        cli_case{
            p + "add_beyond_capacity_writes_nothing", &t, args("add", "y", "z"), nearly_full(t, 1),
            "", "",
            said(t, "add: 2 texts do not fit: " + f + " holds " +
                        std::to_string(capacity(t.prof) - 1) + " of at most " + cap + " entries"),
            1, nearly_full(t, 1)},

        cli_case{p + "add_lines_beyond_the_room_name_the_first_that_does_not_fit", &t,
                 args("add", "-"), nearly_full(t, 2), "y\nz\nw\n", "",
                 said(t, "add: line 3: does not fit: " + f + " holds " +
                             std::to_string(capacity(t.prof) - 2) + " of at most " + cap +
                             " entries"),
                 1, nearly_full(t, 2)},
        cli_case{p + "add_more_lines_than_any_file_holds_names_the_first_that_does_not_fit", &t,
                 args("add", "-"), file_of(t, {"A", "B", "C", "D"}),
                 [&] {
                     // More lines than an empty file of this program could take, to show that the
                     // number in the message comes from the room left and not from the capacity.
                     // With 4 entries there is room for the capacity less 4, so the first line
                     // that does not fit is the capacity less 3.
                     std::string lines;
                     // The bound is inclusive, which makes one line more than the capacity.
                     for (int i = 0; i <= capacity(t.prof); ++i) lines += "x\n";
                     return lines;
                 }(),
                 "",
                 said(t, "add: line " + std::to_string(capacity(t.prof) - 3) +
                             ": does not fit: " + f + " holds 4 of at most " + cap + " entries"),
                 1, file_of(t, {"A", "B", "C", "D"})},

        // edit
        cli_case{p + "edit", &t, args("edit", "2", "X"), abc, "", "", "", 0,
                 file_of(t, {"A", "X", "C"})},
        cli_case{p + "edit_shorter_text_clears_the_slot", &t, args("edit", "1", "q"),
                 file_of(t, {longest}), "", "", "", 0, file_of(t, {"q"})},
        cli_case{p + "edit_expect_holds", &t, args("edit", "--expect", "B", "2", "X"), abc, "", "",
                 "", 0, file_of(t, {"A", "X", "C"})},
        cli_case{p + "edit_expect_refused", &t, args("edit", "2", "X", "--expect=C"), abc, "", "",
                 said(t, "edit: entry 2 holds 'B', not 'C'"), 1, abc},
        cli_case{p + "edit_expect_without_value", &t, args("edit", "2", "X", "--expect"), abc, "",
                 "", said(t, "option '--expect' requires an argument") + try_help(t), 2, abc},
        cli_case{p + "edit_number_beyond_the_count", &t, args("edit", "4", "X"), abc, "", "",
                 said(t, "edit: no entry 4: " + f + " holds 3 entries"), 1, abc},
        cli_case{p + "edit_number_zero", &t, args("edit", "0", "X"), abc, "", "",
                 said(t, "edit: no entry 0: " + f + " holds 3 entries"), 1, abc},
        cli_case{p + "edit_number_not_decimal", &t, args("edit", "0x2", "X"), abc, "", "",
                 said(t, "edit: '0x2': not a decimal entry number"), 1, abc},
        cli_case{p + "edit_number_out_of_range", &t, args("edit", "99999999999999999999", "X"), abc,
                 "", "", said(t, "edit: '99999999999999999999': entry number out of range"), 1,
                 abc},
        cli_case{p + "edit_too_long", &t, args("edit", "1", too_long), abc, "", "",
                 said(t, "edit: '" + too_long + "': " + too_long_by), 1,
                 abc},
        cli_case{p + "edit_missing_text", &t, args("edit", "1"), abc, "", "",
                 said(t, "edit: missing operand") + try_help(t), 2, abc},
        cli_case{p + "edit_extra_operand", &t, args("edit", "1", "X", "Y"), abc, "", "",
                 said(t, "edit: extra operand 'Y'") + try_help(t), 2, abc},

        // delete
        cli_case{p + "delete_last_takes_the_place", &t, args("delete", "1"), abc, "", "", "", 0,
                 data_file(2, slots(t, {"C", "B", "C"}))},
        cli_case{p + "delete_the_last", &t, args("delete", "3"), abc, "", "", "", 0,
                 data_file(2, slots(t, {"A", "B", "C"}))},
        cli_case{p + "delete_expect_holds", &t, args("delete", "2", "--expect=B"), abc, "", "", "",
                 0, data_file(2, slots(t, {"A", "C", "C"}))},
        cli_case{p + "delete_expect_refused", &t, args("delete", "2", "--expect", "A"), abc, "", "",
                 said(t, "delete: entry 2 holds 'B', not 'A'"), 1, abc},
        cli_case{p + "delete_beyond_the_count", &t, args("delete", "9"), abc, "", "",
                 said(t, "delete: no entry 9: " + f + " holds 3 entries"), 1, abc},
        cli_case{p + "delete_from_empty", &t, args("delete", "1"), data_file(0, ""), "", "",
                 said(t, "delete: no entry 1: " + f + " holds 0 entries"), 1, data_file(0, "")},
        cli_case{p + "delete_negative_is_an_option", &t, args("delete", "-1"), abc, "", "",
                 said(t, "invalid option -- '1'") + try_help(t), 2, abc},

        // check
        cli_case{p + "check_sound", &t, args("check"), abc, "", "", "", 0, abc},
        cli_case{p + "check_stale_tail_is_sound", &t, args("check"),
                 data_file(1, slots(t, {"A", "B"})), "", "", "", 0,
                 data_file(1, slots(t, {"A", "B"}))},
        cli_case{p + "check_count_out_of_range", &t, args("check"), data_file(-1, ""), "",
                 f + ": the count -1 is outside 0 to " + cap + ": this may not be a data file; " +
                     forced + "\n",
                 "", 1, data_file(-1, "")},
        cli_case{p + "check_too_short_for_a_count", &t, args("check"), std::string("\x01", 1), "",
                 f + ": the file is 1 byte long, too short for its count, and no byte after the "
                     "count is a NUL: this may not be a data file; " + forced + "\n", "",
                 1,
                 std::string("\x01", 1)},
        // What a file of 0 or 1 bytes holds reads as the count 0: it is empty.
        cli_case{p + "check_no_bytes_is_empty", &t, args("check"), "", "", "", "", 0, ""},
        cli_case{p + "check_one_nul_is_empty", &t, args("check"), std::string(1, '\0'), "", "",
                 "", 0, std::string(1, '\0')},
        cli_case{p + "check_shorter_than_its_count", &t, args("check"),
                 data_file(3, slots(t, {"A", "B"})), "",
                 f + ": the file is " + std::to_string(2 + 2 * t.prof.slot_width) +
                     " bytes long, shorter than the " + std::to_string(2 + 3 * t.prof.slot_width) +
                     " bytes its count of 3 needs; to count the slots the file holds: " + repair + "\n",
                 "", 1, data_file(3, slots(t, {"A", "B"}))},
        cli_case{p + "check_slot_without_nul_and_bytes_no_field_stores", &t, args("check"),
                 data_file(2, std::string(static_cast<std::size_t>(t.prof.slot_width), 'N') +
                                  slot("a\rb\n", t.prof.slot_width)),
                 "",
                 f + ": entry 1: no NUL in its " + std::to_string(t.prof.slot_width) + " bytes\n" +
                     f + ": entry 2: byte 2 is 0x0d, which no field can store\n" + f +
                     ": entry 2: byte 4 is 0x0a, which no field can store\n",
                 "", 1,
                 data_file(2, std::string(static_cast<std::size_t>(t.prof.slot_width), 'N') +
                                  slot("a\rb\n", t.prof.slot_width))},
        cli_case{p + "check_missing_file", &t, args("check"), std::nullopt, "", "",
                 said(t, missing), 1, std::nullopt},

        // --encoding
        cli_case{p + "cp437_add", &t, args("--encoding=cp437", "add", "M\xc3\xbclr", "\xce\xa9"),
                 data_file(0, ""), "", "", "", 0, file_of(t, {"M\x81lr", "\xea"})},
        cli_case{p + "cp437_list", &t, args("--encoding=cp437", "list"),
                 file_of(t, {"M\x81lr", "\xea"}), "", "1 M\xc3\xbclr\n2 \xce\xa9\n", "", 0,
                 file_of(t, {"M\x81lr", "\xea"})},
        cli_case{p + "cp850_list", &t, args("--encoding", "cp850", "list", "--format=csv"),
                 file_of(t, {"\x9b", "\xea"}), "", "number,text\n1,\xc3\xb8\n2,\xc3\x9b\n", "", 0,
                 file_of(t, {"\x9b", "\xea"})},
        cli_case{p + "cp437_json_hex_is_stored_bytes", &t,
                 args("--encoding=cp437", "list", "--format=json"), file_of(t, {"\x81"}), "",
                 "[\n  {\"number\": 1, \"text\": \"\xc3\xbc\", \"hex\": \"81\"}\n]\n", "", 0,
                 file_of(t, {"\x81"})},
        cli_case{p + "cp437_edit_with_expect", &t,
                 args("--encoding=cp437", "edit", "2", "\xc3\xa9", "--expect=\xce\xa9"),
                 file_of(t, {"M\x81lr", "\xea"}), "", "", "", 0, file_of(t, {"M\x81lr", "\x82"})},
        cli_case{p + "cp437_counts_characters", &t, args("--encoding=cp437", "add", "-"),
                 data_file(0, ""),
                 std::string(static_cast<std::size_t>(field_length(t.prof)), 'e') + "\n" +
                     [&] {
                         // A line of as many é as the field has bytes. Each is two bytes in UTF-8
                         // but the single byte 0x82 in cp437, so with a field of 5 the line is 10
                         // bytes long and still fits: the length is judged after conversion.
                         std::string s;
                         // Appended in a loop because the string constructor that repeats takes a
                         // single char, and this character is two.
                         for (int i = 0; i < field_length(t.prof); ++i) s += "\xc3\xa9";
                         return s;
                     }() +
                     "\n",
                 "", "", 0,
                 file_of(t, {std::string(static_cast<std::size_t>(field_length(t.prof)), 'e'),
                             std::string(static_cast<std::size_t>(field_length(t.prof)), '\x82')})},
        cli_case{p + "cp437_lacks_a_character", &t,
                 args("--encoding=cp437", "add", "A", "\xe2\x82\xac"), abc, "", "",
                 said(t, "add: '\xe2\x82\xac': holds '\xe2\x82\xac', which cp437 lacks"), 1, abc},
        cli_case{p + "cp437_refuses_bad_utf8", &t, args("--encoding=cp437", "add", "-"), abc,
                 "ok\n\xff\n", "", said(t, "add: line 2: is not valid UTF-8"), 1, abc},
        cli_case{p + "cp437_outside_a_utf8_locale_shows_ascii", &t,
                 args("--encoding=cp437", "list"), file_of(t, {"Lions"}), "", "1 Lions\n", "", 0,
                 file_of(t, {"Lions"}), "", {"LC_ALL=C"}},
        cli_case{p + "cp437_outside_a_utf8_locale_prints_nothing_it_cannot_show", &t,
                 args("--encoding=cp437", "list"), file_of(t, {"Lions", "M\x81lr"}), "", "",
                 said(t, "list: entry 2: holds a character that the locale's encoding cannot "
                         "show; nothing was printed (try LANG=C.UTF-8 or --format=json)"),
                 1, file_of(t, {"Lions", "M\x81lr"}), "", {"LANG=C"}},
        cli_case{p + "cp850_csv_without_a_locale_prints_nothing_it_cannot_show", &t,
                 args("--encoding=cp850", "list", "--format=csv"), file_of(t, {"A", "\x9b"}), "",
                 "",
                 said(t, "list: entry 2: holds a character that the locale's encoding cannot "
                         "show; nothing was printed (try LANG=C.UTF-8 or --format=json)"),
                 1, file_of(t, {"A", "\x9b"}), "", {"LC_ALL=", "LC_CTYPE=", "LANG="}},
        cli_case{p + "cp437_find_outside_a_utf8_locale_judges_only_what_it_finds", &t,
                 args("--encoding=cp437", "find", "--format=tsv", "L"),
                 file_of(t, {"M\x81lr", "Lions"}), "", "number\ttext\n2\tLions\n", "", 0,
                 file_of(t, {"M\x81lr", "Lions"}), "", {"LC_ALL=POSIX"}},
        cli_case{p + "cp437_find_outside_a_utf8_locale_refuses_what_it_cannot_show", &t,
                 args("--encoding=cp437", "find", "l"), file_of(t, {"Lions", "M\x81lr"}), "",
                 "",
                 said(t, "find: entry 2: holds a character that the locale's encoding cannot "
                         "show; nothing was printed (try LANG=C.UTF-8 or --format=json)"),
                 2, file_of(t, {"Lions", "M\x81lr"}), "", {"LC_ALL=C"}},
        cli_case{p + "cp437_json_is_utf8_in_any_locale", &t,
                 args("--encoding=cp437", "list", "--format=json"), file_of(t, {"M\x81lr"}), "",
                 "[\n  {\"number\": 1, \"text\": \"M\xc3\xbclr\", \"hex\": \"4d816c72\"}\n]\n",
                 "", 0, file_of(t, {"M\x81lr"}), "", {"LC_ALL=C"}},
        cli_case{p + "bytes_stores_utf8_as_it_comes", &t,
                 args("--encoding=bytes", "add", "\xc3\xa9"), data_file(0, ""), "", "", "", 0,
                 file_of(t, {"\xc3\xa9"})},
    };
    // The rows own their strings and refer to nothing local here, only to the tool passed in, so
    // they stay valid after the return.
    return v;
}

// Joins both programs' tables and adds two rows that make sense for one program only. googletest
// calls it when it registers the parameterized tests, in InitGoogleTest, and not while this file's
// globals are being set up.
std::vector<cli_case> all_cases() {
    std::vector<cli_case> v = cases_for(abbr);
    // Kept in a variable because the two iterators of the insert must come from one vector; two
    // calls of cases_for would give iterators into two different ones.
    std::vector<cli_case> n = cases_for(names);
    v.insert(v.end(), n.begin(), n.end());
    // Only one program's field tells 5 from 19.
    v.push_back({"abbrtool_text_that_fits_nametool", &abbr, args("add", "Lions"), data_file(0, ""),
                 "", "", "", 0, file_of(abbr, {"Lions"})});
    // These two rows write the limit out as a number: "Lions" is 5 bytes and is stored, "Tigers"
    // is 6 and is refused. The rows above take it from the profile and would follow if it changed,
    // while these would fail.
    v.push_back({"abbrtool_six_bytes_are_too_long", &abbr, args("add", "Tigers"), data_file(0, ""),
                 "", "", said(abbr, "add: 'Tigers': 6 bytes, longer than 5"), 1, data_file(0, "")});
    // The two added names are written in full and start like the abbr rows do, so they must not
    // repeat the name of any of those.
    return v;
}

// Every row becomes a test of its own, which can be run, filtered and reported separately.
INSTANTIATE_TEST_SUITE_P(both_programs, command_line, ::testing::ValuesIn(all_cases()),
                         [](const ::testing::TestParamInfo<cli_case>& param_info) {
                             // Replaces the running number googletest would use, so a test can be
                             // picked by what it checks, as in
                             // both_programs/command_line.gives_output_errors_status_and_file/abbrtool_version.
                             // Numbers would also change with each row put in the middle.
                             return param_info.param.name;
                         });

// One command line that must fail, with the line it puts on the terminal. The texts are spelled
// out for abbrtool alone, since the test starts no other program.
struct terminal_error_case {
    std::string name;
    // The hostile bytes sit in a different place in each row: command, option, option value, text,
    // expected text and file name all reach an error line by their own way and are quoted there.
    std::vector<std::string> args;
    // The form is the shell's: a byte that must not go out raw stands as $'\x1B', written with
    // four plain characters, and the rest follows in ordinary quotes. ESC [2J thus becomes
    // $'\x1B''[2J', which a shell that knows this quoting joins into the same argument again.
    std::string errors;  // as the screen shows them, before "\r\n"
};

// At a terminal an argument in an error line cannot drive it: it is in the
// shell's form there too, with no control byte or hiding character left for
// the screen's own escapes to show.
TEST(error_at_a_terminal, shows_the_arguments_as_a_text_is_shown) {
    // Lengths are counted on the text as given, not as quoted: ESC [2J and ESC [H are 4 and 3
    // bytes, hence "7 bytes, longer than 5". In the row no_character only 0xff is escaped; the é
    // after it is valid UTF-8 and stays readable.
    const std::vector<terminal_error_case> cases = {
        {"unknown_command", {"\x1b[2J"}, "abbrtool: unknown command $'\\x1B''[2J'"},
        {"unknown_long_option",
         {"--\x1b[2J", "list"},
         "abbrtool: unrecognized option '--'$'\\x1B''[2J'"},
        {"unknown_short_option", {"-\x1b", "list"}, "abbrtool: invalid option -- $'\\x1B'"},
        {"format",
         {"list", "--format=\x1b[H"},
         "abbrtool: list: unknown format $'\\x1B''[H' (text, tsv, csv or json)"},
        {"encoding",
         {"--encoding=\x1b[H", "list"},
         "abbrtool: unknown encoding $'\\x1B''[H' (bytes, cp437 or cp850)"},
        {"text",
         {"add", "\x1b[2J\x1b[H"},
         "abbrtool: add: $'\\x1B''[2J'$'\\x1B''[H': 7 bytes, longer than 5"},
        {"expect",
         {"edit", "1", "X", "--expect=\x1b[H"},
         "abbrtool: edit: entry 1 holds 'A', not $'\\x1B''[H'"},
        {"file",
         {"-f", "\x1b[2J", "list"},
         "abbrtool: $'\\x1B''[2J': No such file or directory; abbrtool -f $'\\x1B''[2J' create "
         "makes an empty one"},
        {"no_character", {"\xff\xc3\xa9"}, "abbrtool: unknown command $'\\xFF''\xc3\xa9'"},
        {"right_to_left_override_in_a_command",
         {"\xe2\x80\xae"
          "tsil"},
         "abbrtool: unknown command $'\\xE2\\x80\\xAE''tsil'"},
    };
    for (const terminal_error_case& c : cases) {
        SCOPED_TRACE(c.name);
        scratch_dir dir;
        // The single entry A is there for the row with --expect, which has to get as far as
        // comparing the stored text. The rows that fail earlier do not depend on it.
        write_file(dir.file(abbr.prof.data_file), file_of(abbr, {"A"}));
        // The test keeps this object and reads the screen from it, while the child gets the
        // terminal end as its standard error.
        test::pseudo_terminal tty;
        // Forked by hand because only standard error is to be a terminal: input and output go to
        // /dev/null, so that whatever is on the screen was written as an error.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must leave by execv or _exit. If it returned from here it would go on as a
        // second copy of the test program and run the remaining tests again.
        if (pid == 0) {
            // Opened for reading and writing, as the one descriptor serves as both standard input
            // and standard output.
            const int null = ::open("/dev/null", O_RDWR);
            // A failed preparation ends the child with 126 and a failed execv with 127. Neither
            // writes the expected line, so the parent notices either one when it looks at the
            // screen.
            if (null < 0 || ::chdir(dir.path().c_str()) != 0) ::_exit(126);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(tty.terminal_fd(), 2);
            // Comes before the setenv, so that the locale chosen there is the one the program
            // starts with, whatever the test itself was started under. The é expected in one row
            // needs a UTF-8 locale to be shown as it is.
            if (!test::forget_locale_environment()) ::_exit(126);
            ::setenv("LC_ALL", "C.UTF-8", 1);
            // By convention the first word is the program itself; it is also the path handed to
            // execv below.
            std::vector<std::string> words = {abbr.path};
            words.insert(words.end(), c.args.begin(), c.args.end());
            // The words are replaced before any pointer to them is taken. The array built next
            // points into these strings, so changing the vector after that would leave it
            // dangling.
            words = test::emulated(words);
            std::vector<char*> argv;
            // execv takes pointers to non-const char for historical reasons but does not write
            // through them, which is why the const may be cast away.
            std::transform(words.begin(), words.end(), std::back_inserter(argv),
                           [](const std::string& a) { return const_cast<char*>(a.c_str()); });
            // execv finds the end of the arguments by this null pointer; no count is passed.
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        int status = 0;
        // Waits for this very child, so none is left behind as a zombie and the status below is
        // certainly its own. The error line is short enough to stay in the terminal until it is
        // read afterwards.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // Ended by itself and with a failure: WIFEXITED rules out a death by signal. That alone
        // would accept 126 and 127 too, so the text on the screen has to confirm that the program
        // really ran.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0);
        // The program writes a bare newline and the terminal sends it on as "\r\n". Waiting for
        // both also shows that nothing follows the expected text on its line.
        EXPECT_TRUE(tty.wait_for(c.errors + "\r\n", 5000)) << tty.screen();
        // No raw ESC byte may have come through. The escaped form does not trip this search, as it
        // consists of a backslash, x, 1 and B.
        EXPECT_EQ(tty.screen().find('\x1b'), std::string::npos) << tty.screen();
        EXPECT_EQ(tty.screen().find('\xff'), std::string::npos) << tty.screen();
        // The three bytes are the right-to-left override in UTF-8. It is valid text and no control
        // byte, so it needs a search of its own; left raw it would show the word "tsil" reversed.
        EXPECT_EQ(tty.screen().find("\xe2\x80\xae"), std::string::npos) << tty.screen();
    }
}

// --help on standard output names every form and option; a command's own
// --help prints the same.
TEST(command_line_help, names_every_command_and_option) {
    // Both programs, through pointers, so that the tools themselves are not copied into the list.
    for (const tool* t : {&abbr, &names}) {
        scratch_dir dir;
        tool_result top_help = run_command({t->path, "--help"}, dir.path(), "");
        // No text is given, which for add would otherwise be a usage error with status 2: the help
        // must be recognised before the operands are counted.
        tool_result add_help = run_command({t->path, "add", "--help"}, dir.path(), "");
        EXPECT_EQ(top_help.status, 0);
        EXPECT_EQ(top_help.errors, "");
        // Compared with the first output rather than searched again, so the words looked for below
        // hold for both forms.
        EXPECT_EQ(add_help.output, top_help.output);
        EXPECT_EQ(add_help.status, 0);
        // The forms and options a user must be able to find. The program's own data file is among
        // them, so help that named the other program's file would fail.
        for (const char* word :
             {"list [--format=FORMAT] [--bom]", "add TEXT...", "add [--format=IN] -", "--header",
              "--column=COL", "--ignore-case", "LEAGUE_ENCODING", "edit N TEXT [--expect OLD]",
              "delete N [--expect TEXT]", "find TEXT", "check", "create", "--file=FILE",
              "--encoding=NAME", "--help", "--version", t->prof.data_file, "cp437", "cp850"}) {
            // Shows the program and the word on a failure, as there is no trace line here to tell
            // which of them was being looked at.
            EXPECT_NE(top_help.output.find(word), std::string::npos) << t->path << ": " << word;
        }
        // Neither call may open or make the data file, although one of them names a command that
        // writes to it.
        EXPECT_FALSE(std::filesystem::exists(dir.file(t->prof.data_file)));
        // The limit as the file keeps it: bytes, not characters.
        const std::size_t third = top_help.output.find('\n', top_help.output.find('\n') + 1) + 1;
        // `third` is the position just after the second newline, so this cuts out the third line
        // without its end. For abbr it begins "Keeps texts of up to 5 bytes in".
        EXPECT_EQ(top_help.output.substr(third, top_help.output.find('\n', third) - third),
                  "Keeps texts of up to " + std::to_string(field_length(t->prof)) + " bytes in " +
                      t->prof.data_file + ".");
    }
}

}  // namespace
}  // namespace league
