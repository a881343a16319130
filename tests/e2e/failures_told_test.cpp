// SPDX-License-Identifier: MIT
// Every failure said aloud, with its reason on standard error: a sync, a
// stat or a read under the lock that fails, made to fail from outside by the
// shim; a damaged file or one that cannot be read, through every command and
// the dialogue; repair, then check; standard input that cannot be read; and
// the reasons that an unprivileged user meets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/slot_layout.h"
#include "tests/support/built_tools.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/update_cases.h"

namespace league {
namespace {

using namespace test;

const tool* const both[] = {&abbr, &names};

// find ends as grep does: 2 when it cannot tell whether anything matched.
int failed_status(const std::string& command) {
    return command == "find" ? 2 : 1;
}

std::string prefix(const tool& t, const std::string& file) {
    return std::string(t.prof.program_name) + ": " + file + ": ";
}

// An update of the dialogue or a command, on the entries 1, 2 and 3.
struct update_run {
    const char* name;
    std::vector<std::string> args;  // none: the dialogue
    std::string input;
    std::vector<std::string> after;  // the texts once it is done
};

const update_run update_runs[] = {
    {"dialogue_add", {}, "aNEW\rx", {"1", "2", "3", "NEW"}},
    {"dialogue_edit", {}, "e2\nNEW\rx", {"1", "NEW", "3"}},
    {"dialogue_delete", {}, "d2\nyx", {"1", "3"}},
    {"add", {"add", "NEW"}, "", {"1", "2", "3", "NEW"}},
    {"add_from_input", {"add", "-"}, "NEW\nMORE\n", {"1", "2", "3", "NEW", "MORE"}},
    {"edit", {"edit", "2", "NEW"}, "", {"1", "NEW", "3"}},
    {"delete", {"delete", "2"}, "", {"1", "3"}},
};

struct injected_kind {
    const char* name;
    const char* setting;
};

const injected_kind injected_kinds[] = {
    {"sync", "LEAGUE_SHIM_FAIL_SYNC_AT"},
    {"stat under the lock", "LEAGUE_SHIM_FAIL_LOCKED_STAT_AT"},
    {"read under the lock", "LEAGUE_SHIM_FAIL_LOCKED_READ_AT"},
};

// The Nth sync, stat or read under the lock fails, for every N until one
// run meets no failure: each run stops or carries its change through, says
// which with the reason, and ends with 1; the file shows the old entries or
// the new ones, never one twice.
TEST(injected_failures, each_sync_stat_and_read_under_the_lock_is_told) {
    for (const tool* t : both) {
        if (!loads_preloaded_libraries(t->path)) {
            GTEST_SKIP() << t->path << " is statically linked: the shim that fails its calls "
                         << "cannot be preloaded into it";
        }
    }
    int total = 0;
    for (const tool* t : both) {
        const int w = t->prof.slot_width;
        const std::string before = numbered(t->prof, 3);
        for (const update_run& u : update_runs) {
            std::string after_slots;
            for (const std::string& text : u.after) after_slots += slot(text, w);
            const std::string after =
                live_view(data_file(static_cast<int>(u.after.size()), after_slots), w);
            for (const injected_kind& k : injected_kinds) {
                int injected = 0;
                for (int n = 1;; ++n) {
                    SCOPED_TRACE(std::string(t->prof.program_name) + " " + u.name + " " + k.name +
                                 " " + std::to_string(n));
                    ASSERT_LE(n, 6);
                    scratch_dir dir;
                    const std::string path = dir.file(t->prof.data_file);
                    write_file(path, before);
                    tool_options options;
                    options.preload = WRITE_SHIM_PATH;
                    const std::string report = dir.file("injected");
                    // The journal's own reads of the file would be counted
                    // too; what one failing does is the journal's tests'.
                    options.environment = {std::string(k.setting) + "=" + std::to_string(n),
                                           "LEAGUE_SHIM_REPORT=" + report, "LEAGUE_UNDO=off"};
                    std::vector<std::string> argv = {t->path};
                    argv.insert(argv.end(), u.args.begin(), u.args.end());
                    tool_result r = test::run_command(argv, dir.path(), u.input, options);
                    const std::string seen = live_view(read_file(path), w);
                    if (!std::filesystem::exists(report)) {
                        EXPECT_EQ(r.status, 0) << r.errors;
                        EXPECT_EQ(seen, after);
                        break;
                    }
                    ++injected;
                    const bool made = seen == after;
                    EXPECT_TRUE(made || seen == live_view(before, w)) << "neither old nor new";
                    EXPECT_EQ(r.status, 1);
                    EXPECT_EQ(r.errors, prefix(*t, t->prof.data_file) +
                                            (made ? "the change was made but may not be on disk: "
                                                  : "the change was not made: ") +
                                            "Input/output error\n");
                    if (u.args.empty()) {
                        EXPECT_NE(r.output.find("Cannot write data file.\n"), std::string::npos)
                            << r.output;
                    }
                }
                // Every update syncs, looks at its file and reads its count
                // under the lock: the shim must have acted at least once.
                EXPECT_GE(injected, 1) << t->prof.program_name << " " << u.name << " " << k.name;
                total += injected;
            }
        }
    }
    std::printf("failures injected end to end: %d\n", total);
}

// What is at the name: a file shorter than its count, a negative count, a
// /proc file whose text reads as a count, and one that fails every read.
struct bad_file {
    const char* name;
    std::string bytes;  // empty: the file given is used as it is
    std::string file;   // -f; empty for the data file's own name
    // The commands' line after "PROG: FILE: ", and the dialogue's line.
    std::string (*why)(const tool& t);
    bool damaged;
};

std::string see_check(const tool& t) {
    return std::string("; to see what is wrong: ") + t.prof.program_name + " check";
}

const bad_file bad_files[] = {
    {"cut", std::string("\x05\x00", 2), "",
     [](const tool& t) {
         return "the data file is damaged: its count 5 names more entries than the file holds" +
                see_check(t);
     },
     true},
    {"negative_count", data_file(-1, std::string(40, 'A')), "",
     [](const tool& t) {
         return "the data file is damaged: its count -1 is outside 0 to " +
                std::to_string(capacity(t.prof)) + see_check(t);
     },
     true},
    // "0\n": the count 2608, and a size of 0.
    {"proc_text", "", "/proc/self/oom_score_adj",
     [](const tool& t) {
         return "the data file is damaged: its count 2608 names more entries than the file " +
                std::string("holds; to see what is wrong: ") + t.prof.program_name +
                " -f /proc/self/oom_score_adj check";
     },
     true},
    {"proc_unreadable", "", "/proc/self/mem",
     [](const tool&) { return std::string("Input/output error"); }, false},
};

TEST(bad_files, are_refused_by_every_command_and_the_dialogue) {
    const std::vector<std::vector<std::string>> commands = {
        {"list"}, {"find", "A"}, {"add", "X"}, {"edit", "1", "X"}, {"delete", "1"}, {"create"}};
    for (const tool* t : both) {
        for (const bad_file& b : bad_files) {
            scratch_dir dir;
            const std::string path = b.file.empty() ? dir.file(t->prof.data_file) : b.file;
            if (!b.bytes.empty()) write_file(path, b.bytes);
            const std::string before = b.bytes.empty() ? "" : read_file(path);
            std::vector<std::string> start = {t->path};
            if (!b.file.empty()) start.insert(start.end(), {"-f", b.file});
            const std::string shown_name = b.file.empty() ? t->prof.data_file : b.file;
            for (const std::vector<std::string>& command : commands) {
                SCOPED_TRACE(std::string(t->prof.program_name) + " " + b.name + " " + command[0]);
                std::vector<std::string> argv = start;
                argv.insert(argv.end(), command.begin(), command.end());
                tool_result r = test::run_command(argv, dir.path(), "");
                EXPECT_EQ(r.status, failed_status(command[0]));
                EXPECT_EQ(r.output, "");
                EXPECT_EQ(r.errors, prefix(*t, shown_name) + b.why(*t) + "\n");
                if (!b.bytes.empty()) {
                    EXPECT_EQ(read_file(path), before);
                }
            }
            for (const char* keys : {"lx", "aX\rx", "e1\nX\rx", "dA\nyx"}) {
                SCOPED_TRACE(std::string(t->prof.program_name) + " " + b.name + " dialogue " +
                             keys);
                tool_result r = test::run_command(start, dir.path(), keys);
                EXPECT_EQ(r.status, 255);
                EXPECT_EQ(r.output, std::string("File opened and checked out good\n") +
                                        (b.damaged ? "The data file is damaged.\n"
                                                   : "Cannot open data file.\n"));
                // A damaged file is told as the commands tell it.
                EXPECT_EQ(r.errors, prefix(*t, shown_name) + b.why(*t) + "\n");
                if (!b.bytes.empty()) {
                    EXPECT_EQ(read_file(path), before);
                }
            }
        }
    }
}

// A file that becomes short while the dialogue runs is damaged from then on.
TEST(bad_files, cut_short_while_the_dialogue_runs_ends_it) {
    for (const tool* t : both) {
        SCOPED_TRACE(t->prof.program_name);
        scratch_dir dir;
        const std::string path = dir.file(t->prof.data_file);
        write_file(path, numbered(t->prof, 3));
        stepped_tool dialogue(t->path, dir.path());
        ASSERT_TRUE(dialogue.wait_for(t->prof.menu_text));
        std::filesystem::resize_file(path, 2 + 2 * static_cast<std::uintmax_t>(t->prof.slot_width));
        tool_result r = dialogue.finish("lx");
        EXPECT_EQ(r.status, 255);
        const std::string tail = "The data file is damaged.\n";
        ASSERT_GE(r.output.size(), tail.size());
        EXPECT_EQ(r.output.substr(r.output.size() - tail.size()), tail);
        EXPECT_EQ(r.errors, prefix(*t, t->prof.data_file) +
                                "the data file is damaged: its count 3 names more entries than "
                                "the file holds" +
                                see_check(*t) + "\n");
    }
}

struct repair_case {
    const char* name;
    std::string (*before)(const tool& t);
    std::string (*said)(const tool& t);  // after "FILE: " on each line
    std::string (*after)(const tool& t);
    // It may be no data file: refused without --force.
    bool needs_force = false;
};

std::string texts(const tool& t, int n) {
    std::string bytes;
    for (int k = 1; k <= n; ++k) {
        // Appended: GCC 12 at -O3 takes "T" + number for an overlapping copy.
        std::string text = "T";
        text += std::to_string(k);
        bytes += slot(text, t.prof.slot_width);
    }
    return bytes;
}

const repair_case repair_cases[] = {
    {"count_beyond_the_slots", [](const tool& t) { return data_file(5, texts(t, 2)); },
     [](const tool&) { return std::string("count 5 changed to 2\n"); },
     [](const tool& t) { return data_file(2, texts(t, 2)); }},
    {"cut_last_slot", [](const tool& t) { return data_file(4, texts(t, 2) + "Pum"); },
     [](const tool& t) {
         const int added = t.prof.slot_width - 3;
         return std::to_string(added) +
                " NUL bytes added at the end, so that nothing the file holds is lost\n" +
                "count 4 changed to 3\n";
     },
     [](const tool& t) { return data_file(3, texts(t, 2) + slot("Pum", t.prof.slot_width)); }},
    {"negative_count_with_stale_slots", [](const tool& t) { return data_file(-2, texts(t, 3)); },
     [](const tool& t) {
         return "count -2 changed to 3\nentries deleted long ago may be among them again; to see "
                "them: " +
                std::string(t.prof.program_name) + " list\n";
     },
     [](const tool& t) { return data_file(3, texts(t, 3)); }, true},
    {"count_beyond_capacity",
     [](const tool& t) { return data_file(capacity(t.prof) + 1, texts(t, 2)); },
     [](const tool& t) {
         return "count " + std::to_string(capacity(t.prof) + 1) +
                " changed to 2\nentries deleted long ago may be among them again; to see them: " +
                std::string(t.prof.program_name) + " list\n";
     },
     [](const tool& t) { return data_file(2, texts(t, 2)); }, true},
    // An empty file that lacks its count's bytes: nothing to mend.
    {"no_bytes", [](const tool&) { return std::string(); },
     [](const tool&) { return std::string(); }, [](const tool&) { return std::string(); }},
    {"one_nul", [](const tool&) { return std::string(1, '\0'); },
     [](const tool&) { return std::string(); }, [](const tool&) { return std::string(1, '\0'); }},
    {"one_byte", [](const tool&) { return std::string("\x01", 1); },
     [](const tool&) {
         return std::string(
             "1 NUL byte added at the end, so that nothing the file holds is lost\n"
             "count 1 changed to 0\n");
     },
     [](const tool&) { return data_file(0, ""); }, true},
    {"sound_file_with_stale_tail", [](const tool& t) { return data_file(1, texts(t, 3)); },
     [](const tool&) { return std::string(); },
     [](const tool& t) { return data_file(1, texts(t, 3)); }},
};

std::string each_line_after(const std::string& file, const std::string& lines) {
    std::string out;
    std::size_t at = 0;
    while (at < lines.size()) {
        const std::size_t end = lines.find('\n', at);
        out += file + ": " + lines.substr(at, end + 1 - at);
        at = end + 1;
    }
    return out;
}

TEST(repair, mends_each_damaged_kind_and_check_then_finds_nothing) {
    for (const tool* t : both) {
        for (const repair_case& c : repair_cases) {
            SCOPED_TRACE(std::string(t->prof.program_name) + " " + c.name);
            scratch_dir dir;
            const std::string path = dir.file(t->prof.data_file);
            write_file(path, c.before(*t));
            if (c.needs_force) {
                tool_result refused = test::run_command({t->path, "repair"}, dir.path(), "");
                EXPECT_EQ(refused.status, 1);
                EXPECT_EQ(refused.output, "");
                EXPECT_NE(
                    refused.errors.find(": this may not be a data file, so nothing was "
                                        "written; if it is one, this makes its count fit: " +
                                        std::string(t->prof.program_name) + " repair --force\n"),
                    std::string::npos)
                    << refused.errors;
                EXPECT_EQ(read_file(path), c.before(*t));
            }
            std::vector<std::string> argv = {t->path, "repair"};
            if (c.needs_force) argv.emplace_back("--force");
            tool_result r = test::run_command(argv, dir.path(), "");
            EXPECT_EQ(r.status, 0) << r.errors;
            EXPECT_EQ(r.output, each_line_after(t->prof.data_file, c.said(*t)));
            EXPECT_EQ(r.errors, "");
            EXPECT_EQ(read_file(path), c.after(*t));
            tool_result checked = test::run_command({t->path, "check"}, dir.path(), "");
            EXPECT_EQ(checked.status, 0) << checked.output;
            EXPECT_EQ(checked.output, "");
            // Mended once, it is sound: a second repair has nothing to do.
            tool_result again = test::run_command({t->path, "repair"}, dir.path(), "");
            EXPECT_EQ(again.status, 0);
            EXPECT_EQ(again.output, "");
            EXPECT_EQ(read_file(path), c.after(*t));
        }
    }
}

bool strace_installed() {
    return ::access("/usr/bin/strace", X_OK) == 0;
}

// A repair whose write or sync the kernel fails (strace injects it): what
// it says matches what the file holds then.
struct failed_repair {
    const char* name;
    const char* inject;
    std::string (*said)(const tool& t);    // on standard output, after "FILE: "
    std::string (*errors)(const tool& t);  // after "PROG: FILE: "
    bool mended;                           // the count changed, else NULs only or nothing
    bool completed;
};

std::string cut_nuls(const tool& t) {
    return std::to_string(t.prof.slot_width - 3);
}

const failed_repair failed_repairs[] = {
    {"nul_write", "pwrite64:error=EIO:when=1", [](const tool&) { return std::string(); },
     [](const tool&) { return std::string("the change was not made: Input/output error"); }, false,
     false},
    {"nul_sync", "fdatasync:error=EIO:when=1", [](const tool&) { return std::string(); },
     [](const tool& t) {
         return cut_nuls(t) +
                " NUL bytes were added at the end, but the count 4 was not changed: "
                "Input/output error";
     },
     false, true},
    {"count_write", "pwrite64:error=EIO:when=2", [](const tool&) { return std::string(); },
     [](const tool& t) {
         return cut_nuls(t) +
                " NUL bytes were added at the end, but the count 4 was not changed: "
                "Input/output error";
     },
     false, true},
    {"count_sync", "fdatasync:error=EIO:when=2",
     [](const tool& t) {
         return cut_nuls(t) +
                " NUL bytes added at the end, so that nothing the file holds is lost\n"
                "count 4 changed to 3\n";
     },
     [](const tool&) {
         return std::string("the change was made but may not be on disk: Input/output error");
     },
     true, true},
};

TEST(repair, that_fails_midway_says_what_the_file_holds) {
    if (!strace_installed())
        GTEST_SKIP() << "strace is not installed (Debian package strace): no call can be failed";
    if (std::string why = test::traced_calls_unseen(); !why.empty()) GTEST_SKIP() << why;
    for (const tool* t : both) {
        const int w = t->prof.slot_width;
        const std::string before = data_file(4, texts(*t, 2) + "Pum");
        for (const failed_repair& c : failed_repairs) {
            SCOPED_TRACE(std::string(t->prof.program_name) + " " + c.name);
            scratch_dir dir;
            const std::string path = dir.file(t->prof.data_file);
            write_file(path, before);
            const std::string call(c.inject, std::string_view(c.inject).find(':'));
            tool_result r = test::run_command(
                // The calls counted are the data file's: no journal.
                {"/usr/bin/strace", "-qq", "-o", "/dev/null", "-E", "ASAN_OPTIONS=detect_leaks=0",
                 "-E", "LEAGUE_UNDO=off", "-e", "trace=" + call, "-e",
                 std::string("inject=") + c.inject, t->path, "repair"},
                dir.path(), "");
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.output, each_line_after(t->prof.data_file, c.said(*t)));
            EXPECT_EQ(r.errors, prefix(*t, t->prof.data_file) + c.errors(*t) + "\n");
            std::string after = before;
            if (c.completed) after += std::string(static_cast<std::size_t>(w - 3), '\0');
            if (c.mended) after = data_file(3, texts(*t, 2) + slot("Pum", w));
            EXPECT_EQ(read_file(path), after);
        }
    }
}

// Input that cannot be read is no end of input: the reason, and status 1.
TEST(standard_input, that_cannot_be_read_ends_the_dialogue_with_1) {
    for (const tool* t : both) {
        SCOPED_TRACE(t->prof.program_name);
        scratch_dir dir;
        write_file(dir.file(t->prof.data_file), data_file(0, ""));
        // "$0" "$@": the program, or in a cross build the emulator's words and it.
        tool_result r =
            test::run_command({"/bin/sh", "-c", "exec \"$0\" \"$@\" < /", t->path}, dir.path(), "");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors,
                  std::string(t->prof.program_name) + ": standard input: Is a directory\n");
        EXPECT_EQ(r.output, "File opened and checked out good\n" + top(*t, 0));
    }
}

// A FIFO at the name: create tells that it is no regular file.
TEST(create, tells_why_a_fifo_is_no_data_file) {
    for (const tool* t : both) {
        scratch_dir dir;
        const std::string path = dir.file(t->prof.data_file);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        tool_result r = test::run_command({t->path, "create"}, dir.path(), "");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, prefix(*t, t->prof.data_file) + "not a regular file\n");
    }
}

// A directory at the name is no data file, in the same words for every
// command and the dialogue's creation.
TEST(create, and_every_command_tell_a_directory_is_no_regular_file) {
    const std::vector<std::vector<std::string>> commands = {
        {"list"},           {"find", "A"},   {"check"},  {"add", "X"},
        {"edit", "1", "X"}, {"delete", "1"}, {"create"}, {"repair"}};
    for (const tool* t : both) {
        scratch_dir dir;
        std::filesystem::create_directory(dir.file(t->prof.data_file));
        const std::string told = prefix(*t, t->prof.data_file) + "not a regular file\n";
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(std::string(t->prof.program_name) + " " + command[0]);
            std::vector<std::string> argv = {t->path};
            argv.insert(argv.end(), command.begin(), command.end());
            tool_result r = test::run_command(argv, dir.path(), "");
            EXPECT_EQ(r.status, failed_status(command[0]));
            EXPECT_EQ(r.errors, told);
        }
        SCOPED_TRACE(std::string(t->prof.program_name) + " dialogue");
        // At the start it is no missing file, and told so; C is a refused
        // creation, told again.
        tool_result r = test::run_command({t->path}, dir.path(), "ck");
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.output.rfind("Cannot open data file.\n", 0), 0U) << r.output;
        EXPECT_NE(r.output.find(t->prof.create_failure.text), std::string::npos) << r.output;
        EXPECT_EQ(r.errors, told + told);
    }
}

// Both streams into one, as 2>&1 makes them: each reason comes after the
// dialogue's line that it explains, in the order the dialogue told them.
TEST(one_stream, has_each_reason_after_the_line_it_explains) {
    for (const tool* t : both) {
        scratch_dir dir;
        std::filesystem::create_directory(dir.file(t->prof.data_file));
        const std::string told = prefix(*t, t->prof.data_file) + "not a regular file\n";
        const std::string opened =
            "Cannot open data file.\n" + told + "Enter 'C' to create a new file or 'X' to exit\n";
        const struct {
            const char* keys;
            std::string shows;
        } cases[] = {
            {"x", opened},
            {"ck", opened + t->prof.create_failure.text + told},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(t->prof.program_name) + " " + c.keys);
            // "$0" "$@": the program, or in a cross build the emulator's words and it.
            tool_result r = test::run_command({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", t->path},
                                              dir.path(), c.keys);
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.output, c.shows);
        }
    }
}

bool setpriv_installed() {
    return ::access("/usr/bin/setpriv", X_OK) == 0;
}

// The program copied where any user may run it: the build may lie in a
// directory that only its owner can enter.
class program_for_all {
public:
    explicit program_for_all(const tool& t) : path_(dir_.file(t.prof.program_name)) {
        ::chmod(dir_.path().c_str(), 0755);
        std::filesystem::copy_file(t.path, path_);
        ::chmod(path_.c_str(), 0755);
    }
    const std::string& path() const { return path_; }

private:
    scratch_dir dir_;
    std::string path_;
};

// Run as nobody: the reasons that the permissions give.
tool_result as_nobody(const program_for_all& program, std::vector<std::string> args,
                      const std::string& directory, const std::string& input) {
    std::vector<std::string> argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                     "--clear-groups", program.path()};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::run_command(argv, directory, input);
}

TEST(unprivileged_user, is_told_the_real_reason) {
    if (!setpriv_installed()) {
        GTEST_SKIP() << "setpriv from util-linux is not installed: nothing runs as another user";
    }
    for (const tool* t : both) {
        SCOPED_TRACE(t->prof.program_name);
        const std::string f = t->prof.data_file;
        const program_for_all program(*t);
        scratch_dir dir;
        // Others may enter the directory and read it, but not write in it.
        ::chmod(dir.path().c_str(), 0755);
        {
            // A file that may be read, not written: the dialogue ends.
            const std::string path = dir.file(f);
            write_file(path, data_file(0, ""));
            ::chmod(path.c_str(), 0644);
            tool_result r = as_nobody(program, {}, dir.path(), "x");
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.output, "File opened and checked out good\nCannot open data file.\n");
            EXPECT_EQ(r.errors, prefix(*t, f) + "Permission denied\n");
            tool_result added = as_nobody(program, {"add", "X"}, dir.path(), "");
            EXPECT_EQ(added.status, 1);
            EXPECT_EQ(added.errors, prefix(*t, f) + "Permission denied\n");
            std::filesystem::remove(path);
        }
        {
            // A directory it may not write: nothing can be made there.
            tool_result created = as_nobody(program, {"create"}, dir.path(), "");
            EXPECT_EQ(created.status, 1);
            EXPECT_EQ(created.errors, prefix(*t, f) + "Permission denied\n");
            tool_result r = as_nobody(program, {}, dir.path(), "ck");
            EXPECT_EQ(r.status, 255);
            EXPECT_NE(r.output.find(t->prof.create_failure.text), std::string::npos) << r.output;
            EXPECT_EQ(r.errors, prefix(*t, f) + "Permission denied\n");
            EXPECT_FALSE(std::filesystem::exists(dir.file(f)));
        }
        {
            // A file there that it may not read: no missing file, so the
            // reason is told; the dialogue is as for one.
            const std::string path = dir.file(f);
            write_file(path, data_file(0, ""));
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
            ::chmod(path.c_str(), 0200);
            tool_result r = as_nobody(program, {}, dir.path(), "x");
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.output,
                      "Cannot open data file.\nEnter 'C' to create a new file or 'X' to exit\n");
            EXPECT_EQ(r.errors, prefix(*t, f) + "Permission denied\n");
            std::filesystem::remove(path);
        }
        {
            // A folder that is not there.
            const std::string missing = "nowhere/" + f;
            tool_result r = as_nobody(program, {"-f", missing}, dir.path(), "ck");
            EXPECT_EQ(r.status, 255);
            EXPECT_EQ(r.errors, prefix(*t, missing) + "No such file or directory\n");
        }
    }
}

// repair reads first: a sound file that it may not write has nothing to
// mend, and is left as it was with status 0; a damaged one it may not write
// fails with the reason.
TEST(unprivileged_user, repair_of_a_read_only_file_writes_only_what_it_must) {
    if (!setpriv_installed()) {
        GTEST_SKIP() << "setpriv from util-linux is not installed: nothing runs as another user";
    }
    for (const tool* t : both) {
        SCOPED_TRACE(t->prof.program_name);
        const program_for_all program(*t);
        scratch_dir dir;
        ::chmod(dir.path().c_str(), 0755);
        const std::string path = dir.file(t->prof.data_file);
        const std::string sound = data_file(1, texts(*t, 3));
        write_file(path, sound);
        ::chmod(path.c_str(), 0644);
        tool_result r = as_nobody(program, {"repair"}, dir.path(), "");
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.errors, "");
        EXPECT_EQ(read_file(path), sound);

        const std::string damaged = data_file(5, texts(*t, 2));
        write_file(path, damaged);
        r = as_nobody(program, {"repair"}, dir.path(), "");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.errors,
                  prefix(*t, t->prof.data_file) + "the change was not made: Permission denied\n");
        EXPECT_EQ(read_file(path), damaged);
    }
}

// The file is made read-only while the dialogue runs: Delete's own open
// fails, says why, and the run ends with 1, the loop going on meanwhile.
// The search word typed ahead is read and dropped: as keys, its A would add
// "rsenal" through the loop's handle, still open for update.
TEST(unprivileged_user, delete_on_a_file_made_read_only_meanwhile_fails_the_run) {
    if (!setpriv_installed()) {
        GTEST_SKIP() << "setpriv from util-linux is not installed: nothing runs as another user";
    }
    for (const tool* t : both) {
        SCOPED_TRACE(t->prof.program_name);
        const program_for_all program(*t);
        scratch_dir dir;
        ::chmod(dir.path().c_str(), 0755);
        const std::string path = dir.file(t->prof.data_file);
        const std::string before =
            data_file(2, slot("Lions", t->prof.slot_width) + slot("Tigers", t->prof.slot_width));
        write_file(path, before);
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        stepped_tool a({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                        program.path()},
                       dir.path());
        ASSERT_TRUE(a.wait_for(t->prof.menu_text));
        ::chmod(path.c_str(), 0444);
        tool_result r = a.finish("dArsenal\nx");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, "File opened and checked out good\n" + top(*t, 2) + "\n" +
                                "Cannot open data file. Check for file existance\n" + top(*t, 2) +
                                "\n");
        EXPECT_EQ(r.errors, prefix(*t, t->prof.data_file) + "Permission denied\n");
        EXPECT_EQ(read_file(path), before);
    }
}

// No descriptor is left for Delete's own handle: the same, told by its
// reason. Started with its standard streams alone, a limit of 4 leaves the
// program the loop's handle and no more.
TEST(descriptor_limit, delete_that_cannot_open_its_handle_drops_the_search_word) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
    GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own (a pipe for each "
                    "type check): under a limit that stops the program's open it stops too";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
    GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own (a pipe for each "
                    "type check): under a limit that stops the program's open it stops too";
#endif
#endif
    for (const tool* t : both) {
        SCOPED_TRACE(t->prof.program_name);
        scratch_dir dir;
        const std::string path = dir.file(t->prof.data_file);
        const std::string before =
            data_file(2, slot("Lions", t->prof.slot_width) + slot("Tigers", t->prof.slot_width));
        write_file(path, before);
        // One descriptor more and the search runs: the limit is what fails it.
        tool_options roomy;
        roomy.descriptor_limit = 5;
        tool_result searched = test::run_tool(t->path, dir.path(), "dArsenal\nx", roomy);
        EXPECT_EQ(searched.status, 0) << searched.errors;
        EXPECT_NE(searched.output.find("Your entry wasn't found\n"), std::string::npos)
            << searched.output;
        tool_options tight;
        tight.descriptor_limit = 4;
        tool_result r = test::run_tool(t->path, dir.path(), "dArsenal\nx", tight);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, "File opened and checked out good\n" + top(*t, 2) + "\n" +
                                "Cannot open data file. Check for file existance\n" + top(*t, 2) +
                                "\n");
        EXPECT_EQ(r.errors, prefix(*t, t->prof.data_file) + "Too many open files\n");
        EXPECT_EQ(read_file(path), before);
    }
}

}  // namespace
}  // namespace league
