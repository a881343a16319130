// SPDX-License-Identifier: MIT
#include "programs/program_main.h"

#include <cstring>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "data/entry_file.h"
#include "data/native_file_system.h"
#include "dialogue/dialogue.h"
#include "programs/command_line.h"
#include "programs/diagnostics.h"
#include "programs/start_up.h"
#include "terminal/console.h"
#include "terminal/locale.h"
#include "terminal/raw_io.h"
#include "terminal/terminal_window.h"

namespace league {

namespace {

// The dialogue's error lines, each after what the dialogue printed before
// it: on the screen, and where both streams go to one file, a reason must
// not come before the line it explains.
class after_output final : public error_sink {
public:
    after_output(console& con, error_sink& to) : con_(con), to_(to) {}
    void tell(std::string_view what) override {
        con_.flush();
        to_.tell(what);
    }
    void hint_at_help() override {
        con_.flush();
        to_.hint_at_help();
    }

private:
    console& con_;
    error_sink& to_;
};

}  // namespace

int program_main(const profile& prof, int given_argc, char** given_argv) {
    start_up process(given_argc, given_argv);
    const int argc = process.argc();
    char** argv = process.argv();
    diagnostics errors(prof.program_name, standard_error);
    if (const int broken = process.broken_argument(); broken > 0) {
        std::string what = "argument ";
        what += std::to_string(broken);
        what += " is not valid UTF-16: it holds half of a surrogate pair";
        errors.tell(what);
        errors.hint_at_help();
        return start_up::exit_status(usage_status);
    }
    program_choice choice = parse_program_options(prof, argc, argv, standard_output, errors);
    if (choice.done) return start_up::exit_status(*choice.done);
    native_file_system files;
    journal_settings journal{choice.undo, "dialogue", &errors, false, {}};
    if (choice.command > 0) {
        command_context ctx{
            choice.prof, files,          errors,          choice.page,
            true,        standard_input, standard_output, choice.wait_seconds * 1000,
            &journal};
        // Only a code page's texts are converted to and from the locale's
        // charset; without one the locale is not read.
        if (choice.page != code_page::bytes) {
            ctx.utf8_locale = use_environment_locale() == charset::utf8;
        }
        return start_up::exit_status(
            run_command(ctx, argc - choice.command, argv + choice.command));
    }
    // Only a terminal needs its charset; through pipes every byte is taken
    // as it is, and the locale is not even read.
    const bool at_terminal = is_terminal(standard_input) || is_terminal(standard_output);
    const charset cs = at_terminal ? use_environment_locale() : charset::single_byte;
    console con(standard_input, standard_output, cs);
    if (choice.page != code_page::bytes) con.use_code_page(choice.page);
    const terminal_window window(standard_output);
    const bool both_terminals = is_terminal(standard_input) && is_terminal(standard_output);
    after_output dialogue_errors(con, errors);
    journal.notices = &dialogue_errors;
    int status = run_program(
        {choice.prof, files, con, both_terminals ? &window : nullptr, &dialogue_errors, &journal});
    con.flush();  // the last output may fail too
    if (con.stopped()) {
        // It may name the file: at a terminal, shown so that it cannot drive it.
        errors.tell(con.stop_reason());
        return 1;
    }
    // Input that could not be read is no end the user chose.
    if (con.input_error() != 0) {
        errors.tell(std::string("standard input: ") + std::strerror(con.input_error()));
        if (status == 0) status = 1;
    }
    return start_up::exit_status(status);
}

}  // namespace league
