// SPDX-License-Identifier: MIT
// The dialogue of both programs: the start-up check, the command loop with
// List, Add and Edit, and search-and-delete. Holds no state between calls but
// what is in the data file.
#pragma once

#include <string_view>

#include "data/entry_file.h"
#include "data/profile.h"
#include "terminal/console.h"
#include "terminal/reporter.h"
#include "terminal/terminal_window.h"

namespace league {

struct context {
    const profile& prof;
    file_system& files;
    console& con;
    // Only when standard input and output are both terminals; elsewhere
    // null, and the dialogue is the one of a pipe: Edit shows no old text,
    // and List neither pauses nor ends a row early.
    const terminal_window* window = nullptr;
    // Null: the lines go nowhere.
    error_sink* errors = nullptr;
    // Null: no journal is kept.
    journal_settings* journal = nullptr;
};

// "FILE: what" on standard error.
void tell_file_error(const context& ctx, std::string_view what);

// How a command of the loop ended: the loop goes on, whatever the user was
// told; an update failed, and the run ends with 1; or the file can no longer
// be used, and the loop ends with -1.
enum class step { went_on, update_failed, file_unusable };

// The dialogue's wait for the lock: as long as it takes; at a terminal, after
// a second, a line that says so, erased once the lock comes.
class waiting_line final : public lock_waiter {
public:
    explicit waiting_line(const context& ctx) : ctx_(ctx) {}
    lock_wait wait();
    void waiting() override;
    void done_waiting() override;

private:
    const context& ctx_;
};

// A reading that gave nothing: what the dialogue says, and file_unusable.
step cannot_read(const context& ctx, read_result result, const entry_file& fp);

// 0 when the data file exists or was just created, -1 when the user left or
// it could not be created.
int check_for_file(const context& ctx);

// The command loop. -1 when the data file cannot be used (also when the name
// no longer leads to a data file), 1 when an update failed, otherwise 0.
int add_entry(const context& ctx);

// Finds an entry by a piece of its text and removes the one confirmed.
step delete_team(const context& ctx);

// Reads up to field_length(prof) bytes of keys into name (slot_width bytes,
// NUL filled). False when input ended before the field was finished, or at a
// terminal when Esc, or Enter in an empty field, left it: then nothing may be
// written.
bool field_entry(const context& ctx, char* name);

// Writes out what the user has not yet been shown: false when output has
// failed, and then no update may follow. A whole script in a pipe needs no
// flush for its reads, so this is where a lost output shows.
bool output_holds(console& con);

// Tells the user when a combined update did not happen: refusal when the file
// no longer allowed it, changed when the entry was no longer what the user
// saw, "Cannot write data file." and the reason on standard error when it
// failed or may not be on the disk; a file that may hold a torn entry also
// stops the console, and one that shows its last entry twice says so. A damaged or lost file is the
// command loop's to tell.
step report_update(const context& ctx, update_result result, const entry_file& fp,
                   const char* refusal, const char* changed = "");

// At a terminal, after a change whose record is in the journal: how the user
// takes it back, as it must be typed.
void tell_how_to_undo(const context& ctx, const entry_file& fp, update_result result);

// At a terminal, once a paste of more than one line was dropped: in place
// of the cursor's line, a line that tells how to add many names at once.
// The caller then shows what stood on that line again.
void tell_paste_hint(const context& ctx);

// The next key that answers a question: a paste answers nothing and rings
// the bell (a list pasted gets the hint, then again() puts the question
// again), and after fg ask() puts it again. Every other key, key_alt and
// key_end among them, is the caller's to judge.
template <typename Ask, typename Again>
int read_answer(const context& ctx, Ask ask, Again again) {
    console& con = ctx.con;
    for (int key = con.read_key();; key = con.read_key()) {
        if (key == key_paste) {
            con.print("\a");
            if (con.pasted_more_lines()) {
                tell_paste_hint(ctx);
                again();
            }
        } else if (key == key_resumed) {
            ask();
        } else {
            return key;
        }
    }
}
template <typename Ask>
int read_answer(const context& ctx, Ask ask) {
    return read_answer(ctx, ask, ask);
}

// Waits for a key, any key; a paste is no key and rings the bell.
void wait_for_any_key(const context& ctx);

// What main does; its result is the exit status: -1 when the start-up check
// gave up or the file could not be used, 1 when an update failed, else 0.
int run_program(const context& ctx);

}  // namespace league
