// SPDX-License-Identifier: MIT
#include "tests/support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#if defined(__APPLE__) || defined(__NetBSD__) || defined(__OpenBSD__)
#include <util.h>
#elif defined(__FreeBSD__) || defined(__DragonFly__)
#include <libutil.h>
#else
#include <pty.h>
#endif
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/emulator.h"
#include "tests/support/program_environment.h"

namespace league::test {

namespace {

// Rounds down to whole milliseconds and gives 0 once the deadline has passed, not a negative
// number, which poll would take as no time limit at all.
int milliseconds_left(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

pseudo_terminal::pseudo_terminal(bool iutf8) {
    // Both ends are opened here, and the terminal's end stays open for the life of the object, so
    // that settings() still works after the program has ended.
    if (::openpty(&screen_fd_, &terminal_, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    termios t;
    ::tcgetattr(terminal_, &t);
    t.c_cc[VKILL] = 0x18;  // ^X rather than ^U
    // Another of the unusual flags: a program that resets the terminal to common defaults, rather
    // than to what it found, shows up in a comparison of settings.
    t.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
#ifdef IUTF8
    if (iutf8) {
        t.c_iflag |= IUTF8;
    } else {
        t.c_iflag &= ~static_cast<tcflag_t>(IUTF8);
    }
#else
    static_cast<void>(iutf8);
#endif
    ::cfsetspeed(&t, B9600);
    ::tcsetattr(terminal_, TCSANOW, &t);
}

pseudo_terminal::~pseudo_terminal() {
    hang_up();
    ::close(terminal_);
}

termios pseudo_terminal::settings() const {
    termios t = {};
    if (::tcgetattr(terminal_, &t) != 0) throw std::runtime_error("tcgetattr failed");
    return t;
}

void pseudo_terminal::type(std::string_view keys) {
    while (!keys.empty()) {
        // A write may take only part of the keys; what it took is cut from the front and the loop
        // goes on with the rest.
        ssize_t n = ::write(screen_fd_, keys.data(), keys.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("cannot type on the terminal");
        keys.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Text that was read earlier but not yet waited for counts at once, since the search comes before
// the poll. With "ab> cd> " on the screen, a first wait for "> " finds it at 2 and moves seen_ to
// 4; a second finds the next at 6 and moves seen_ to 8. An empty text matches nothing, so such a
// call ends only by watch_fd, by timeout or at the screen's end.
bool pseudo_terminal::wait_for(std::string_view text, int timeout_ms, int watch_fd) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (!text.empty()) {
            std::size_t at = screen_.find(text, seen_);
            if (at != std::string::npos) {
                seen_ = at + text.size();
                return true;
            }
        }
        // poll skips a negative descriptor, so neither a missing watch_fd nor a screen that has
        // been hung up needs a case of its own.
        pollfd fds[2] = {{screen_fd_, POLLIN, 0}, {watch_fd, POLLIN, 0}};
        int n = ::poll(fds, 2, milliseconds_left(deadline));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // The watched descriptor goes first: when both are ready, the output still waiting in the
        // terminal is not yet in screen_.
        if (fds[1].revents != 0) return true;
        if (fds[0].revents != 0) {
            char buf[4096];
            ssize_t got = ::read(screen_fd_, buf, sizeof buf);
            if (got <= 0) {
                // Nothing more will show; only the watched fd can still come.
                if (watch_fd < 0) return false;
                fds[0].fd = -1;
                return ::poll(&fds[1], 1, milliseconds_left(deadline)) > 0;
            }
            screen_.append(buf, static_cast<std::size_t>(got));
        }
    }
}

void pseudo_terminal::hang_up() {
    if (screen_fd_ >= 0) ::close(screen_fd_);
    // Makes a second call harmless: the destructor hangs up again after a test has done so.
    screen_fd_ = -1;
}

std::string describe(const termios& t) {
    std::ostringstream out;
    out << std::hex << "iflag " << t.c_iflag << " oflag " << t.c_oflag << " cflag " << t.c_cflag
        << " lflag " << t.c_lflag << " line " << static_cast<int>(t.c_line) << " speed "
        << ::cfgetispeed(&t) << '/' << ::cfgetospeed(&t) << " cc";
    // The cast matters: a cc_t is a character type and would go out as a raw byte. In hex, the
    // kill key set above shows as 18.
    for (cc_t c : t.c_cc) out << ' ' << static_cast<int>(c);
    return out.str();
}

// Looks only at the flags that make up a mode; the kill key and the speed do not count, so a test
// of exact restoration must compare describe() instead.
std::string mode_of(const termios& t) {
    bool signals_and_output = (t.c_lflag & ISIG) && (t.c_oflag & OPOST) && (t.c_oflag & ONLCR);
    // Each key arrives at once and unchanged: no line editing or echo, Enter stays a carriage
    // return, Ctrl-S and Ctrl-Q are plain keys, and a read returns from one byte on without a
    // timer.
    bool keys = !(t.c_lflag & (ICANON | ECHO | IEXTEN)) && !(t.c_iflag & (ICRNL | IXON)) &&
                t.c_cc[VMIN] == 1 && t.c_cc[VTIME] == 0;
    bool lines = (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && (t.c_iflag & ICRNL);
    if (signals_and_output && keys) return "keys";
    if (signals_and_output && lines) return "lines";
    return describe(t);
}

namespace {

// Replaces the child and does not come back: status 126 means that the preparation failed, 127
// that execv did.
void exec_program(const std::string& program, bool ignore_hang_up,
                  const std::vector<std::string>& arguments = {}) {
    rlimit no_core = {0, 0};  // a signal that dumps core leaves none behind
    if (::setrlimit(RLIMIT_CORE, &no_core) != 0) ::_exit(126);
    // An ignored signal stays ignored across execv, where a handler would be reset.
    if (ignore_hang_up && ::signal(SIGHUP, SIG_IGN) == SIG_ERR) ::_exit(126);
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    words = emulated(words);
    // The pointers lead into the strings of words, so words must not change from here until execv.
    std::vector<char*> argv;
    std::transform(words.begin(), words.end(), std::back_inserter(argv),
                   [](const std::string& a) { return const_cast<char*>(a.c_str()); });
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

// The least of a job-control shell: the program in front in a group of its
// own (a stop in a group without such a parent is thrown away by the
// kernel), a report when it stops, fg on our word, its status as ours.
[[noreturn]] void run_as_job(const std::string& program, int terminal, int says, int told) {
    // To hand the terminal over from behind.
    if (::signal(SIGTTOU, SIG_IGN) == SIG_ERR) ::_exit(126);
    // Parent and child both set the group and hand over the terminal, so it does not matter which
    // of them runs first after the fork.
    pid_t job = ::fork();
    if (job == 0) {
        ::setpgid(0, 0);
        ::tcsetpgrp(terminal, ::getpid());
        // The program would inherit the ignored SIGTTOU through execv; the default must be back
        // before that, but only after the child has used tcsetpgrp.
        if (::signal(SIGTTOU, SIG_DFL) == SIG_ERR) ::_exit(126);
        exec_program(program, false);
    }
    ::setpgid(job, job);
    ::tcsetpgrp(terminal, job);
    for (;;) {
        int wstatus = 0;
        // WUNTRACED makes waitpid return for a stop too, not just for the end.
        if (::waitpid(job, &wstatus, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            ::_exit(125);
        }
        if (WIFEXITED(wstatus)) ::_exit(WEXITSTATUS(wstatus));
        // The shell itself exits normally with this number, so wait_end reports the same for a job
        // as for a direct child: SIGINT, signal 2, gives 130 either way.
        if (WIFSIGNALED(wstatus)) ::_exit(128 + WTERMSIG(wstatus));
        char word = 0;
        // One byte reports the stop, then the read blocks until resume() writes its byte. Only the
        // arrival counts, not the value. The terminal is handed over before SIGCONT, so that the
        // program is in front again when it runs on.
        if (::write(says, "S", 1) != 1 || ::read(told, &word, 1) != 1) ::_exit(125);
        ::tcsetpgrp(terminal, job);
        ::kill(-job, SIGCONT);
    }
}

}  // namespace

pty_session::pty_session(const std::string& program, const std::string& directory,
                         const session_options& options)
    : tty_(!options.without_iutf8) {
    const std::string errors_path = io_.file("err");
    int to_us[2];
    int to_shell[2];
    if (::pipe2(to_us, O_CLOEXEC) != 0 || ::pipe2(to_shell, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Prepared before the fork, so that a bad preload path throws in the test rather than ending
    // the child with a bare status.
    std::vector<std::string> settings = options.environment;
    for (std::string& setting : settings) {
        const std::string name = "LD_PRELOAD=";
        if (setting.rfind(name, 0) != 0) continue;
        const std::string path = preloadable_path(setting.substr(name.size()), io_.path());
        if (path.empty()) throw std::runtime_error("no path for LD_PRELOAD without a blank");
        setting = preload_setting(path);
    }
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        int terminal = tty_.terminal_fd();
        int err = ::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The order counts: only the leader of a session that has no controlling terminal yet can
        // take one, so setsid comes before TIOCSCTTY.
        if (err < 0 || ::setsid() < 0 || ::ioctl(terminal, TIOCSCTTY, 0) != 0 ||
            ::chdir(directory.c_str()) != 0) {
            ::_exit(126);
        }
        ::dup2(terminal, 0);
        ::dup2(terminal, 1);
        ::dup2(options.errors_on_terminal ? terminal : err, 2);
        // The builder's locale goes first, then LANG is set, then the test's settings, so a LANG
        // among those settings wins over options.lang.
        if (!forget_locale_environment() ||
            (options.lang != nullptr && ::setenv("LANG", options.lang, 1) != 0)) {
            ::_exit(126);
        }
        // A job gets the settings too.
        for (const std::string& setting : settings) {
            // putenv keeps the pointer rather than a copy, hence the strdup that is not freed.
            if (::putenv(::strdup(setting.c_str())) != 0) ::_exit(126);
        }
        if (options.as_job) {
            // Only the two pipes stay open, as 3 and 4, and not for the program.
            int says = ::fcntl(to_us[1], F_DUPFD_CLOEXEC, 100);
            // Both ends are first copied to 100 or above, because either may already sit at 3 or 4
            // and the first dup3 would then close the other.
            int told = ::fcntl(to_shell[0], F_DUPFD_CLOEXEC, 100);
            ::dup3(says, 3, O_CLOEXEC);
            ::dup3(told, 4, O_CLOEXEC);
            ::closefrom(5);
            run_as_job(program, 0, 3, 4);
        }
        ::closefrom(3);
        exec_program(program, options.ignore_hang_up, options.arguments);
    }
    ::close(to_us[1]);
    ::close(to_shell[0]);
    shell_says_ = to_us[0];
    tell_shell_ = to_shell[1];
    // A descriptor that poll sees become readable when the program ends.
    pid_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pid_fd_ < 0) throw std::runtime_error("pidfd_open failed");
}

pty_session::~pty_session() {
    // A status means that the child was already reaped and its PID may belong to another process.
    // Otherwise it is killed and waited for, so that no zombie stays.
    if (status_ < 0) {
        ::kill(pid_, SIGKILL);
        int ignored = 0;
        while (::waitpid(pid_, &ignored, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(pid_fd_);
    ::close(shell_says_);
    ::close(tell_shell_);
}

bool pty_session::wait_stopped(int timeout_ms) {
    // The empty text leaves the pipe as the thing to wait for, while the screen is still read, so
    // a program with much output does not block before it stops.
    if (!tty_.wait_for("", timeout_ms, shell_says_)) return false;
    char report = 0;
    // The pipe also becomes readable when the shell has ended; the read then gives 0 bytes, which
    // is no stop.
    return ::read(shell_says_, &report, 1) == 1;
}

void pty_session::resume() {
    if (::write(tell_shell_, "C", 1) != 1) throw std::runtime_error("the shell is gone");
}

// The signal goes to the process forked here: for a job that is the small shell, not the program
// under it.
void pty_session::send_signal(int sig) {
    ::kill(pid_, sig);
}

// The child can be reaped only once, so its status is kept and later calls return it at once.
// After -1 for a timeout the wait may be tried again.
int pty_session::wait_end(int timeout_ms) {
    if (status_ >= 0) return status_;
    if (!tty_.wait_for("", timeout_ms, pid_fd_)) return -1;
    int wstatus = 0;
    while (::waitpid(pid_, &wstatus, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    status_ = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    return status_;
}

std::string pty_session::errors() const {
    return without_emulator_lines(read_file(io_.file("err")));
}

std::string without_paste_switches(std::string screen) {
    for (const char* sw : {"\x1b[?2004h", "\x1b[?2004l"}) {
        // After an erase the search goes on at the same place, where the following text has moved
        // up, so two switches side by side both go.
        for (std::size_t at = screen.find(sw); at != std::string::npos; at = screen.find(sw, at)) {
            screen.erase(at, std::string_view(sw).size());
        }
    }
    return screen;
}

}  // namespace league::test
