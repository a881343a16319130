// SPDX-License-Identifier: MIT
#include "programs/program_main.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "commands/commands.h"
#include "editor/editor.h"
#include "foundation/console.h"
#include "foundation/entry_file.h"
#include "programs/command_line.h"

namespace league {

int program_main(const profile& prof, int argc, char** argv) {
    // A write beyond the file-size limit must fail and be reported, not kill
    // the program halfway through a command.
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
    program_choice choice = parse_program_options(prof, argc, argv, STDOUT_FILENO, STDERR_FILENO);
    if (choice.done) return *choice.done;
    posix_file_system files;
    if (choice.command > 0) {
        command_context ctx{choice.prof,  files,         choice.encoding, true,
                            STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
        ctx.utf8_locale =
            locale_uses_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
        return run_command(ctx, argc - choice.command, argv + choice.command);
    }
    console con(STDIN_FILENO, STDOUT_FILENO);
    return run_program({choice.prof, files, con});
}

}  // namespace league
