// SPDX-License-Identifier: MIT
#include "commands/option_scan.h"

#include <algorithm>
#include <string>

namespace league {

namespace {

// getopt's value for an option: its letter, so that getopt's optopt names the
// option whichever form was typed; past every byte for one without.
int value_of(const option_form& form, std::size_t index) {
    return form.letter != 0 ? static_cast<unsigned char>(form.letter)
                            : 256 + static_cast<int>(index);
}

}  // namespace

option_scan::option_scan(std::span<const option_form> options, operand_order order, int argc,
                         char** argv, error_sink& errors)
    // "+": the first operand ends the options. "-": operands come back in
    // order as option 1. ":": a missing argument is told apart.
    : forms_(options),
      short_options_(order == operand_order::options_first ? "+:" : "-:"),
      args_(argv, argv + argc),
      argc_(argc),
      errors_(errors) {
    for (std::size_t i = 0; i < forms_.size(); ++i) {
        const option_form& s = forms_[i];
        const int has_arg = s.takes_argument ? required_argument : no_argument;
        long_options_.push_back({s.name, has_arg, nullptr, value_of(s, i)});
        if (s.letter == 0) continue;
        short_options_ += s.letter;
        if (s.takes_argument) short_options_ += ':';
    }
    long_options_.push_back({nullptr, 0, nullptr, 0});
    args_.push_back(nullptr);
    optind = 0;  // a fresh scan: another may have run before
    opterr = 0;  // its messages are ours, below
}

option_scan::found option_scan::next() {
    const int c =
        getopt_long(argc_, args_.data(), short_options_.c_str(), long_options_.data(), nullptr);
    if (c == -1) {
        rest_ = optind;
        return found::end;
    }
    if (c == 1) {
        argument_ = optarg;
        return found::operand;
    }
    for (std::size_t i = 0; i < forms_.size(); ++i) {
        if (c != value_of(forms_[i], i)) continue;
        id_ = forms_[i].id;
        argument_ = optarg;
        return found::option;
    }
    tell_error(c);
    return found::error;
}

bool option_scan::told_as_programs(std::string_view typed, char letter) {
    // "help" is every command's own too.
    const bool programs = std::ranges::any_of(program_forms_, [&](const option_form& form) {
        return form.id != opt_program_help &&
               (letter != 0 ? form.letter == letter : typed == form.name);
    });
    if (!programs) return false;
    const std::string option = letter != 0 ? std::string("-") + letter : "--" + std::string(typed);
    errors_.tell(option + " is an option of " + program_ + ": put it before the command");
    return true;
}

// What getopt_long found wrong (c: '?' or ':' as it returned), said as getopt
// says it.
void option_scan::tell_error(int c) {
    const ::option* named = nullptr;
    for (const ::option* o = long_options_.data(); o->name != nullptr; ++o) {
        if (optopt != 0 && o->val == optopt) named = o;
    }
    // optind is past a long option, but may still be on a cluster of short
    // ones; an argument that is missing was looked for beyond the last.
    const std::string_view arg =
        optind >= 1 && optind <= argc_ ? args_[static_cast<std::size_t>(optind - 1)] : "";
    const std::string letter(1, static_cast<char>(optopt));
    // The BSD family's getopt_long, mingw-w64's among them, takes an
    // argument given to an option without one for a missing one.
    if (c == ':' && named != nullptr && named->has_arg == no_argument) {
        errors_.tell("option '--" + std::string(named->name) + "' doesn't allow an argument");
        return;
    }
    if (c == ':') {
        errors_.tell(named != nullptr && arg.starts_with("--")
                         ? "option '--" + std::string(named->name) + "' requires an argument"
                         : "option requires an argument -- " + quote(letter));
        return;
    }
    if (optopt == 0) {
        const std::size_t equals = arg.find('=');
        const std::string_view typed =
            arg.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
        if (told_as_programs(typed, 0)) return;
        std::string possible;
        int matches = 0;
        for (const ::option* o = long_options_.data(); o->name != nullptr; ++o) {
            if (!std::string_view(o->name).starts_with(typed)) continue;
            possible += std::string(" '--") + o->name + "'";
            ++matches;
        }
        errors_.tell(matches > 1 ? "option " + quote("--" + std::string(typed)) +
                                       " is ambiguous; possibilities:" + possible
                                 : "unrecognized option " + quote(arg));
        return;
    }
    // Such an option's letter, if it has one, is valid: only its long form
    // can have been given an argument.
    if (named != nullptr && named->has_arg == no_argument) {
        errors_.tell("option '--" + std::string(named->name) + "' doesn't allow an argument");
        return;
    }
    if (named == nullptr && told_as_programs({}, static_cast<char>(optopt))) return;
    errors_.tell("invalid option -- " + quote(letter));
}

}  // namespace league
