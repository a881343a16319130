// SPDX-License-Identifier: MIT
// The dialogue of both programs: the start-up check, the command loop with
// List, Add and Edit, and search-and-delete. Holds no state between calls but
// what is in the data file.
#pragma once

#include "data/entry_file.h"
#include "data/profile.h"
#include "terminal/console.h"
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
};

// 0 when the data file exists or was just created, -1 when the user left or
// it could not be created.
int check_for_file(const context& ctx);

// The command loop. -1 when the data file cannot be used (also when the name
// no longer leads to a data file), otherwise 0.
int add_entry(const context& ctx);

// 0 when the search ran, -1 when the file cannot be opened or is empty.
int delete_team(const context& ctx);

// Reads up to field_length(prof) bytes of keys into name (slot_width bytes,
// NUL filled). False when input ended before the field was finished, or at a
// terminal when Esc left it: then nothing may be written.
bool field_entry(const context& ctx, char* name);

// Writes out what the user has not yet been shown: false when output has
// failed, and then no update may follow. A whole script in a pipe needs no
// flush for its reads, so this is where a lost output shows.
bool output_holds(console& con);

// Tells the user when a combined update did not happen: refusal when the file
// no longer allowed it, changed when the entry was no longer what the user
// saw, "Cannot write data file." when it failed; a file that may hold a torn
// entry also stops the console. True when it was done.
bool report_update(const context& ctx, update_result result, const char* refusal,
                   const char* changed = "");

// The next key that answers a question: a paste answers nothing and rings
// the bell, and after fg ask() puts the question again. Every other key,
// key_alt and key_end among them, is the caller's to judge.
template <typename Ask>
int read_answer(console& con, Ask ask) {
    for (int key = con.read_key();; key = con.read_key()) {
        if (key == key_paste) {
            con.print("\a");
        } else if (key == key_resumed) {
            ask();
        } else {
            return key;
        }
    }
}

// Waits for a key, any key; a paste is no key and rings the bell.
void wait_for_any_key(console& con);

// What main does; its result is the exit status.
int run_program(const context& ctx);

}  // namespace league
