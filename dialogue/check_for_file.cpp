// SPDX-License-Identifier: MIT
// The start-up check (check_for_file), and run_program: the check, then the
// command loop, and the exit status they make.
#include "dialogue/dialogue.h"

namespace league {

void wait_for_any_key(console& con) {
    read_answer(con, [] {});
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
    // Only a file that is there but cannot be opened has a reason to tell.
    if (!fp.name_gone()) tell_file_error(ctx, fp.reason());
    const auto ask = [&con] { con.print("Enter 'C' to create a new file or 'X' to exit\n"); };
    for (;;) {
        ask();
        int ch = read_answer(con, ask);
        if (ch == key_end) return -1;
        ch = upper_case(ch);
        if (ch == 'X' || ch == key_esc) return -1;
        if (ch == 'C') {
            if (!fp.create_empty()) {
                con.print(ctx.prof.create_failure.text);
                tell_file_error(ctx, fp.reason());
                if (ctx.prof.create_failure.awaits_key) wait_for_any_key(con);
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
