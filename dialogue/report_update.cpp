// SPDX-License-Identifier: MIT
// What the user is told when the data file lets the dialogue down: an update
// that did not happen, a reading that failed, a wait for the lock; and
// whether output still holds before an update is tried.
#include <string>

#include "dialogue/dialogue.h"
#include "terminal/as_typed.h"
#include "terminal/reporter.h"

namespace league {

namespace {

// Long enough that an update of another program, milliseconds long, never
// shows it.
constexpr int quiet_wait_ms = 1000;

}  // namespace

void tell_file_error(const context& ctx, std::string_view what) {
    if (ctx.errors != nullptr) ctx.errors->tell(file_error(ctx.prof, what));
}

lock_wait waiting_line::wait() {
    // Through a pipe nobody reads a line: the wait is a plain one.
    if (!ctx_.con.shows_screen()) return {wait_forever, nullptr};
    return {quiet_wait_ms, this};
}

void waiting_line::waiting() {
    ctx_.con.show_passing_line("Waiting for another program to finish with ", ctx_.prof.data_file,
                               " (Ctrl-C leaves)");
}

void waiting_line::done_waiting() {
    ctx_.con.erase_passing_line();
}

step cannot_read(const context& ctx, read_result result, const entry_file& fp) {
    if (result == read_result::damaged) {
        ctx.con.print("The data file is damaged.\n");
        tell_file_error(ctx, damaged_file_text(ctx.prof, fp.last_count()));
    } else {
        ctx.con.print("Cannot open data file.\n");
        tell_file_error(ctx, fp.reason());
    }
    return step::file_unusable;
}

void tell_how_to_undo(const context& ctx, const entry_file& fp, update_result result) {
    if (ctx.window == nullptr || !fp.journaled()) return;
    if (result != update_result::done && result != update_result::unsynced) return;
    // Piece by piece: GCC 12 at -O3 sees a false overlap (-Wrestrict) in
    // "(" + text.
    std::string line = "(";
    line += command_as_typed(ctx.prof, {"undo"});
    line += " takes back the newest change; ";
    line += command_as_typed(ctx.prof, {"history"});
    line += " lists them)\n";
    ctx.con.print(line);
}

void tell_paste_hint(const context& ctx) {
    console& con = ctx.con;
    con.print("\r\x1b[KTo add many names at once: ");
    con.print(command_as_typed(ctx.prof, {"add", "-"}));
    con.print(" < names.txt\n");
}

bool output_holds(console& con) {
    con.flush();
    return !con.stopped();
}

step report_update(const context& ctx, update_result result, const entry_file& fp,
                   const char* refusal, const char* changed) {
    switch (result) {
        case update_result::done: return step::went_on;
        case update_result::refused: ctx.con.print(refusal); return step::went_on;
        case update_result::changed: ctx.con.print(changed); return step::went_on;
        case update_result::busy:
        case update_result::failed:
            ctx.con.print("Cannot write data file.\n");
            tell_file_error(ctx, "the change was not made: " + fp.reason());
            return step::update_failed;
        case update_result::unsynced:
            ctx.con.print("Cannot write data file.\n");
            tell_file_error(ctx, "the change was made but may not be on disk: " + fp.reason());
            return step::update_failed;
        case update_result::torn:
            ctx.con.print("Cannot write data file.\n");
            ctx.con.stop(quote_name(ctx.prof.data_file) + " may hold a half-written entry");
            return step::update_failed;
        case update_result::doubled: {
            ctx.con.print("Cannot write data file.\n");
            // A sound file still: removing either copy finishes the Delete.
            std::string what = "the change was half made: " + fp.reason();
            what += "; the last entry, ";
            what += std::to_string(fp.last_count());
            what += ", now shows twice: delete one of the two to finish";
            tell_file_error(ctx, what);
            return step::update_failed;
        }
        // The command loop finds it at once and says so.
        case update_result::damaged:
        case update_result::lost: break;
    }
    return step::went_on;
}

}  // namespace league
