// SPDX-License-Identifier: MIT
// Data files that these programs never write, and things that are no file at
// all where the data file should be: the programs must neither crash nor hang,
// and reading must change nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "data/slot_layout.h"
#include "tests/support/built_tools.h"
#include "tests/support/pty_session.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using test::data_file;
using test::slot;

using test::tool;

// The order counts: not_a_data_file below picks the expected failure text by the same index, so
// abbr has to stay first and names second, as in its failures array.
const tool tools[] = {test::abbr, test::names};

// One content that works for both programs. The maker gets the slot width and the capacity of the
// tool under test, so a row is sized afresh for each. A plain function pointer is enough because
// the lambdas capture nothing.
struct bad_file {
    const char* name;
    std::string (*bytes)(int width, int full);
};

// Solid text without a single NUL, so no slot cut from it has an end of its own.
std::string filler(int slots, int width, char c) {
    return std::string(static_cast<std::size_t>(slots * width), c);
}

// The first argument of data_file is the count, which need not match the slots after it. Count 5
// with one slot names four that are not there, and the row larger than a full file has a fitting
// count but three slots too many.
const bad_file bad_files[] = {
    {"empty", [](int, int) { return std::string(); }},
    {"one_byte", [](int, int) { return std::string("\x01", 1); }},
    {"no_multiple_of_the_width", [](int w, int) { return data_file(2, slot("P", w) + "QQ"); }},
    {"count_beyond_the_slots", [](int w, int) { return data_file(5, slot("P", w)); }},
    {"count_65535", [](int w, int) { return data_file(65535, filler(3, w, 'A')); }},
    {"count_32767", [](int w, int) { return data_file(32767, filler(3, w, 'A')); }},
    {"larger_than_a_full_file",
     [](int w, int full) { return data_file(full, filler(full + 3, w, 'B')); }},
    {"slots_without_nul", [](int w, int) { return data_file(2, filler(3, w, 'C')); }},
    {"control_and_high_bytes",
     [](int w, int) {
         // The length 6 is given explicitly and substr then drops the backspace. The five bytes
         // left just fit the shorter field, which holds 5.
         return data_file(2, slot(std::string("\x01\x1b\x7f\r\n\b", 6).substr(0, 5), w) +
                                 slot("\x80\xa0\xfe\xff", w));
     }},
};

// Exit at once, List, and a search with every candidate refused.
const char* const reading_scripts[] = {"x", "lx", "ldA\nnnnnnnnnnnkx", "dC\nnnnnnnnnnnkx"};

// Nine contents, four scripts and two programs make 72 runs, each in a fresh directory, so no run
// sees what another left.
TEST(bad_data_files, neither_crash_nor_hang_and_stay_byte_identical) {
    int tried = 0;
    for (const tool& t : tools) {
        for (const bad_file& bad : bad_files) {
            const std::string before = bad.bytes(t.prof.slot_width, capacity(t.prof));
            for (const char* script : reading_scripts) {
                SCOPED_TRACE(std::string(t.prof.data_file) + " " + bad.name + " keys " + script);
                test::scratch_dir dir;
                const std::string path = dir.file(t.prof.data_file);
                test::write_file(path, before);
                test::tool_options options;
                options.timeout_seconds = 10;
                test::tool_result r = test::run_tool(t.path, dir.path(), script, options);
                // An exit status keeps only eight bits, so a program that ends with -1 is seen
                // here as 255.
                EXPECT_TRUE(r.status == 0 || r.status == 255) << r.status;
                // A damaged file ends the dialogue with one line, as a
                // command tells it.
                const std::string damaged = std::string(t.prof.program_name) + ": " +
                                            t.prof.data_file + ": the data file is damaged: ";
                if (r.status == 255) {
                    // With position 0, rfind can match only at the start, which makes this a
                    // prefix test.
                    EXPECT_EQ(r.errors.rfind(damaged, 0), 0U) << r.errors;
                    // The first newline is also the last byte, so there is exactly one line. An
                    // empty text would pass here, as both sides become npos, but it fails the
                    // prefix test above.
                    EXPECT_EQ(r.errors.find('\n'), r.errors.size() - 1) << r.errors;
                } else {
                    EXPECT_EQ(r.errors, "");
                }
                EXPECT_EQ(test::read_file(path), before);
                ++tried;
            }
        }
    }
    std::printf("bad data files tried: %zu files, %d runs\n", std::size(bad_files) * 2, tried);
}

struct not_a_file {
    const char* name;
    // An ASSERT inside a maker returns from the maker only; the test that called it goes on.
    void (*make)(const std::string& path);
};

const not_a_file not_files[] = {
    {"directory", [](const std::string& path) { std::filesystem::create_directory(path); }},
    {"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0); }},
};

// A plain open of a fifo for reading blocks until somebody opens it for writing, hence the time
// limit on each run.
TEST(not_a_data_file, is_missing_and_cannot_be_created_without_a_hang) {
    const std::string missing =
        "Cannot open data file.\nEnter 'C' to create a new file or 'X' to exit\n";
    // In the order of tools: the first program waits for a key after the failure, the second does
    // not.
    const std::string failures[] = {
        "              Cannot create data file.\n\n              Hit any Key to Continue\n",
        "Cannot create data file.\n"};
    for (const not_a_file& n : not_files) {
        for (std::size_t i = 0; i < std::size(tools); ++i) {
            const tool& t = tools[i];
            for (bool create : {false, true}) {
                SCOPED_TRACE(std::string(t.prof.data_file) + " " + n.name);
                test::scratch_dir dir;
                const std::string path = dir.file(t.prof.data_file);
                n.make(path);
                const auto kind = std::filesystem::status(path).type();
                test::tool_options options;
                options.timeout_seconds = 10;
                // In "ck" the c answers the question and the k is the key the first program waits
                // for; the second ends without needing it.
                test::tool_result r =
                    test::run_tool(t.path, dir.path(), create ? "ck" : "x", options);
                EXPECT_EQ(r.status, 255);
                EXPECT_EQ(r.output, missing + (create ? failures[i] : ""));
                // Still a directory or a fifo: no regular file was put in its place.
                EXPECT_EQ(std::filesystem::status(path).type(), kind);
            }
        }
    }
}

// At a terminal such a name is no missing file: the dialogue says it cannot
// use it and why, and ends without offering to make a file there.
TEST(not_a_data_file, at_a_terminal_is_told_and_never_offered_for_creation) {
    for (const not_a_file& n : not_files) {
        for (const tool& t : tools) {
            SCOPED_TRACE(std::string(t.prof.data_file) + " " + n.name);
            test::scratch_dir dir;
            const std::string path = dir.file(t.prof.data_file);
            n.make(path);
            const auto kind = std::filesystem::status(path).type();
            // Standard error is kept apart from the screen here, so the reason can be compared
            // whole while the screen is searched for the question.
            test::pty_session s(t.path, dir.path());
            EXPECT_TRUE(s.tty().wait_for("Cannot open data file.\r\n")) << s.tty().screen();
            // Keys that would answer the question, had it been put.
            s.tty().type("c");
            EXPECT_EQ(s.wait_end(), 255);
            EXPECT_EQ(s.tty().screen().find("Enter 'C'"), std::string::npos) << s.tty().screen();
            EXPECT_EQ(s.errors(), std::string(t.prof.program_name) + ": " + t.prof.data_file +
                                      ": not a regular file\n");
            EXPECT_EQ(std::filesystem::status(path).type(), kind);
        }
    }
}

}  // namespace
}  // namespace league
