// SPDX-License-Identifier: MIT
// A second program changes the data file, or puts another file at its name,
// while the first one waits for its user: the first must never write over
// what it has not seen, and must go on with the file at the name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

const std::string good = "File opened and checked out good\n";
const std::string changed = "The entry was changed meanwhile and was not replaced\n";
const std::string refused = "Cannot edit an uninitilized entry, must add it first\n";
const std::string lost = "Cannot open data file.\n";

const tool* const both[] = {&abbr, &names};

std::string abcde(const tool& t) {
    return data_file(5, slots(t, {"AAA", "BBB", "CCC", "DDD", "EEE"}));
}

struct interleaving {
    const char* name;
    std::string first_edits;  // instance A: Edit and its number
    std::string meanwhile;    // instance B's whole run
    // What B leaves, from ABCDE, and what the file holds once A is done.
    std::string (*left_by_other)(const tool& t);
    std::string (*at_the_end)(const tool& t);
    std::string told;  // what A is told after its field
};

const interleaving interleavings[] = {
    {"delete_moves_the_last_entry_into_the_slot", "e3\n", "dCCC\nyx",
     [](const tool& t) {
         return data_file(4, slots(t, {"AAA", "BBB", "EEE", "DDD", "EEE"}));
     },
     nullptr, changed},
    {"delete_then_add_puts_a_new_entry_into_the_slot", "e5\n", "dBBB\nyaNEW\rx",
     [](const tool& t) {
         return data_file(5, slots(t, {"AAA", "EEE", "CCC", "DDD", "NEW"}));
     },
     nullptr, changed},
    {"edit_of_the_same_entry", "e2\n", "e2\nQQQ\rx",
     [](const tool& t) {
         return data_file(5, slots(t, {"AAA", "QQQ", "CCC", "DDD", "EEE"}));
     },
     nullptr, changed},
    {"delete_leaves_the_number_beyond_the_count", "e5\n", "dBBB\nyx",
     [](const tool& t) {
         return data_file(4, slots(t, {"AAA", "EEE", "CCC", "DDD", "EEE"}));
     },
     nullptr, refused},
    // The other instance changed another entry: the edit goes through.
    {"edit_of_another_entry", "e2\n", "e4\nQQQ\rx",
     [](const tool& t) {
         return data_file(5, slots(t, {"AAA", "BBB", "CCC", "QQQ", "EEE"}));
     },
     [](const tool& t) {
         return data_file(5, slots(t, {"AAA", "ZZZ", "CCC", "QQQ", "EEE"}));
     },
     ""},
};

// A stops with the field half typed; B runs from start to end; then A's Enter.
TEST(edit_against_a_second_instance, never_replaces_what_the_user_did_not_see) {
    for (const tool* t : both) {
        for (const interleaving& c : interleavings) {
            SCOPED_TRACE(std::string(t->prof.data_file) + " " + c.name);
            scratch_dir dir;
            const std::string path = dir.file(t->prof.data_file);
            write_file(path, abcde(*t));
            stepped_tool a(t->path, dir.path());
            ASSERT_TRUE(a.wait_for(t->prof.menu_text));
            a.type(c.first_edits);
            ASSERT_TRUE(a.wait_for(t->prof.edit_prompt));
            a.type("ZZZ");
            ASSERT_TRUE(a.wait_for("ZZZ"));

            tool_result b = run_tool(t->path, dir.path(), c.meanwhile);
            ASSERT_EQ(b.status, 0);
            const std::string left = c.left_by_other(*t);
            ASSERT_EQ(read_file(path), left) << "the second instance did not do its part";

            tool_result r = a.finish("\rx");
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.errors, "");
            const std::string after_field = "ZZZ\r\n" + c.told + "The number of entries is ";
            EXPECT_NE(r.output.find(after_field), std::string::npos) << r.output;
            EXPECT_EQ(read_file(path), c.at_the_end != nullptr ? c.at_the_end(*t) : left);
        }
    }
}

// mv over the name (a restore from a backup), or rm and a new file, while an
// instance waits at its menu: its next commands work on the file at the name.
struct replacement {
    const char* name;
    bool rename_over;
};

const replacement replacements[] = {{"renamed_over", true}, {"removed_and_made_again", false}};

void put_new_file(const std::string& path, const std::string& bytes, bool rename_over) {
    if (rename_over) {
        write_file(path + ".new", bytes);
        std::filesystem::rename(path + ".new", path);
    } else {
        std::filesystem::remove(path);
        write_file(path, bytes);
    }
}

TEST(file_replaced_underneath, the_running_instance_goes_on_with_the_file_at_the_name) {
    for (const tool* t : both) {
        for (const replacement& c : replacements) {
            SCOPED_TRACE(std::string(t->prof.data_file) + " " + c.name);
            scratch_dir dir;
            const std::string path = dir.file(t->prof.data_file);
            write_file(path, abcde(*t));
            stepped_tool a(t->path, dir.path());
            ASSERT_TRUE(a.wait_for(t->prof.menu_text));
            const std::string restored = data_file(2, slots(*t, {"P", "Q"}));
            put_new_file(path, restored, c.rename_over);
            // The count line shows the new file at once; Add, Edit and Delete
            // change it.
            a.type("\r");
            ASSERT_TRUE(a.wait_for(top(*t, 2)));
            tool_result r = a.finish("aNEW\re1\nONE\rdQ\nyx");
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(read_file(path), data_file(2, slots(*t, {"ONE", "NEW", "NEW"})));
        }
    }
}

// Delete's own handle: the file is replaced after the search, before the
// removal. The entry confirmed is not in the new file: nothing is removed.
TEST(file_replaced_underneath, delete_checks_the_file_at_the_name_under_the_lock) {
    for (const tool* t : both) {
        for (const replacement& c : replacements) {
            SCOPED_TRACE(std::string(t->prof.data_file) + " " + c.name);
            scratch_dir dir;
            const std::string path = dir.file(t->prof.data_file);
            write_file(path, abcde(*t));
            stepped_tool a(t->path, dir.path());
            ASSERT_TRUE(a.wait_for(t->prof.menu_text));
            a.type("dBBB\n");
            ASSERT_TRUE(a.wait_for("the team you're looking for?: "));
            const std::string restored = data_file(2, slots(*t, {"P", "Q"}));
            put_new_file(path, restored, c.rename_over);
            tool_result r = a.finish("ykx");
            EXPECT_EQ(r.status, 0);
            EXPECT_NE(r.output.find("Your entry wasn't found\n" + top(*t, 2)), std::string::npos)
                << r.output;
            EXPECT_EQ(read_file(path), restored);
        }
    }
}

// What the name may hold instead of a data file: the instance says so once,
// with the reason on standard error as its one line there, and ends with
// 255, at the menu and at an update alike; Delete's own open says it in its
// words.
struct no_data_file {
    const char* name;
    void (*make)(const std::string& path);
    const char* reason;  // told on standard error's last line
};

const no_data_file no_data_files[] = {
    {"nothing", [](const std::string& path) { std::filesystem::remove(path); },
     "No such file or directory"},
    {"a_directory",
     [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
     },
     "the name no longer leads to a data file"},
    {"a_fifo",
     [](const std::string& path) {
         std::filesystem::remove(path);
         ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
     },
     "the name no longer leads to a data file"},
};

TEST(file_replaced_underneath, by_no_data_file_ends_the_program) {
    const char* const steps[] = {"\r", "aNEW\r", "e1\nZ\r", "dAAA\ny", "d"};
    for (const tool* t : both) {
        for (const no_data_file& c : no_data_files) {
            for (const char* keys : steps) {
                SCOPED_TRACE(std::string(t->prof.data_file) + " " + c.name + " " + keys);
                scratch_dir dir;
                const std::string path = dir.file(t->prof.data_file);
                write_file(path, abcde(*t));
                stepped_tool a(t->path, dir.path());
                ASSERT_TRUE(a.wait_for(t->prof.menu_text));
                // Up to the key that makes the change, then the name goes.
                std::string keys_now(keys);
                const std::string last(1, keys_now.back());
                keys_now.pop_back();
                a.type(keys_now);
                if (!keys_now.empty()) {
                    ASSERT_TRUE(a.wait_for(keys_now.back() == '\n' && keys_now[0] == 'd'
                                               ? "looking for?: "
                                               : keys_now.substr(keys_now.size() - 1)));
                }
                c.make(path);
                tool_result r = a.finish(last + "x");
                EXPECT_EQ(r.status, 255);
                const std::string said = keys_now.empty() && last == "d"
                                             ? "Cannot open data file. Check for file existance\n"
                                             : lost;
                const std::size_t at = r.output.rfind(said);
                ASSERT_NE(at, std::string::npos) << r.output;
                EXPECT_EQ(r.output.substr(at), said);
                EXPECT_EQ(r.output.find(lost), r.output.rfind(lost)) << "said more than once";
                // A directory at the name is no data file, in the same words
                // at the menu and at Delete's own open.
                const std::string reason = said != lost && std::string(c.name) != "nothing"
                                               ? "not a regular file"
                                               : c.reason;
                EXPECT_EQ(r.errors, std::string(t->prof.program_name) + ": " + t->prof.data_file +
                                        ": " + reason + "\n");
            }
        }
    }
}

}  // namespace
}  // namespace league
