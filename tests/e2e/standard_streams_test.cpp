// SPDX-License-Identifier: MIT
// The programs started with a standard descriptor closed, or with an output
// that cannot be written: the data file must never stand in for either, and
// output that is lost ends the program before it changes anything more.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/slot_layout.h"
#include "tests/support/built_tools.h"
#include "tests/support/pty_session.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/update_cases.h"

namespace league {
namespace {

using namespace test;

const std::string good = "File opened and checked out good\n";
const std::string abc_keys = "aNEW\rx";

std::string abc(const tool& t) {
    return data_file(3, slots(t, {"AAA", "BBB", "CCC"}));
}

std::string abc_new(const tool& t) {
    return data_file(4, slots(t, {"AAA", "BBB", "CCC", "NEW"}));
}

std::string write_error(const tool& t, const char* why) {
    return std::string(t.prof.program_name) + ": write error: " + why + "\n";
}

struct stream_case {
    const char* name;
    // The data file at the start (none when it returns nullopt), its bytes
    // at the end.
    std::optional<std::string> (*before)(const tool& t);
    std::string input;
    tool_options options;
    int status;
    std::optional<std::string> (*after)(const tool& t);
    // Standard error, with the program's name for %.
    std::string (*errors)(const tool& t);
    // The transcript, when it is kept.
    std::optional<std::string> (*output)(const tool& t);
};

std::optional<std::string> some_abc(const tool& t) {
    return abc(t);
}
std::optional<std::string> none(const tool&) {
    return std::nullopt;
}
std::string no_errors(const tool&) {
    return "";
}
std::string no_space(const tool& t) {
    return write_error(t, "No space left on device");
}

tool_options closing(std::vector<int> fds) {
    tool_options o;
    o.closed = std::move(fds);
    return o;
}

tool_options writing_to(const std::string& path) {
    tool_options o;
    o.output_path = path;
    return o;
}

tool_options into_closed_pipe(bool ignore_sigpipe) {
    tool_options o;
    o.output_to_closed_pipe = true;
    o.ignore_sigpipe = ignore_sigpipe;
    return o;
}

const stream_case stream_cases[] = {
    // The dialogue's texts are lost; the file gets exactly the new entry.
    {"output_closed", some_abc, abc_keys, closing({1}), 0,
     [](const tool& t) -> std::optional<std::string> { return abc_new(t); }, no_errors, nullptr},
    // The file's own bytes are never taken for keys: input has ended.
    {"input_closed", some_abc, abc_keys, closing({0}), 0, some_abc, no_errors,
     [](const tool& t) -> std::optional<std::string> { return good + top(t, 3); }},
    {"input_output_and_errors_closed", some_abc, abc_keys, closing({0, 1, 2}), 0, some_abc, nullptr,
     nullptr},
    {"input_closed_and_no_file", none, "c", closing({0}), 255, none, no_errors,
     [](const tool&) -> std::optional<std::string> {
         return "Cannot open data file.\nEnter 'C' to create a new file or 'X' to exit\n";
     }},
    // The first output is written before the first key is read: nothing is
    // added.
    {"output_full", some_abc, abc_keys, writing_to("/dev/full"), 1, some_abc, no_space, nullptr},
    {"output_full_at_the_start_up_question", none, "cx", writing_to("/dev/full"), 1, none, no_space,
     nullptr},
    // No key is read: only the flush at the end finds the failure.
    {"output_full_at_the_last_flush",
     [](const tool&) -> std::optional<std::string> { return std::string("\xff\xff", 2); }, "x",
     writing_to("/dev/full"), 1,
     [](const tool&) -> std::optional<std::string> { return std::string("\xff\xff", 2); },
     [](const tool& t) {
         return std::string(t.prof.program_name) + ": " + t.prof.data_file +
                ": the data file is damaged: its count -1 is outside 0 to " +
                std::to_string(capacity(t.prof)) +
                "; to see what is wrong: " + t.prof.program_name + " check\n" + no_space(t);
     },
     nullptr},
    {"output_full_errors_closed", some_abc, abc_keys,
     [] {
         tool_options o = writing_to("/dev/full");
         o.closed = {2};
         return o;
     }(),
     1, some_abc, nullptr, nullptr},
    {"broken_pipe_ignored", some_abc, abc_keys, into_closed_pipe(true), 1, some_abc,
     [](const tool& t) { return write_error(t, "Broken pipe"); }, nullptr},
    {"broken_pipe_kills", some_abc, abc_keys, into_closed_pipe(false), 128 + SIGPIPE, some_abc,
     no_errors, nullptr},
};

TEST(standard_streams, never_stand_in_for_the_data_file_and_lost_output_stops) {
    for (const tool* t : {&abbr, &names}) {
        for (const stream_case& c : stream_cases) {
            SCOPED_TRACE(std::string(t->prof.program_name) + " " + c.name);
            scratch_dir dir;
            const std::string path = dir.file(t->prof.data_file);
            if (auto bytes = c.before(*t)) write_file(path, *bytes);
            tool_result r = run_tool(t->path, dir.path(), c.input, c.options);
            EXPECT_EQ(r.status, c.status);
            const std::optional<std::string> after = c.after(*t);
            EXPECT_EQ(std::filesystem::exists(path), after.has_value());
            if (after) {
                EXPECT_EQ(read_file(path), *after);
            }
            if (c.errors != nullptr) {
                EXPECT_EQ(r.errors, c.errors(*t));
            }
            if (c.output != nullptr) {
                EXPECT_EQ(r.output, *c.output(*t));
            }
        }
    }
}

// A command whose output is lost says so once and fails; find fails with
// 2, as its 1 would say that nothing was found and let `find || add` add.
TEST(standard_streams, a_command_whose_output_is_lost_fails) {
    struct command_case {
        const char* name;
        std::vector<std::string> args;
        tool_options options;
        int status;
        const char* why;
    };
    const command_case cases[] = {
        {"list_full", {"list"}, writing_to("/dev/full"), 1, "No space left on device"},
        {"list_json_full",
         {"list", "--format=json"},
         writing_to("/dev/full"),
         1,
         "No space left on device"},
        {"find_full", {"find", "B"}, writing_to("/dev/full"), 2, "No space left on device"},
        {"find_json_full",
         {"find", "B", "--format=json"},
         writing_to("/dev/full"),
         2,
         "No space left on device"},
        {"list_broken_pipe", {"list"}, into_closed_pipe(true), 1, "Broken pipe"},
        {"find_broken_pipe", {"find", "-i", "b"}, into_closed_pipe(true), 2, "Broken pipe"},
    };
    for (const tool* t : {&abbr, &names}) {
        for (const command_case& c : cases) {
            SCOPED_TRACE(std::string(t->prof.program_name) + " " + c.name);
            scratch_dir dir;
            write_file(dir.file(t->prof.data_file), abc(*t));
            std::vector<std::string> argv = {t->path};
            argv.insert(argv.end(), c.args.begin(), c.args.end());
            tool_result r = run_command(argv, dir.path(), "", c.options);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.errors, write_error(*t, c.why));
        }
    }
}

// A whole script in the pipe: reads need no flush, so output that fails
// after the first screen must still be found before the file changes. The
// file-size limit lets exactly the first screen through to the transcript.
TEST(standard_streams, output_that_fails_midway_stops_the_next_update) {
    struct midway_case {
        const char* name;
        std::string keys;
    };
    const midway_case cases[] = {
        {"delete_then_add", "dAAA\nyaNEW\rx"},
        {"add", "aNEW\rx"},
        {"edit", "e2\nNEW\rx"},
    };
    for (const tool* t : {&abbr, &names}) {
        for (const midway_case& c : cases) {
            SCOPED_TRACE(std::string(t->prof.program_name) + " " + c.name);
            scratch_dir dir;
            const std::string path = dir.file(t->prof.data_file);
            write_file(path, abc(*t));
            const std::string first_screen = good + top(*t, 3);
            // Every write the updates make lies below the limit.
            ASSERT_LT(abc_new(*t).size(), first_screen.size());
            tool_options options;
            options.file_size_limit = static_cast<long>(first_screen.size());
            tool_result r = run_tool(t->path, dir.path(), c.keys, options);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.errors, write_error(*t, "File too large"));
            EXPECT_EQ(r.output, first_screen);
            EXPECT_EQ(read_file(path), abc(*t));
        }
    }
}

// A parent may hand its pipes over non-blocking: input that has not come
// yet, and output that the reader has not yet taken, are waited for.
TEST(standard_streams, nonblocking_pipes_are_waited_for) {
    // A program that took the empty pipe for the end is gone before the keys.
    struct sigpipe_ignored {
        void (*before)(int) = ::signal(SIGPIPE, SIG_IGN);
        ~sigpipe_ignored() { static_cast<void>(::signal(SIGPIPE, before)); }
    } ignored;
    for (const tool* t : {&abbr, &names}) {
        SCOPED_TRACE(t->prof.program_name);
        scratch_dir dir;
        const std::string path = dir.file(t->prof.data_file);
        const int n = capacity(t->prof) - 1;
        std::string entries;
        for (int k = 1; k <= n; ++k)
            entries += slot(std::string("E").append(std::to_string(k)), t->prof.slot_width);
        write_file(path, data_file(n, entries));
        tool_options options;
        options.nonblocking_standard = true;
        stepped_tool tool(t->path, dir.path(), options);
        // No key yet: the first read finds the pipe empty.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        tool.type("l");
        // Nothing read yet: the listing fills the pipe.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        tool_result r = tool.finish("aNEW\rx");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.errors, "");
        EXPECT_NE(r.output.find(" E" + std::to_string(n) + " "), std::string::npos);
        EXPECT_NE(r.output.find(top(*t, n + 1)), std::string::npos);
        EXPECT_EQ(read_file(path), data_file(n + 1, entries + slot("NEW", t->prof.slot_width)));
    }
}

// A command's listing that a terminal stops taking is lost, as into a full
// disk: not a success. (The dialogue takes a hang-up for its user leaving.)
TEST(standard_streams, a_listing_cut_off_by_a_hang_up_fails) {
    for (const tool* t : {&abbr, &names}) {
        SCOPED_TRACE(t->prof.program_name);
        scratch_dir dir;
        // Far more than the terminal holds unread, so the program is still
        // writing when the terminal goes.
        write_file(dir.file(t->prof.data_file), numbered(t->prof, capacity(t->prof)));
        session_options options;
        options.ignore_hang_up = true;
        options.arguments = {"list"};
        options.environment = {"LC_ALL=C.UTF-8"};
        pty_session s(t->path, dir.path(), options);
        ASSERT_TRUE(s.tty().wait_for(" 1 ")) << s.tty().screen();
        s.tty().hang_up();
        EXPECT_EQ(s.wait_end(), 1);
        EXPECT_EQ(s.errors(), write_error(*t, "Input/output error"));
    }
}

}  // namespace
}  // namespace league
