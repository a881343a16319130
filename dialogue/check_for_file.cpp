// SPDX-License-Identifier: MIT
// The start-up check (check_for_file), and run_program: the check, then the
// command loop, and the exit status they make.
#include "dialogue/dialogue.h"

namespace league {

void wait_for_any_key(const context& ctx) {
    read_answer(ctx, [] {});
}

int check_for_file(const context& ctx) {
    console& con = ctx.con;
    waiting_line waiting(ctx);
    entry_file fp(ctx.files, ctx.prof, waiting.wait(), ctx.journal);
    if (fp.open_for_reading()) {
        fp.close();
        con.print("File opened and checked out good\n");
        return 0;
    }
    con.print("Cannot open data file.\n");
    // A name that stands for something (a file that cannot be read, a folder,
    // a device) is no missing file: none can be made there.
    file_identity named;
    const bool taken = !fp.name_gone() || ctx.files.identify(ctx.prof.data_file, named);
    if (taken) tell_file_error(ctx, fp.reason());
    // At a terminal the question would offer to make a file that exists.
    if (taken && ctx.window != nullptr) return -1;
    const auto ask = [&con] { con.print("Enter 'C' to create a new file or 'X' to exit\n"); };
    for (;;) {
        ask();
        int ch = read_answer(ctx, ask);
        if (ch == key_end) return -1;
        ch = upper_case(ch);
        if (ch == 'X' || ch == key_esc) return -1;
        if (ch == 'C') {
            // A taken name is refused as it stands, never opened for writing,
            // and for the reason it could not be read.
            const bool made = !taken && fp.create_empty();
            if (!made) {
                con.print(ctx.prof.create_failure.text);
                tell_file_error(ctx, fp.reason());
                if (ctx.prof.create_failure.awaits_key) wait_for_any_key(ctx);
                return -1;
            }
            con.print("File opened and checked out good\n");
            return 0;
        }
    }
}

int run_program(const context& ctx) {
    int test = check_for_file(ctx);
    if (test == -1) return -1;
    // A command loop that could not use the file, or an update that failed,
    // must not report success.
    return add_entry(ctx);
}

}  // namespace league
