// SPDX-License-Identifier: MIT
#include "tests/support/run_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "terminal/raw_io.h"
#include "tests/support/program_environment.h"
#include "tests/support/scratch_dir.h"

namespace league::test {

namespace {

// In the child: never returns.
int output_for(const tool_options& options, const std::string& io) {
    // With no reader left, a write raises SIGPIPE, or fails with EPIPE when ignore_sigpipe is set.
    if (options.output_to_closed_pipe) {
        int fds[2];
        if (::pipe(fds) != 0) return -1;
        ::close(fds[0]);
        return fds[1];
    }
    const std::string path = options.output_path.empty() ? io + "/out" : options.output_path;
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
}

// In the child: never returns. out < 0: as the options say.
[[noreturn]] void start(const std::vector<std::string>& argv, const std::string& directory,
                        const tool_options& options, int in, const std::string& io, int out = -1) {
    // stepped_tool passes its own pipe here, so output_path and output_to_closed_pipe have no
    // effect for it.
    if (out < 0) out = output_for(options, io);
    int err = ::open((io + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Each failed preparation in the child ends with 126, which the test sees as the tool's
    // status; an input that could not be opened arrives here as a negative in.
    if (in < 0 || out < 0 || err < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // Done after the dup2 calls, so that 0, 1 and 2 can be among the descriptors taken away.
    for (int fd : options.closed) ::close(fd);
    if (options.nonblocking_standard) {
        for (int fd : {0, 1}) {
            // The flags are read first so that O_NONBLOCK is added to them rather than put in
            // their place.
            if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) ::_exit(126);
        }
        // A small pipe fills at once: the program then meets a full one.
        ::fcntl(1, F_SETPIPE_SZ, 4096);
    }
    if (options.own_process_group && ::setpgid(0, 0) != 0) ::_exit(126);
    // Set in both cases: if the test process ignores SIGPIPE, the program would inherit that
    // through execv.
    if (::signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL) == SIG_ERR) ::_exit(126);
    // Must come before the loop below, which may set locale variables that the test wants kept.
    if (!forget_locale_environment()) ::_exit(126);
    for (const std::string& setting : options.environment) {
        // The copy has to outlive this loop, because putenv puts the string itself into the
        // environment.
        if (::putenv(::strdup(setting.c_str())) != 0) ::_exit(126);
    }
    if (!options.preload.empty()) {
        const std::string preload = preloadable_path(options.preload, io);
        if (preload.empty()) ::_exit(126);
        if (::putenv(::strdup(preload_setting(preload).c_str())) != 0) ::_exit(126);
        // The shim comes before the sanitizer's runtime in the load order.
        ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
    }
    if (options.descriptor_limit) {
        // Only the standard streams: whatever the test holds open would
        // count against the limit.
        if (::close_range(3, ~0U, 0) != 0) ::_exit(126);
        auto limit = static_cast<rlim_t>(*options.descriptor_limit);
        // Soft and hard limit are the same, so the program cannot simply raise its soft limit
        // again.
        rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_NOFILE, &rl) != 0) ::_exit(126);
    }
    if (options.file_size_limit) {
        // Undoes an ignored SIGXFSZ that came from the test process; otherwise a write over the
        // limit would just fail, and a program that does not handle the signal would go unnoticed.
        if (::signal(SIGXFSZ, SIG_DFL) == SIG_ERR) ::_exit(126);
        auto limit = static_cast<rlim_t>(*options.file_size_limit);
        rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) ::_exit(126);
    }
    const std::vector<std::string> words = emulated(argv);
    // One element more than there are words, all null at first: the last one stays null and ends
    // the list for execv.
    std::vector<char*> args(words.size() + 1, nullptr);
    std::transform(words.begin(), words.end(), args.begin(),
                   [](const std::string& arg) { return const_cast<char*>(arg.c_str()); });
    ::execv(args[0], args.data());
    ::_exit(127);
}

// Asks every millisecond instead of blocking, so that the time limit can be kept. After the
// deadline it kills the child and goes on asking until the child is reaped, so a timeout gives 128
// + 9 = 137 and no zombie stays.
int wait_for_exit(pid_t pid, int timeout_seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    int wstatus = 0;
    for (;;) {
        pid_t r = ::waitpid(pid, &wstatus, WNOHANG);
        if (r == pid) break;
        // Nothing to wait for, such as a child that was already reaped; an interrupted call is
        // tried again.
        if (r < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() > deadline) ::kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

tool_result collect(const std::string& io, int status) {
    return {status, read_file(io + "/out"), without_emulator_lines(read_file(io + "/err"))};
}

}  // namespace

tool_result run_tool(const std::string& program, const std::string& directory,
                     const std::string& input, const tool_options& options) {
    return run_command({program}, directory, input, options);
}

tool_result run_command(const std::vector<std::string>& argv, const std::string& directory,
                        const std::string& input, const tool_options& options) {
    // Files rather than pipes: the script can be any size and nothing blocks.
    scratch_dir io;
    // The whole input is in the file before the fork, so the child finds it complete and meets its
    // end without any help from the parent.
    write_file(io.file("in"), input);
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // start does not return, so only the parent goes on to wait. The files are read after the
    // child has ended and before io goes away.
    if (pid == 0)
        start(argv, directory, options, ::open(io.file("in").c_str(), O_RDONLY), io.path());
    return collect(io.path(), wait_for_exit(pid, options.timeout_seconds));
}

running_tool::running_tool(const std::string& program, const std::string& directory,
                           const tool_options& options)
    : running_tool(std::vector<std::string>{program}, directory, options) {}

running_tool::running_tool(const std::vector<std::string>& argv, const std::string& directory,
                           const tool_options& options)
    : timeout_seconds_(options.timeout_seconds) {
    int fds[2];
    // Close-on-exec matters when two tools run at once: a second program that inherited the first
    // one's writing end would keep the first from seeing the end of its input.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) start(argv, directory, options, ::dup(fds[0]), io_.path());
    ::close(fds[0]);
    input_ = fds[1];
}

running_tool::~running_tool() {
    if (input_ >= 0) ::close(input_);
    // wait() sets pid_ to -1 after reaping, so only a child that nobody waited for is killed here,
    // not a stranger with a reused PID.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

// To be called once: the close is what tells the program that its input has ended.
void running_tool::feed(const std::string& input) {
    // A program that has ended takes no more: what it took is its input.
    static_cast<void>(write_all(input_, input));
    ::close(input_);
    input_ = -1;
}

// A program that reads its input to the end needs feed() first; without it the pipe stays open and
// the time limit ends the program.
tool_result running_tool::wait() {
    int status = wait_for_exit(pid_, timeout_seconds_);
    pid_ = -1;
    return collect(io_.path(), status);
}

stepped_tool::stepped_tool(const std::string& program, const std::string& directory,
                           const tool_options& options)
    : stepped_tool(std::vector<std::string>{program}, directory, options) {}

stepped_tool::stepped_tool(const std::vector<std::string>& argv, const std::string& directory,
                           const tool_options& options) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    // The child gets copies of its two pipe ends. The parent then closes its own: with the writing
    // end of the output still open here, reading would never come to an end.
    if (pid_ == 0) start(argv, directory, options, ::dup(in[0]), io_.path(), ::dup(out[1]));
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    output_ = out[0];
}

stepped_tool::~stepped_tool() {
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

void stepped_tool::type(const std::string& keys) {
    // The result is dropped because the program may have ended already; the test sees that in the
    // output or the status.
    static_cast<void>(write_all(input_, keys));
}

// False stands for a timeout, the end of the output or a failed read alike; the callers stop
// reading in each case.
bool stepped_tool::read_some(int timeout_ms) {
    pollfd p = {output_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// Searches what has been read before it reads more, and starts after the last match, so the same
// prompt is not found twice: a match of 2 bytes at 10 moves found_ to 12. The deadline covers the
// whole call, however many reads it takes.
bool stepped_tool::wait_for(const std::string& text, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        std::size_t at = seen_.find(text, found_);
        if (at != std::string::npos) {
            found_ = at + text.size();
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !read_some(static_cast<int>(left.count()))) return false;
    }
}

tool_result stepped_tool::finish(const std::string& keys) {
    type(keys);
    ::close(input_);
    input_ = -1;
    // The output is read to its end before the wait: a program blocked on a full pipe could not
    // exit. The 10 seconds apply to each read, not to the sum.
    while (read_some(10000)) {
    }
    int status = wait_for_exit(pid_, 30);
    pid_ = -1;
    return {status, seen_, without_emulator_lines(read_file(io_.file("err")))};
}

}  // namespace league::test
