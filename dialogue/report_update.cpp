// SPDX-License-Identifier: MIT
// Reporting an update's result: what the user is told when a combined update
// did not happen, and whether output still holds before one is tried.
#include <string>

#include "dialogue/dialogue.h"

namespace league {

bool output_holds(console& con) {
    con.flush();
    return !con.stopped();
}

bool report_update(const context& ctx, update_result result, const char* refusal,
                   const char* changed) {
    switch (result) {
        case update_result::done: return true;
        case update_result::refused: ctx.con.print(refusal); break;
        case update_result::changed: ctx.con.print(changed); break;
        case update_result::failed: ctx.con.print("Cannot write data file.\n"); break;
        case update_result::torn:
            ctx.con.print("Cannot write data file.\n");
            ctx.con.stop(std::string(ctx.prof.data_file) + " may hold a half-written entry");
            break;
        // The command loop finds it at once and says so.
        case update_result::lost: break;
    }
    return false;
}

}  // namespace league
