// SPDX-License-Identifier: MIT
// Runs a built program as a user would through a pipe: in a given directory,
// with a script of keys on standard input.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/emulator.h"
#include "tests/support/scratch_dir.h"

namespace league::test {

struct tool_result {
    int status = -1;  // exit status, or 128 + signal
    std::string output;
    std::string errors;
};

struct tool_options {
    // NAME=VALUE settings added to the environment.
    std::vector<std::string> environment;
    // RLIMIT_FSIZE in bytes. SIGXFSZ keeps its default action: the program
    // itself must make the write fail rather than die of it.
    std::optional<long> file_size_limit;
    // RLIMIT_NOFILE; the program then starts with its standard streams
    // alone, so that the limit counts its own descriptors only.
    std::optional<int> descriptor_limit;
    // Preloaded library, e.g. the write shim.
    std::string preload;
    // The program is killed after this long; status then reports SIGKILL.
    int timeout_seconds = 30;
    // Standard output goes here instead of the transcript (e.g. /dev/full).
    std::string output_path;
    // Standard output is a pipe whose reading end is closed.
    bool output_to_closed_pipe = false;
    bool ignore_sigpipe = false;
    // Standard input and output set O_NONBLOCK, as a parent may leave them.
    bool nonblocking_standard = false;
    // Descriptors the program starts without.
    std::vector<int> closed;
    // A process group of its own: the kernel discards SIGTSTP sent to an
    // orphaned group, which the test's own group may be when its starter
    // has gone (a backgrounded CI run).
    bool own_process_group = false;
};

tool_result run_tool(const std::string& program, const std::string& directory,
                     const std::string& input, const tool_options& options = {});
// The same for any command line; argv[0] is the program's path.
tool_result run_command(const std::vector<std::string>& argv, const std::string& directory,
                        const std::string& input, const tool_options& options = {});

// A program started with a pipe on standard input, for tests that feed two
// at once. Output goes to files in its own scratch place.
class running_tool {
public:
    running_tool(const std::string& program, const std::string& directory,
                 const tool_options& options = {});
    // Any command line; argv[0] is the program's path.
    running_tool(const std::vector<std::string>& argv, const std::string& directory,
                 const tool_options& options = {});
    ~running_tool();
    running_tool(const running_tool&) = delete;
    running_tool& operator=(const running_tool&) = delete;

    // Writes the keys and ends the input.
    void feed(const std::string& input);
    tool_result wait();
    pid_t pid() const { return pid_; }

private:
    scratch_dir io_;
    pid_t pid_ = -1;
    int input_ = -1;
    int timeout_seconds_;
};

// A program with pipes on standard input and output, driven a step at a
// time: type some keys, wait until a text shows, then go on.
class stepped_tool {
public:
    stepped_tool(const std::string& program, const std::string& directory,
                 const tool_options& options = {});
    // Any command line; argv[0] is the program's path.
    stepped_tool(const std::vector<std::string>& argv, const std::string& directory,
                 const tool_options& options = {});
    ~stepped_tool();
    stepped_tool(const stepped_tool&) = delete;
    stepped_tool& operator=(const stepped_tool&) = delete;

    void type(const std::string& keys);
    // Reads output until text shows after what the last wait found. False
    // on timeout or when the output ends first.
    bool wait_for(const std::string& text, int timeout_ms = 10000);
    // Types the last keys, ends the input and waits for the end; output is
    // the whole transcript.
    tool_result finish(const std::string& keys);
    pid_t pid() const { return pid_; }

private:
    bool read_some(int timeout_ms);

    scratch_dir io_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string seen_;
    std::size_t found_ = 0;
};

}  // namespace league::test
