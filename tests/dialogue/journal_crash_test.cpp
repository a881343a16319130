// SPDX-License-Identifier: MIT
// Every state that a crash can leave of an update of the dialogue, with the
// journal as the update wrote it: undo then gives back exactly the file
// before, or, when the file shows nothing of the change, takes nothing back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/journal.h"
#include "dialogue/dialogue.h"
#include "tests/support/scripted_console.h"
#include "tests/support/test_file_systems.h"
#include "tests/support/test_profiles.h"
#include "tests/support/update_cases.h"

namespace league {
namespace {

using test::command_case;
using test::recording_file_system;

// Undo by a later run, on state with the journal as the update left it.
entry_file::take_result undo_on(const command_case& c, const std::string& state,
                                const std::string& journal, std::string& after) {
    test::memory_file_system disk;
    disk.put(c.prof.data_file, state);
    disk.put(journal_name(c.prof.data_file), journal);
    journal_settings settings{true, "undo", nullptr, false, {}};
    entry_file fp(disk, c.prof, {0, nullptr}, &settings);
    EXPECT_TRUE(fp.open_for_update());
    entry_file::taken_back t;
    update_result u = update_result::done;
    const entry_file::take_result r = fp.take_back(false, t, u);
    EXPECT_EQ(u, update_result::done);
    after = disk.bytes(c.prof.data_file);
    return r;
}

TEST(crash_states, leave_a_journal_under_which_undo_takes_back_what_the_file_shows) {
    long states = 0;
    long taken_back = 0;
    for (const command_case& c : test::update_cases(test::narrow_profile, test::wide_profile)) {
        SCOPED_TRACE(c.name);
        test::memory_file_system disk;
        disk.put(c.prof.data_file, c.before);
        recording_file_system files(disk);
        journal_settings settings{true, "dialogue", nullptr, false, {}};
        test::scripted_console s(c.keys);
        ASSERT_EQ(run_program({c.prof, files, s.con(), nullptr, nullptr, &settings}), 0);
        ASSERT_EQ(disk.bytes(c.prof.data_file), c.after);
        // The record is in before the first write of the data file; a kill
        // keeps it, as it keeps every write issued.
        const std::string journal = disk.bytes(journal_name(c.prof.data_file));
        ASSERT_NE(journal, "<missing>");
        recording_file_system::for_each_crash_state(
            files.log, c.before, c.prof.data_file, [&](const std::string& state) {
                ++states;
                std::string after;
                const entry_file::take_result r = undo_on(c, state, journal, after);
                if (state == c.before) {
                    EXPECT_EQ(r, entry_file::take_result::nothing);
                } else {
                    EXPECT_EQ(r, entry_file::take_result::done);
                    ++taken_back;
                }
                EXPECT_EQ(after, c.before);
            });
    }
    std::printf("crash states undone: %ld of %ld\n", taken_back, states);
    // The states include changed files: a run that wrote nothing would take
    // nothing back.
    EXPECT_GT(taken_back, 0);
}

}  // namespace
}  // namespace league
