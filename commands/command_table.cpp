// SPDX-License-Identifier: MIT
// The commands: one row each, from which both the reading of a command line
// and the Commands section of --help come.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "commands/command_runs.h"
#include "commands/option_scan.h"
#include "data/slot_layout.h"
#include "terminal/raw_io.h"

namespace league {

namespace {

// A line of --help: the form typed, and what it does; a '\n' in what starts
// a line of its own under the one before.
struct usage_line {
    const char* form;
    const char* what;
};

// The options a command takes besides --help.
struct takes {
    // A flag left false keeps the option's form out of the scan that run_row sets up, so the
    // command's run sees the default in command_args for it.
    bool format = false;
    bool expect = false;
    bool columns = false;  // --header and --column
    bool bom = false;
    bool ignore_case = false;
    bool force = false;
    bool delimiter = false;
    bool input_encoding = false;
};

// name must differ from row to row, since run_command takes the first match, and the order of the
// rows is the order in --help.
struct command_row {
    const char* name;
    // A row that gives one form leaves the second's pointers null, which commands_section tests
    // for and skips.
    std::array<usage_line, 2> usage;  // a second form only where it has one
    std::size_t fewest;               // operands
    std::size_t most;                 // any: no upper bound
    takes options = {};
    // Called only once the number of operands lies within fewest and most, so a run may index the
    // first fewest operands without a test.
    int (*run)(command& cmd, const command_args& args);
};

constexpr std::size_t any = static_cast<std::size_t>(-1);

// Designated initializers must follow the order in which command_row declares its members. A row
// without .options gets every flag false.
constexpr command_row command_table[] = {
    {.name = "list",
     .usage = {{{"list [--format=FORMAT] [--bom]",
                 "every entry with its number; FORMAT is\ntext (the default), tsv, csv or json;\n"
                 "--bom puts a UTF-8 byte order mark\nbefore csv, for spreadsheets;\n"
                 "--delimiter=C separates csv's fields\nby C: ',', ';', '|' or tab"}}},
     .fewest = 0,
     .most = 0,
     .options = {.format = true, .bom = true, .delimiter = true},
     .run = run_list},
    {.name = "add",
     .usage = {{{"add TEXT...", "append each TEXT, in order"},
                {"add [--format=IN] -",
                 "append each record of standard input;\nIN is lines (the default), tsv, csv or\n"
                 "json; --header skips a first record,\n--column=COL reads column COL (a name\n"
                 "or a number from 1) of tsv or csv;\n--delimiter=C as for list;\n"
                 "--input-encoding=NAME: utf-8,\nutf-16le, utf-16be, cp1252, latin1,\n"
                 "cp437, cp850 or bytes, where no byte\norder mark says"}}},
     .fewest = 1,
     .most = any,
     .options = {.format = true, .columns = true, .delimiter = true, .input_encoding = true},
     .run = run_add},
    {.name = "edit",
     .usage = {{{"edit N TEXT [--expect OLD]", "replace entry N, only if it holds OLD"}}},
     .fewest = 2,
     .most = 2,
     .options = {.expect = true},
     .run = run_edit},
    {.name = "delete",
     .usage = {{{"delete N [--expect TEXT]",
                 "remove entry N (the last entry takes its\nplace), only if it holds TEXT"}}},
     .fewest = 1,
     .most = 1,
     .options = {.expect = true},
     .run = run_delete},
    {.name = "find",
     .usage = {{{"find TEXT [-i] [--format=FORMAT]",
                 "the entries whose text holds TEXT; -i,\n--ignore-case: in either case;\n"
                 "status 1 when none does"}}},
     .fewest = 1,
     .most = 1,
     .options = {.format = true, .ignore_case = true, .delimiter = true},
     .run = run_find},
    {.name = "check",
     .usage = {{{"check", "report what is wrong with the file"}}},
     .fewest = 0,
     .most = 0,
     .run = run_check},
    {.name = "create",
     .usage = {{{"create", "create an empty file if there is none"}}},
     .fewest = 0,
     .most = 0,
     .run = run_create},
    {.name = "repair",
     .usage = {{{"repair [--force]",
                 "make a damaged file's count fit the slots it\nholds, so that no byte is lost; "
                 "--force:\nalso where it may be no data file at all"}}},
     .fewest = 0,
     .most = 0,
     .options = {.force = true},
     .run = run_repair},
    {.name = "undo",
     .usage = {{{"undo [N]",
                 "take back the newest change not taken back\n(N of them, newest first), whoever "
                 "made it"}}},
     .fewest = 0,
     .most = 1,
     .run = run_undo},
    {.name = "redo",
     .usage = {{{"redo [N]", "put back the change last taken back (N of\nthem)"}}},
     .fewest = 0,
     .most = 1,
     .run = run_redo},
    {.name = "history",
     .usage = {{{"history [--format=FORMAT]",
                 "the changes in the journal, newest first,\nthose taken back marked"}}},
     .fewest = 0,
     .most = 0,
     .options = {.format = true},
     .run = run_history},
};

// run_row tells options apart by these ids alone, so a new option needs an id here, a flag in
// takes, a form in run_row and a case in its switch.
enum option_id : int {
    opt_help = 1000,
    opt_format,
    opt_expect,
    opt_header,
    opt_column,
    opt_bom,
    opt_ignore_case,
    opt_force,
    opt_delimiter,
    opt_input_encoding
};

// The Commands section: each form in a column as wide as the widest, and
// two blanks before what it does.
std::string commands_section() {
    // The first pass finds the widest form and the second pads to it, so a longer form moves the
    // whole column. The widest here is find's, with 32 characters.
    std::size_t column = 0;
    for (const command_row& row : command_table) {
        for (const usage_line& line : row.usage) {
            if (line.form != nullptr) column = std::max(column, std::string_view(line.form).size());
        }
    }
    // Two blanks before the form, the column, and two blanks behind it: 2 + 32 + 2 = 36, where
    // what the command does starts on each line.
    const std::string indent(2 + column + 2, ' ');
    std::string section;
    for (const command_row& row : command_table) {
        for (const usage_line& line : row.usage) {
            if (line.form == nullptr) continue;
            const std::string_view form(line.form);
            // column is the largest size, so the subtraction cannot wrap below zero: check's 5
            // characters get 32 + 2 - 5 = 29 blanks, and its text starts at 36 as well.
            section += "  " + std::string(form) + std::string(column + 2 - form.size(), ' ');
            for (char c : std::string_view(line.what)) {
                section += c;
                if (c == '\n') section += indent;
            }
            section += '\n';
        }
    }
    return section;
}

// Runs the command of row with argv's options and operands, once it has
// read them: --help and usage errors end it before its run.
int run_row(const command_row& row, const command_context& ctx, int argc, char** argv) {
    // Set before the command is made, whose entry_file is given the same journal settings; ctx is
    // const, but what journal points to is not.
    if (ctx.journal != nullptr) ctx.journal->how = row.name;
    command cmd(ctx, row.name);
    // Room for help and the nine other options, should a row take them all; one more option needs
    // a larger array, or the last form would be written past its end.
    option_form forms[10] = {{"help", 'h', false, opt_help}};
    std::size_t n = 1;
    if (row.options.format) forms[n++] = {"format", 0, true, opt_format};
    if (row.options.expect) forms[n++] = {"expect", 0, true, opt_expect};
    if (row.options.columns) {
        forms[n++] = {"header", 0, false, opt_header};
        forms[n++] = {"column", 0, true, opt_column};
    }
    if (row.options.bom) forms[n++] = {"bom", 0, false, opt_bom};
    if (row.options.ignore_case) forms[n++] = {"ignore-case", 'i', false, opt_ignore_case};
    if (row.options.force) forms[n++] = {"force", 0, false, opt_force};
    if (row.options.delimiter) forms[n++] = {"delimiter", 0, true, opt_delimiter};
    if (row.options.input_encoding) {
        forms[n++] = {"input-encoding", 0, true, opt_input_encoding};
    }
    // Only the n forms filled in are passed on, so the scan is not told of options that belong to
    // other commands.
    option_scan scan(std::span(forms, n), operand_order::options_anywhere, argc, argv, ctx.errors);
    scan.program_options(program_option_forms, ctx.prof.program_name);
    command_args args;
    for (;;) {
        const option_scan::found f = scan.next();
        if (f == option_scan::found::end) break;
        if (f == option_scan::found::error) {
            ctx.errors.hint_at_help();
            return usage_status;
        }
        if (f == option_scan::found::operand) {
            // args keeps views and pointers, not copies, so what the scan returns must outlive the
            // run.
            args.operands.emplace_back(scan.argument());
            continue;
        }
        // An option given twice overwrites its earlier argument, so the last one counts.
        switch (scan.id()) {
            // --help ends the reading at once, before operands are counted, so "edit --help" works
            // without the two operands edit needs. An error met before it still wins.
            case opt_help:
                return write_all(ctx.out_fd, usage_text(ctx.prof)) ? 0 : cmd.write_error();
            case opt_format: args.format = scan.argument(); break;
            case opt_expect: args.expect = scan.argument(); break;
            case opt_header: args.header = true; break;
            case opt_column: args.column = scan.argument(); break;
            case opt_bom: args.bom = true; break;
            case opt_ignore_case: args.ignore_case = true; break;
            case opt_force: args.force = true; break;
            case opt_delimiter: args.delimiter = scan.argument(); break;
            case opt_input_encoding: args.input_encoding = scan.argument(); break;
            default: break;
        }
    }
    // Arguments the scan left unread are operands whatever they look like, which lets a TEXT after
    // -- start with '-'. They follow those already found, in the order typed.
    for (int i = scan.rest(); i < argc; ++i) args.operands.emplace_back(argv[i]);
    if (args.operands.size() < row.fewest) return cmd.usage("missing operand");
    if (row.most != any && args.operands.size() > row.most) {
        // most is also the index of the first operand too many: for "edit 3 a b" most is 2, and
        // operands[2] is b.
        return cmd.usage("extra operand " + quote(args.operands[row.most]));
    }
    return row.run(cmd, args);
}

}  // namespace

std::string usage_text(const profile& prof) {
    // A std::string, so that + joins the literals to it rather than working on pointers.
    const std::string p = prof.program_name;
    // The names, the longest text and the default wait come from the profile and a constant, so
    // the help follows when those change; the exit statuses are written out and have to be changed
    // by hand.
    return "Usage: " + p + " [OPTION]...\n" +                        //
           "       " + p + " [OPTION]... COMMAND [ARGUMENT]...\n" +  //
           "Keeps texts of up to " + std::to_string(field_length(prof)) + " bytes in " +
           prof.data_file +
           ".\nWithout a command, starts the dialogue.\n"
           "\n"
           "Options:\n"
           "  -f, --file=FILE      use FILE instead of " +
           prof.data_file +
           " in the current directory\n"
           "      --encoding=NAME  the file's texts are in code page cp437 or cp850;\n"
           "                       bytes stores them as typed; the default is\n"
           "                       LEAGUE_ENCODING's, else bytes\n"
           "      --wait=SECONDS   how long a command waits for another program\n"
           "                       that has the file (default " +
           std::to_string(default_wait_seconds) +
           ")\n"
           "  -h, --help           show this help and exit\n"
           "      --version        show the version and exit\n"
           "\n"
           "Commands:\n" +
           commands_section() +
           "\n"
           "A command's options may stand anywhere among its operands; -- ends them,\n"
           "so that a TEXT may start with '-'. Nothing is written unless all input\n"
           "can be stored.\n"
           "\n"
           "Exit status: 0 done, 1 refused or failed, 2 a usage error; the dialogue\n"
           "ends with 1 when an update failed, 255 when it leaves without a data file\n"
           "or finds it damaged.\n";
}

int run_command(const command_context& ctx, int argc, char** argv) {
    // argv[0] is read without a look at argc, so the caller must pass at least the name.
    const std::string_view name(argv[0]);
    // The name has to match in full and in case: "li" and "List" are both unknown.
    const auto* row = std::find_if(std::begin(command_table), std::end(command_table),
                                   [name](const command_row& r) { return name == r.name; });
    if (row != std::end(command_table)) return run_row(*row, ctx, argc, argv);
    // No command object has been made yet, and so no entry_file either: an unknown name leaves the
    // data file alone.
    ctx.errors.tell("unknown command " + quote(name));
    ctx.errors.hint_at_help();
    return usage_status;
}

}  // namespace league
