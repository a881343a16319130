// SPDX-License-Identifier: MIT
#include "programs/command_line.h"

#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "commands/commands.h"
#include "programs/version.h"
#include "terminal/raw_io.h"

namespace league {

namespace {

// What --help and --version print; status 1 when it could not be written.
int print_out(const profile& prof, int out_fd, int err_fd, std::string_view text) {
    if (write_all(out_fd, text)) return 0;
    tell_error(err_fd, std::string(prof.program_name) + ": write error: " + std::strerror(errno));
    return 1;
}

enum option_id : int { opt_help = 'h', opt_file = 'f', opt_version = 256, opt_encoding };

constexpr option program_options[] = {
    {"help", no_argument, nullptr, opt_help},
    {"version", no_argument, nullptr, opt_version},
    {"file", required_argument, nullptr, opt_file},
    {"encoding", required_argument, nullptr, opt_encoding},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

program_choice parse_program_options(const profile& prof, int argc, char** argv, int out_fd,
                                     int err_fd) {
    program_choice choice{prof, code_page::bytes, 0, std::nullopt};
    // The dialogue as it always was: no option parsing at all.
    if (argc <= 1) return choice;
    // getopt's messages start with argv[0]: the name, not the path.
    std::vector<char*> args(argv, argv + argc);
    std::string name(prof.program_name);
    args[0] = name.data();
    args.push_back(nullptr);
    optind = 0;
    opterr = 0;
    for (;;) {
        // "+": the first operand is the command, and what follows is its own.
        // ":": a missing argument is told apart.
        int c = getopt_long(argc, args.data(), "+:hf:", program_options, nullptr);
        if (c == -1) break;
        switch (c) {
            case opt_help:
                choice.done = print_out(prof, out_fd, err_fd, usage_text(prof));
                return choice;
            case opt_version:
                choice.done = print_out(prof, out_fd, err_fd,
                                        std::string(prof.program_name) + " " + version + "\n");
                return choice;
            case opt_file: choice.prof.data_file = optarg; break;
            case opt_encoding:
                if (!code_page_by_name(optarg, choice.page)) {
                    tell_error(err_fd, std::string(prof.program_name) + ": unknown encoding '" +
                                           optarg + "' (bytes, cp437 or cp850)");
                    choice.done = usage_error(prof, err_fd);
                    return choice;
                }
                break;
            default:
                tell_option_error(prof, err_fd, c, args.data(), argc, program_options);
                choice.done = usage_error(prof, err_fd);
                return choice;
        }
    }
    if (optind < argc) choice.command = optind;
    return choice;
}

}  // namespace league
