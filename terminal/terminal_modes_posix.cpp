// SPDX-License-Identifier: MIT
#include "terminal/terminal.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <iterator>

namespace league {

namespace {

// Each gives the terminal back; all but SIGTSTP then end the program.
// SIGPIPE: output into a pipe that nobody reads any more.
constexpr int all_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGPIPE, SIGTSTP};

// A signal handler can reach the terminal only through a global: this one
// pointer is all of it. Set before the handlers go in, cleared after they are
// taken out.
terminal* volatile to_give_back = nullptr;

void set_mode(int fd, const termios& mode) {
    // TCSANOW: what the user typed ahead must not be thrown away.
    while (::tcsetattr(fd, TCSANOW, &mode) != 0 && errno == EINTR) {
    }
}

void on_fatal_signal(int sig) {
    int saved_errno = errno;
    if (terminal* t = to_give_back) t->give_back_now();
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(sig, &dfl, nullptr);
    // Blocked while this handler runs: it strikes, with the default action,
    // as soon as the handler returns, so the shell sees the right status.
    // cppcheck-suppress unreachableCode ; raise returns while sig is blocked
    static_cast<void>(::raise(sig));
    errno = saved_errno;
}

void on_stop(int sig) {
    int saved_errno = errno;
    terminal* t = to_give_back;
    if (t != nullptr) t->give_back_now();
    struct sigaction ours = {};
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(sig, &dfl, &ours);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, sig);
    ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    // cppcheck-suppress unreachableCode ; the stop ends with SIGCONT
    static_cast<void>(::raise(sig));  // stops here until SIGCONT
    ::sigaction(sig, &ours, nullptr);
    if (t != nullptr) t->put_back_mode_in_force();
    errno = saved_errno;
}

void at_exit() {
    if (terminal* t = to_give_back) t->give_back_now();
}

[[noreturn]] void on_terminate() {
    terminal* t = to_give_back;
    std::terminate_handler next = t != nullptr ? t->previous_terminate() : nullptr;
    if (t != nullptr) t->give_back_now();
    if (next != nullptr) next();
    std::abort();
}

}  // namespace

terminal::terminal(int fd, bool utf8) {
    termios found;
    if (::tcgetattr(fd, &found) != 0) return;
    fd_ = fd;
    modes_[original] = found;

    termios& k = modes_[keys];
    k = found;
    k.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    k.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    k.c_cc[VMIN] = 1;
    k.c_cc[VTIME] = 0;

    termios& l = modes_[lines];
    l = found;
    l.c_lflag |= ICANON | ECHO;
    l.c_iflag |= ICRNL;  // Enter must end the line
    l.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR);
    if (utf8) l.c_iflag |= IUTF8;

    // One terminal per process is given back by the handlers: the first.
    if (to_give_back != nullptr) return;
    owns_handlers_ = true;
    to_give_back = this;
    static const bool exit_hook = std::atexit(at_exit) == 0;
    (void)exit_hook;
    previous_terminate_ = std::set_terminate(on_terminate);
    static_assert(std::size(all_signals) == std::size(decltype(previous_actions_){}));
    struct sigaction action = {};
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(all_signals); ++i) {
        int sig = all_signals[i];
        ::sigaction(sig, nullptr, &previous_actions_[i]);
        // Ignored by whoever started us (nohup, a background job): keep it so.
        if (previous_actions_[i].sa_handler == SIG_IGN) continue;
        action.sa_handler = sig == SIGTSTP ? on_stop : on_fatal_signal;
        ::sigaction(sig, &action, nullptr);
    }
}

terminal::~terminal() {
    if (!is_terminal()) return;
    give_back_now();
    in_force_ = original;
    if (!owns_handlers_) return;
    for (std::size_t i = 0; i < std::size(all_signals); ++i) {
        ::sigaction(all_signals[i], &previous_actions_[i], nullptr);
    }
    std::set_terminate(previous_terminate_);
    to_give_back = nullptr;
}

void terminal::apply(mode m) {
    if (!is_terminal() || in_force_ == m) return;
    in_force_ = m;
    set_mode(fd_, modes_[m]);
}

void terminal::use_keys() {
    apply(keys);
}

void terminal::use_lines() {
    apply(lines);
}

int terminal::erase_char() const {
    if (!is_terminal()) return -1;
    cc_t erase = modes_[original].c_cc[VERASE];
    return erase == _POSIX_VDISABLE ? -1 : erase;
}

void terminal::give_back_now() {
    // No check of the mode in force: a handler may strike halfway through a
    // switch, and giving back twice does no harm.
    set_mode(fd_, modes_[original]);
}

void terminal::put_back_mode_in_force() {
    set_mode(fd_, modes_[in_force_]);
}

}  // namespace league
