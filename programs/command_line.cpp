// SPDX-License-Identifier: MIT
#include "programs/command_line.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "commands/option_scan.h"
#include "programs/version.h"
#include "terminal/raw_io.h"

namespace league {

namespace {

// What --help and --version print; status 1 when it could not be written.
int print_out(int out_fd, error_sink& errors, std::string_view text) {
    // errno is handed on straight after the failed write, before another call can change it.
    if (write_all(out_fd, text)) return 0;
    errors.tell_write_error(errno);
    return 1;
}

constexpr const char* encoding_variable = "LEAGUE_ENCODING";
constexpr const char* undo_variable = "LEAGUE_UNDO";

// on, off or empty; nullopt for anything else.
std::optional<bool> undo_setting(const char* value) {
    // Unset and empty both mean on. The null test comes first because a string_view must not be
    // made from a null pointer.
    if (value == nullptr || *value == '\0') return true;
    const std::string_view v(value);
    if (v == "on") return true;
    if (v == "off") return false;
    return std::nullopt;
}

// A whole number of seconds, 0 to the longest wait, in decimal digits only.
bool wait_seconds(std::string_view text, int& seconds) {
    // Nine digits at most, leading zeros included: 999999999 still fits a 32-bit int, so
    // from_chars cannot overflow and its result needs no check. A sign or a space is refused too,
    // as in "-5".
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    // The longest wait itself is accepted; on a refusal the caller's seconds keep their old value.
    if (value > longest_wait_seconds) return false;
    seconds = value;
    return true;
}

}  // namespace

// Settings are layered: defaults first, then the environment, then the options from left to right,
// so a later one replaces an earlier one. Once done is set the caller must exit with it and run
// nothing.
program_choice parse_program_options(const profile& prof, int argc, char** argv, int out_fd,
                                     error_sink& errors) {
    program_choice choice{prof, code_page::bytes, default_wait_seconds, true, 0, std::nullopt};
    // The environment's default, which an --encoding overrides, and which
    // is wrong only when nothing overrides it.
    const char* variable = std::getenv(encoding_variable);
    // An unset or empty variable leaves the page at bytes. An unknown name is only remembered
    // here, since an option may still make it irrelevant.
    const bool variable_known =
        variable == nullptr || *variable == '\0' || code_page_by_name(variable, choice.page);
    auto usage_error = [&](const std::string& what) {
        errors.tell(what);
        errors.hint_at_help();
        choice.done = usage_status;
        return choice;
    };
    // Called only when variable_known is false, which a null variable never makes it, so quoting
    // it is sound.
    auto wrong_variable = [&] {
        return usage_error("unknown encoding " + quote(variable) + " in " + encoding_variable +
                           " (bytes, cp437 or cp850)");
    };
    const char* undo = std::getenv(undo_variable);
    // Unlike the encoding, no option here overrides this variable, so a wrong value ends the parse
    // at once, even before --help is seen.
    if (const std::optional<bool> on = undo_setting(undo)) {
        choice.undo = *on;
    } else {
        return usage_error("unknown value " + quote(undo) + " in " + undo_variable +
                           " (on or off)");
    }
    // The dialogue as it always was: no option parsing at all.
    if (argc <= 1) return variable_known ? choice : wrong_variable();
    // The page alone cannot tell whether an option chose it, so that is kept apart.
    bool encoding_given = false;
    option_scan scan(program_option_forms, operand_order::options_first, argc, argv, errors);
    for (;;) {
        const option_scan::found f = scan.next();
        if (f == option_scan::found::end) break;
        if (f != option_scan::found::option) {
            errors.hint_at_help();
            choice.done = usage_status;
            return choice;
        }
        switch (scan.id()) {
            case opt_program_help:
                // Help and version return at once: later options are not read, and a wrong
                // encoding variable goes unmentioned.
                choice.done = print_out(out_fd, errors, usage_text(prof));
                return choice;
            case opt_program_version:
                choice.done = print_out(out_fd, errors,
                                        std::string(prof.program_name) + " " + version + "\n");
                return choice;
            case opt_program_file:
                choice.prof.data_file = scan.argument();
                // Lets command_as_typed repeat -f and the name in its hints.
                choice.prof.file_named = true;
                break;
            case opt_program_encoding:
                if (!code_page_by_name(scan.argument(), choice.page)) {
                    return usage_error("unknown encoding " + quote(scan.argument()) +
                                       " (bytes, cp437 or cp850)");
                }
                encoding_given = true;
                break;
            case opt_program_wait:
                if (!wait_seconds(scan.argument(), choice.wait_seconds)) {
                    return usage_error("invalid wait " + quote(scan.argument()) +
                                       " (whole seconds, 0 to " +
                                       std::to_string(longest_wait_seconds) + ")");
                }
                break;
            default: break;
        }
    }
    // Tested only after the loop, because --encoding may stand anywhere among the options.
    if (!variable_known && !encoding_given) return wrong_variable();
    // For "abbrtool -f names check" argc is 4 and command becomes 3; with no word left it stays 0.
    if (scan.rest() < argc) choice.command = scan.rest();
    return choice;
}

}  // namespace league
