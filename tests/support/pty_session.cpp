#include "tests/support/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <stdexcept>

namespace league::test {

namespace {

int milliseconds_left(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

pseudo_terminal::pseudo_terminal() {
    if (::openpty(&screen_fd_, &terminal_, nullptr, nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    termios t;
    ::tcgetattr(terminal_, &t);
    t.c_cc[VKILL] = 0x18;  // ^X rather than ^U
    t.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
    t.c_iflag |= IUTF8;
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
        ssize_t n = ::write(screen_fd_, keys.data(), keys.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("cannot type on the terminal");
        keys.remove_prefix(static_cast<std::size_t>(n));
    }
}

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
        pollfd fds[2] = {{screen_fd_, POLLIN, 0}, {watch_fd, POLLIN, 0}};
        int n = ::poll(fds, 2, milliseconds_left(deadline));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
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
    screen_fd_ = -1;
}

std::string describe(const termios& t) {
    std::ostringstream out;
    out << std::hex << "iflag " << t.c_iflag << " oflag " << t.c_oflag << " cflag " << t.c_cflag
        << " lflag " << t.c_lflag << " line " << static_cast<int>(t.c_line) << " speed "
        << ::cfgetispeed(&t) << '/' << ::cfgetospeed(&t) << " cc";
    for (cc_t c : t.c_cc) out << ' ' << static_cast<int>(c);
    return out.str();
}

pty_session::pty_session(const std::string& program, const std::string& directory,
                         bool ignore_hang_up) {
    const std::string errors_path = io_.file("err");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        int terminal = tty_.terminal_fd();
        int err = ::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0 || ::setsid() < 0 || ::ioctl(terminal, TIOCSCTTY, 0) != 0 ||
            ::chdir(directory.c_str()) != 0) {
            ::_exit(126);
        }
        ::dup2(terminal, 0);
        ::dup2(terminal, 1);
        ::dup2(err, 2);
        ::closefrom(3);
        rlimit no_core = {0, 0};  // a signal that dumps core leaves none behind
        ::setrlimit(RLIMIT_CORE, &no_core);
        if (ignore_hang_up) ::signal(SIGHUP, SIG_IGN);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // A descriptor that poll sees become readable when the program ends.
    pid_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pid_fd_ < 0) throw std::runtime_error("pidfd_open failed");
}

pty_session::~pty_session() {
    if (status_ < 0) {
        ::kill(pid_, SIGKILL);
        int ignored = 0;
        while (::waitpid(pid_, &ignored, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(pid_fd_);
}

void pty_session::send_signal(int sig) {
    ::kill(pid_, sig);
}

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
    return read_file(io_.file("err"));
}

}  // namespace league::test
