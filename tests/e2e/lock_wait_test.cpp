// SPDX-License-Identifier: MIT
// Another program holds the data file's lock (flock(1), as a script would):
// a command waits for it no longer than --wait says, the dialogue as long as
// it takes, and a signal or Ctrl-C ends either while it waits with nothing
// written. Readers share the lock, so a listing is always one state of the
// file.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/lock_holder.h"
#include "tests/support/pty_session.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

const tool* const both[] = {&abbr, &names};

std::string three(const tool& t) {
    return data_file(3, slots(t, {"Lions", "Owls", "Bears"}));
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

constexpr const char* no_flock =
    "flock(1) from util-linux is not installed: nothing can hold the lock from outside";

struct bounded_case {
    std::vector<std::string> command;
    bool reads;  // takes the shared lock only
};

const bounded_case bounded_cases[] = {
    {{"add", "Pumas"}, false}, {{"add", "-"}, false}, {{"edit", "1", "Pumas"}, false},
    {{"delete", "1"}, false},  {{"repair"}, true},    {{"list"}, true},
    {{"find", "O"}, true},     {{"check"}, true},     {{"create"}, true},
};

// An exclusive holder: every command gives up after --wait seconds, says
// so, writes nothing. A shared holder: the readers go through at once.
TEST(lock_wait, a_command_gives_up_after_its_wait) {
    if (!flock_installed()) GTEST_SKIP() << no_flock;
    for (const tool* t : both) {
        for (bool shared : {false, true}) {
            for (const bounded_case& c : bounded_cases) {
                SCOPED_TRACE(std::string(t->prof.program_name) + " " + c.command[0] +
                             (shared ? " shared holder" : " exclusive holder"));
                scratch_dir dir;
                const std::string path = dir.file(t->prof.data_file);
                write_file(path, three(*t));
                lock_holder holder(path, shared);
                ASSERT_TRUE(holder.holds());
                std::vector<std::string> argv = {t->path, "--wait=1"};
                argv.insert(argv.end(), c.command.begin(), c.command.end());
                const auto start = std::chrono::steady_clock::now();
                tool_result r = test::run_command(argv, dir.path(), "Pumas\n");
                const double took = seconds_since(start);
                EXPECT_EQ(read_file(path), three(*t));
                if (shared && c.reads) {
                    EXPECT_EQ(r.status, 0) << r.errors;
                    EXPECT_LT(took, 5.0);
                    continue;
                }
                // find ends as grep does: 2 when it cannot tell.
                EXPECT_EQ(r.status, c.command[0] == "find" ? 2 : 1);
                EXPECT_EQ(r.errors, std::string(t->prof.program_name) + ": " + t->prof.data_file +
                                        ": locked by another program\n");
                EXPECT_EQ(r.output, "");
                EXPECT_GE(took, 0.95);
                EXPECT_LT(took, 10.0);
            }
        }
    }
}

// Ctrl-Z and fg while the wait is shown: once the lock comes, the count and
// the menu show once, as after any wait.
TEST(lock_wait, a_stop_while_waiting_shows_the_menu_once) {
    if (!flock_installed()) GTEST_SKIP() << no_flock;
    const std::string shown =
        "Waiting for another program to finish with LEAGUE.DAT (Ctrl-C leaves)";
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    write_file(path, three(names));
    session_options options;
    options.environment = {"LC_ALL=C.UTF-8"};
    options.as_job = true;
    pty_session s(names.path, dir.path(), options);
    ASSERT_TRUE(s.tty().wait_for("The number of entries is 3")) << s.tty().screen();
    lock_holder holder(path);
    ASSERT_TRUE(holder.holds());
    s.tty().type("l");
    ASSERT_TRUE(s.tty().wait_for(shown, 10000)) << s.tty().screen();
    s.tty().type("\x1a");
    ASSERT_TRUE(s.wait_stopped()) << s.tty().screen();
    s.resume();
    holder.release();
    ASSERT_TRUE(s.tty().wait_for("The number of entries is 3")) << s.tty().screen();
    // Time for a second menu to come, if it would.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s.tty().type("x");
    EXPECT_EQ(s.wait_end(), 0);
    const std::string& screen = s.tty().screen();
    const std::string menu = "The number of entries is 3";
    std::size_t menus = 0;
    for (std::size_t at = screen.find(menu); at != std::string::npos;
         at = screen.find(menu, at + 1)) {
        ++menus;
    }
    // The first before List, the one after it.
    EXPECT_EQ(menus, 2U) << screen;
}

// Repair reads a file under the shared lock and waits for the exclusive one
// only when there is something to mend.
TEST(lock_wait, repair_of_a_damaged_file_waits_for_the_readers) {
    if (!flock_installed()) GTEST_SKIP() << no_flock;
    for (const tool* t : both) {
        SCOPED_TRACE(t->prof.program_name);
        scratch_dir dir;
        const std::string path = dir.file(t->prof.data_file);
        const std::string cut = data_file(5, slots(*t, {"Lions", "Owls"}));
        write_file(path, cut);
        {
            lock_holder holder(path, true);
            ASSERT_TRUE(holder.holds());
            const auto start = std::chrono::steady_clock::now();
            tool_result r = test::run_command({t->path, "--wait=1", "repair"}, dir.path(), "");
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.errors, std::string(t->prof.program_name) + ": " + t->prof.data_file +
                                    ": locked by another program\n");
            EXPECT_EQ(r.output, "");
            EXPECT_GE(seconds_since(start), 0.95);
            EXPECT_EQ(read_file(path), cut);
        }
        tool_result r = test::run_command({t->path, "--wait=1", "repair"}, dir.path(), "");
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(read_file(path), data_file(2, slots(*t, {"Lions", "Owls"})));
    }
}

// --wait=0 tries once; the default waits ten seconds, and the lock that
// comes meanwhile is taken.
TEST(lock_wait, zero_tries_once_and_a_lock_that_comes_in_time_is_taken) {
    if (!flock_installed()) GTEST_SKIP() << no_flock;
    for (const tool* t : both) {
        SCOPED_TRACE(t->prof.program_name);
        scratch_dir dir;
        const std::string path = dir.file(t->prof.data_file);
        write_file(path, three(*t));
        lock_holder holder(path);
        ASSERT_TRUE(holder.holds());
        const auto start = std::chrono::steady_clock::now();
        tool_result at_once =
            test::run_command({t->path, "--wait=0", "add", "Pumas"}, dir.path(), "");
        EXPECT_EQ(at_once.status, 1);
        // Well short of the default wait of ten seconds.
        EXPECT_LT(seconds_since(start), 5.0);
        running_tool waiting({t->path, "add", "Pumas"}, dir.path());
        waiting.feed("");
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        EXPECT_EQ(read_file(path), three(*t));
        holder.release();
        tool_result r = waiting.wait();
        EXPECT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(read_file(path), data_file(4, slots(*t, {"Lions", "Owls", "Bears", "Pumas"})));
    }
}

// timeout(1) and signals sent by PID end a command while it waits: nothing
// is written, also once the lock is given back after its end.
TEST(lock_wait, a_command_ended_while_it_waits_writes_nothing) {
    if (!flock_installed()) GTEST_SKIP() << no_flock;
    for (const tool* t : both) {
        for (int sig : {0, SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(t->prof.program_name) + " signal " + std::to_string(sig));
            scratch_dir dir;
            const std::string path = dir.file(t->prof.data_file);
            write_file(path, three(*t));
            lock_holder holder(path);
            ASSERT_TRUE(holder.holds());
            std::vector<std::string> argv = {t->path, "add", "Pumas"};
            if (sig == 0) argv.insert(argv.begin(), {"/usr/bin/timeout", "1"});
            const auto start = std::chrono::steady_clock::now();
            running_tool waiting(argv, dir.path());
            waiting.feed("");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            if (sig != 0) {
                ASSERT_EQ(::kill(waiting.pid(), sig), 0);
            }
            // Long after the end, the lock comes free: an ended program must
            // not take it then.
            std::this_thread::sleep_for(std::chrono::milliseconds(1800));
            holder.release();
            tool_result r = waiting.wait();
            EXPECT_EQ(r.status, sig == 0 ? 124 : 128 + sig);
            EXPECT_LT(seconds_since(start), 25.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_EQ(read_file(path), three(*t));
        }
    }
}

// Through a pipe the dialogue waits as long as it takes, silent; a signal
// ends it with nothing written, and a lock that comes lets the Add through.
TEST(lock_wait, the_piped_dialogue_waits_until_the_lock_comes_or_a_signal) {
    if (!flock_installed()) GTEST_SKIP() << no_flock;
    for (const tool* t : both) {
        for (int sig : {0, SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(t->prof.program_name) + " signal " + std::to_string(sig));
            scratch_dir dir;
            const std::string path = dir.file(t->prof.data_file);
            write_file(path, three(*t));
            stepped_tool dialogue(t->path, dir.path());
            ASSERT_TRUE(dialogue.wait_for(t->prof.menu_text));
            lock_holder holder(path);
            ASSERT_TRUE(holder.holds());
            dialogue.type("aPuma\r");
            ASSERT_TRUE(dialogue.wait_for("Puma\r\n"));
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            EXPECT_EQ(read_file(path), three(*t));
            if (sig != 0) {
                ASSERT_EQ(::kill(dialogue.pid(), sig), 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
            holder.release();
            // A dialogue that a signal ended takes no more keys.
            static_cast<void>(::signal(SIGPIPE, SIG_IGN));
            tool_result r = dialogue.finish("x");
            EXPECT_EQ(r.output.find("Waiting"), std::string::npos);
            if (sig != 0) {
                EXPECT_EQ(r.status, 128 + sig);
                EXPECT_EQ(read_file(path), three(*t));
            } else {
                EXPECT_EQ(r.status, 0);
                EXPECT_EQ(read_file(path),
                          data_file(4, slots(*t, {"Lions", "Owls", "Bears", "Puma"})));
            }
        }
    }
}

// At a terminal, after a second, a line says what the dialogue waits for;
// Ctrl-C leaves with nothing written, and once the lock comes the line is
// erased and the Add goes through.
TEST(lock_wait, at_a_terminal_the_wait_is_shown_and_ctrl_c_leaves) {
    if (!flock_installed()) GTEST_SKIP() << no_flock;
    const std::string shown =
        "Waiting for another program to finish with LEAGUE.DAT (Ctrl-C leaves)";
    for (bool leave : {true, false}) {
        SCOPED_TRACE(leave ? "ctrl-c" : "lock comes");
        scratch_dir dir;
        const std::string path = dir.file(names.prof.data_file);
        write_file(path, three(names));
        session_options options;
        options.environment = {"LC_ALL=C.UTF-8"};
        pty_session s(names.path, dir.path(), options);
        ASSERT_TRUE(s.tty().wait_for("The number of entries is 3")) << s.tty().screen();
        lock_holder holder(path);
        ASSERT_TRUE(holder.holds());
        s.tty().type("a");
        ASSERT_TRUE(s.tty().wait_for("team name")) << s.tty().screen();
        const auto typed = std::chrono::steady_clock::now();
        s.tty().type("Pumas\r");
        ASSERT_TRUE(s.tty().wait_for(shown, 10000)) << s.tty().screen();
        EXPECT_GE(seconds_since(typed), 0.9);
        if (leave) {
            s.tty().type("\x03");
            EXPECT_EQ(s.wait_end(), 128 + SIGINT);
            holder.release();
            EXPECT_EQ(read_file(path), three(names));
            continue;
        }
        holder.release();
        ASSERT_TRUE(s.tty().wait_for("\r\x1b[K")) << s.tty().screen();
        ASSERT_TRUE(s.tty().wait_for("The number of entries is 4")) << s.tty().screen();
        s.tty().type("x");
        EXPECT_EQ(s.wait_end(), 0);
        EXPECT_EQ(read_file(path), data_file(4, slots(names, {"Lions", "Owls", "Bears", "Pumas"})));
    }
}

// Delete's question waits for a person: the reading before it has let go of
// the lock, so another program can change the file meanwhile.
TEST(shared_readers, let_go_of_the_lock_before_a_question) {
    if (!flock_installed()) GTEST_SKIP() << no_flock;
    for (const tool* t : both) {
        SCOPED_TRACE(t->prof.program_name);
        scratch_dir dir;
        const std::string path = dir.file(t->prof.data_file);
        write_file(path, three(*t));
        stepped_tool dialogue(t->path, dir.path());
        ASSERT_TRUE(dialogue.wait_for(t->prof.menu_text));
        dialogue.type("dOwl\n");
        ASSERT_TRUE(dialogue.wait_for("looking for?: "));
        EXPECT_FALSE(lock_is_held(path));
        tool_result r = dialogue.finish("nkx");
        EXPECT_EQ(r.status, 0);
    }
}

// The texts of a listing in the text format, one per line after its number,
// which is right-aligned.
std::vector<std::string> listed_texts(const std::string& listing) {
    std::vector<std::string> texts;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t number = line.find_first_not_of(' ');
        const std::size_t blank = line.find(' ', number);
        if (blank != std::string::npos) texts.push_back(line.substr(blank + 1));
    }
    return texts;
}

// The texts of each List in a dialogue's transcript: nametool's entries,
// each its number, a blank, the text filled to 20 columns and two blanks.
std::vector<std::string> dialogue_listings(const std::string& transcript) {
    std::vector<std::string> listings;
    const std::string menu = std::string(names.prof.menu_text) + "\n";
    std::size_t at = 0;
    while ((at = transcript.find(menu, at)) != std::string::npos) {
        at += menu.size();
        const std::size_t end = transcript.find("\n\nThe number of entries", at);
        if (end == std::string::npos) break;
        const std::string rows = transcript.substr(at, end - at);
        if (rows.rfind("This is", 0) == 0 || rows.find('\r') != std::string::npos) continue;
        std::string listing;
        for (std::size_t i = 0; i < rows.size();) {
            const std::size_t digits = rows.find_first_not_of(" \n", i);
            if (digits == std::string::npos) break;
            const std::size_t blank = rows.find(' ', digits);
            if (blank == std::string::npos || blank + 21 > rows.size()) break;
            std::string text = rows.substr(blank + 1, 20);
            text.erase(text.find_last_not_of(' ') + 1);
            listing += rows.substr(digits, blank - digits) + " " + text + "\n";
            i = blank + 23;
        }
        listings.push_back(listing);
    }
    return listings;
}

// The number of listings in which a text shows twice.
int listings_with_a_text_twice(const std::vector<std::string>& listings) {
    int twice = 0;
    for (const std::string& listing : listings) {
        const std::vector<std::string> texts = listed_texts(listing);
        if (std::set<std::string>(texts.begin(), texts.end()).size() != texts.size()) ++twice;
    }
    return twice;
}

// Up to 250 Deletes by another program, each with a slow sync between its
// slot and its count; list meanwhile, as often as it can: no listing shows a
// text twice, for the shared lock makes each a state the file really had.
// The listings follow each other so closely that a delete may wait longer
// than the default ten seconds for a moment without a reader. The deletes
// stop once 40 listings were taken, so that a loaded machine, which slows
// the listings more than the sleeping syncs, still sees them meet.
TEST(shared_readers, see_no_entry_twice_while_another_program_deletes) {
    if (!loads_preloaded_libraries(names.path)) {
        GTEST_SKIP() << names.path << " is statically linked: the shim that slows its syncs "
                     << "down, which makes the listings meet the deletes, cannot be preloaded";
    }
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    std::string bytes;
    for (int n = 1; n <= 300; ++n) {
        std::string text = "Team ";
        text += std::to_string(n);
        bytes += slot(text, 20);
    }
    write_file(path, data_file(300, bytes));
    tool_options slow;
    slow.preload = WRITE_SHIM_PATH;
    slow.environment = {"LEAGUE_SHIM_SYNC_DELAY_US=3000"};
    slow.timeout_seconds = 120;
    const std::string stop = dir.file("stop");
    // "$@": the program, or in a cross build the emulator's words and it. A
    // pause after each delete lets a listing in: where the next delete
    // starts sooner than a waiting listing looks again, the listings starve.
    const std::string deletes =
        "i=0; while [ $i -lt 250 ] && [ ! -e \"$0\" ]; do "
        "\"$@\" --wait=60 delete 1 || exit 1; sleep 0.005; i=$((i + 1)); done";
    running_tool deleter({"/bin/sh", "-c", deletes, stop, names.path}, dir.path(), slow);
    deleter.feed("");
    // The dialogue's List, over and over, at the same time.
    running_tool dialogue(names.path, dir.path());
    dialogue.feed(std::string(60, 'l') + "x");
    std::vector<std::string> listings;
    for (;;) {
        tool_result r = test::run_command({names.path, "list"}, dir.path(), "");
        ASSERT_EQ(r.status, 0) << r.errors;
        listings.push_back(r.output);
        const std::string now = read_file(path);
        if (now.size() >= 2 && static_cast<unsigned char>(now[0]) <= 50 && now[1] == '\0') break;
        if (listings.size() == 40) {
            write_file(stop, "");
            break;
        }
    }
    tool_result done = deleter.wait();
    EXPECT_EQ(done.status, 0) << done.errors;
    tool_result listed = dialogue.wait();
    EXPECT_EQ(listed.status, 0);
    const std::vector<std::string> lists = dialogue_listings(listed.output);
    EXPECT_EQ(lists.size(), 60U);
    std::printf("listings taken during the deletes: %zu by list, %zu by List\n", listings.size(),
                lists.size());
    EXPECT_GE(listings.size(), 20U);
    EXPECT_EQ(listings_with_a_text_twice(listings), 0);
    EXPECT_EQ(listings_with_a_text_twice(lists), 0);
}

TEST(shared_readers, the_check_of_a_listing_finds_a_text_twice) {
    EXPECT_EQ(listings_with_a_text_twice({"1 Lions\n2 Owls\n", " 9 Owls\n10 Bears\n11 Owls\n"}), 1);
    EXPECT_EQ(listed_texts(" 9 Team 9\n10 Team 10\n"),
              (std::vector<std::string>{"Team 9", "Team 10"}));
    const std::string menu = std::string(names.prof.menu_text) + "\n";
    const std::string row = " 9 " + std::string("Owls") + std::string(16, ' ') + "  10 Owls" +
                            std::string(16, ' ') + "  \n\n";
    EXPECT_EQ(dialogue_listings(menu + row + "The number of entries is 2\n"),
              std::vector<std::string>{"9 Owls\n10 Owls\n"});
}

}  // namespace
}  // namespace league
