// SPDX-License-Identifier: MIT
// What listing and searching a full data file cost in read and write system
// calls, counted by strace on the built programs, and that through pipes the
// locale is not read at all. Skipped where strace is not installed or may
// not trace, as in a build sandbox that refuses ptrace, or sees an
// emulator's calls in place of the programs'.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/slot_layout.h"
#include "programs/abbrtool/profile.h"
#include "programs/nametool/profile.h"
#include "tests/support/named_cases.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

constexpr int budget = 10;
// An update also reads the whole file once for its fingerprint, writes its
// record into the journal, and looks up the user's name (the C library reads
// nsswitch.conf and passwd for it).
constexpr int journal_budget = 5;

// The strace to count with; when there is none that can trace here, an
// empty path and why not.
struct tracer {
    std::string path;
    std::string why_not;
};

tracer find_strace() {
    if (std::string why = test::traced_calls_unseen(); !why.empty()) return {"", why};
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string candidate = dir + "/strace";
        if (::access(candidate.c_str(), X_OK) != 0) continue;
        // A sandbox may refuse ptrace (seccomp, Yama, a tracer already
        // attached): a trial run shows it.
        const test::tool_result trial =
            test::run_command({candidate, "-o", "/dev/null", "/bin/true"}, "/", "");
        if (trial.status == 0) return {candidate, ""};
        return {"", candidate + " cannot trace here (status " + std::to_string(trial.status) +
                        "): " + trial.errors};
    }
    return {"", "strace is not installed (Debian package strace)"};
}

bool is_read_or_write(std::string_view call) {
    constexpr std::string_view calls[] = {"read",   "write",  "pread64", "pwrite64", "readv",
                                          "writev", "preadv", "pwritev", "preadv2",  "pwritev2"};
    return std::ranges::find(calls, call) != std::end(calls);
}

// Read and write calls from the program's first open of its data file on,
// so that loading the program (and a sanitizer's start-up) is not counted.
int calls_after_open(const std::string& trace, const std::string& data_file) {
    std::istringstream lines(trace);
    std::string line;
    bool opened = false;
    int calls = 0;
    while (std::getline(lines, line)) {
        std::size_t start = line.find_first_not_of("0123456789 ");  // the pid
        if (start == std::string::npos) continue;
        std::string_view call(line);
        call = call.substr(start, call.find('(', start) - start);
        if (call == "openat") {
            opened = opened || line.find('"' + data_file + '"') != std::string::npos;
        } else if (opened && is_read_or_write(call)) {
            ++calls;
        }
    }
    return calls;
}

struct tool {
    const char* path;
    const profile& prof;
};

const tool abbr{ABBRTOOL_PATH, abbrtool::profile()};
const tool names{NAMETOOL_PATH, nametool::profile()};

// Entry n holds the text of its own number.
std::string full_file(const profile& prof) {
    const int full = capacity(prof);
    std::string slots;
    for (int n = 1; n <= full; ++n) slots += test::slot(std::to_string(n), prof.slot_width);
    return test::data_file(full, slots);
}

struct traced_run {
    int calls;
    test::tool_result result;
    std::string file_after;
};

traced_run trace(const std::string& strace, const tool& t, const std::string& data,
                 const std::string& input) {
    test::scratch_dir dir;
    const std::string path = dir.file(t.prof.data_file);
    test::write_file(path, data);
    const std::string log = dir.file("trace");
    // LeakSanitizer cannot run under ptrace.
    test::tool_result r = test::run_command(
        {strace, "-f", "-qq", "-o", log, "-E", "ASAN_OPTIONS=detect_leaks=0", "-e",
         "trace=openat,read,write,pread64,pwrite64,readv,writev,preadv,pwritev,preadv2,pwritev2",
         t.path},
        dir.path(), input);
    return {calls_after_open(test::read_file(log), t.prof.data_file), r, test::read_file(path)};
}

struct command_case : test::named_case {
    const tool& t;
    std::string input;     // the command, then X; the run without it is "x"
    std::string evidence;  // in the output when the command did its work
    int count_after;       // the data file's count afterwards
};

class syscall_budget : public ::testing::TestWithParam<command_case> {};

TEST_P(syscall_budget, command_on_a_full_file_makes_few_reads_and_writes) {
    const tracer found = find_strace();
    if (found.path.empty()) GTEST_SKIP() << found.why_not;
    const std::string& strace = found.path;
    const command_case& c = GetParam();
    const std::string data = full_file(c.t.prof);

    traced_run without = trace(strace, c.t, data, "x");
    traced_run with = trace(strace, c.t, data, c.input);
    ASSERT_EQ(without.result.status, 0) << without.result.errors;
    ASSERT_EQ(with.result.status, 0) << with.result.errors;
    ASSERT_GT(without.calls, 0) << "nothing was traced";
    EXPECT_NE(with.result.output.find(c.evidence), std::string::npos);
    EXPECT_EQ(static_cast<unsigned char>(with.file_after[0]) |
                  static_cast<unsigned char>(with.file_after[1]) << 8,
              c.count_after);

    const int command_calls = with.calls - without.calls;
    EXPECT_GT(command_calls, 0);
    const bool updates = c.count_after != capacity(c.t.prof);
    EXPECT_LE(command_calls, budget + (updates ? journal_budget : 0));
}

INSTANTIATE_TEST_SUITE_P(
    full_file, syscall_budget,
    ::testing::Values(command_case{"abbrtool_list", abbr, "lx", "10923 10923  \n\n", 10923},
                      command_case{"nametool_list", names, "lx",
                                   "3277 3277" + std::string(16 + 2, ' ') + "\n\n", 3277},
                      command_case{"abbrtool_search_removes_the_last", abbr, "d10923\nyx",
                                   "Is 10923 the team you're looking for?: y", 10922},
                      command_case{"nametool_search_removes_the_last", names, "d3277\nyx",
                                   "Is 3277 the team you're looking for?: y", 3276},
                      command_case{"abbrtool_search_finds_nothing", abbr, "dnone\n x",
                                   "Your entry wasn't found\n", 10923},
                      command_case{"nametool_search_finds_nothing", names, "dnone\n x",
                                   "Your entry wasn't found\n", 3277}),
    test::case_name{});

// Through pipes nothing depends on the locale, so it is not even read, however
// the environment names one.
TEST(locale_through_pipes, is_never_read) {
    const tracer found = find_strace();
    if (found.path.empty()) GTEST_SKIP() << found.why_not;
    const std::string& strace = found.path;
    for (const tool* t : {&abbr, &names}) {
        test::scratch_dir dir;
        test::write_file(dir.file(t->prof.data_file), test::data_file(0, ""));
        const std::string log = dir.file("trace");
        test::tool_options options;
        options.environment = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "LC_CTYPE=C.UTF-8"};
        test::tool_result r =
            test::run_command({strace, "-f", "-qq", "-o", log, "-E", "ASAN_OPTIONS=detect_leaks=0",
                               "-e", "trace=openat,open,stat,newfstatat,access", t->path},
                              dir.path(), "lx", options);
        ASSERT_EQ(r.status, 0) << r.errors;
        const std::string opened = test::read_file(log);
        ASSERT_NE(opened.find('"' + std::string(t->prof.data_file) + '"'), std::string::npos)
            << "the data file's open was not traced:\n"
            << opened;
        EXPECT_EQ(opened.find("/locale"), std::string::npos) << opened;
        EXPECT_EQ(opened.find("gconv"), std::string::npos) << opened;
    }
}

// A command starts with what it needs: the data file opened once, and each
// standard descriptor asked at most once whether it is a terminal, also when
// the command fails and says so on standard error.
TEST(command_start_up, opens_the_file_once_and_asks_each_descriptor_once) {
    const tracer found = find_strace();
    if (found.path.empty()) GTEST_SKIP() << found.why_not;
    const std::string& strace = found.path;
    const std::vector<std::vector<std::string>> commands = {
        {"list"},       {"list", "--format=json"},
        {"find", "A"},  {"find", "-i", "a"},
        {"check"},      {"create"},
        {"add", "B"},   {"add", "--format=csv", "-"},
        {"add", ""},    {"edit", "1", "C"},
        {"delete", "1"}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command[0] + (command.size() > 1 ? " " + command[1] : ""));
        test::scratch_dir dir;
        test::write_file(dir.file(names.prof.data_file),
                         test::data_file(1, test::slot("A", names.prof.slot_width)));
        const std::string log = dir.file("trace");
        std::vector<std::string> argv{strace,
                                      "-f",
                                      "-qq",
                                      "-o",
                                      log,
                                      "-E",
                                      "ASAN_OPTIONS=detect_leaks=0",
                                      "-e",
                                      "trace=openat,ioctl",
                                      names.path};
        argv.insert(argv.end(), command.begin(), command.end());
        const test::tool_result r = test::run_command(argv, dir.path(), "B\n");
        EXPECT_NE(r.status, 2) << r.errors;
        std::istringstream lines(test::read_file(log));
        std::string line;
        int opens = 0;
        int asked[3] = {0, 0, 0};
        while (std::getline(lines, line)) {
            if (line.find("openat(") != std::string::npos &&
                line.find('"' + std::string(names.prof.data_file) + '"') != std::string::npos) {
                ++opens;
            }
            for (int fd = 0; fd < 3; ++fd) {
                if (line.find("ioctl(" + std::to_string(fd) + ", TCGETS") != std::string::npos) {
                    ++asked[fd];
                }
            }
        }
        // A text refused before the file is needed leaves it unopened.
        EXPECT_EQ(opens, r.status == 0 ? 1 : std::min(opens, 1));
        for (int fd = 0; fd < 3; ++fd) EXPECT_LE(asked[fd], 1) << "descriptor " << fd;
    }
}

TEST(trace_count, counts_read_and_write_calls_only_after_the_data_file_is_opened) {
    const std::string log =
        "101 read(3, \"\\177ELF\"..., 832) = 832\n"
        "101 openat(AT_FDCWD, \"/etc/ld.so.cache\", O_RDONLY) = 3\n"
        "101 write(2, \"x\", 1) = 1\n"
        "101 openat(AT_FDCWD, \"ZOL.DAT\", O_RDONLY) = 3\n"
        "101 pread64(3, \"\\0\\0\", 2, 0) = 2\n"
        "101 writev(1, [...], 2) = 9\n"
        "101 readlink(\"x\", ...) = 1\n"
        "101 openat(AT_FDCWD, \"other\", O_RDONLY) = 4\n"
        "101 read(0, \"x\", 4096) = 1\n";
    EXPECT_EQ(calls_after_open(log, "ZOL.DAT"), 3);
    EXPECT_EQ(calls_after_open(log, "LEAGUE.DAT"), 0);
}

}  // namespace
}  // namespace league
