// SPDX-License-Identifier: MIT
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <iterator>

#include "terminal/terminal_modes.h"

namespace league {

namespace {

// Each gives the terminal back; all but SIGTSTP then end the program.
// SIGPIPE: output into a pipe that nobody reads any more.
constexpr int all_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGPIPE, SIGTSTP};

enum mode : int { original, keys, lines };

void set_mode(int fd, const termios& mode) {
    // TCSANOW: what the user typed ahead must not be thrown away.
    while (::tcsetattr(fd, TCSANOW, &mode) != 0 && errno == EINTR) {
    }
}

// Also from the signal handlers: write() only.
void write_sequence(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

constexpr char paste_on[] = "\x1b[?2004h";
constexpr char paste_off[] = "\x1b[?2004l";

}  // namespace

struct terminal_modes::state {
    state(int terminal_fd, const termios& found, bool utf8, int paste_to);
    ~state();
    state(const state&) = delete;
    state& operator=(const state&) = delete;

    void apply(mode m) {
        if (in_force == m) return;
        // Pastes are marked only while keys are read: a line read by the
        // terminal would show the markers.
        if (m != keys) paste(false);
        in_force = m;
        set_mode(fd, modes[m]);
        if (m == keys) paste(true);
    }
    void paste(bool on) {
        if (paste_fd < 0 || paste_marked == (on ? 1 : 0)) return;
        paste_marked = on ? 1 : 0;
        if (on) {
            write_sequence(paste_fd, paste_on, sizeof paste_on - 1);
        } else {
            write_sequence(paste_fd, paste_off, sizeof paste_off - 1);
        }
    }
    // For the signal and exit handlers too.
    void give_back_now() {
        // No check of the mode in force: a handler may strike halfway through
        // a switch, and giving back twice does no harm.
        paste(false);
        set_mode(fd, modes[original]);
    }
    void put_back_mode_in_force() {
        set_mode(fd, modes[in_force]);
        if (in_force == keys) paste(true);
    }

    int fd;
    int paste_fd;
    volatile sig_atomic_t paste_marked = 0;
    volatile sig_atomic_t resumed = 0;
    termios modes[3] = {};
    volatile sig_atomic_t in_force = original;
    bool owns_handlers = false;
    struct sigaction previous_actions[std::size(all_signals)] = {};
    std::terminate_handler previous_terminate = nullptr;
};

namespace {

// A signal handler can reach the terminal only through a global: this one
// pointer is all of it. Set before the handlers go in, cleared after they are
// taken out.
terminal_modes::state* volatile to_give_back = nullptr;

void on_fatal_signal(int sig) {
    int saved_errno = errno;
    if (terminal_modes::state* t = to_give_back) t->give_back_now();
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(sig, &dfl, nullptr);
    // Blocked while this handler runs: it strikes, with the default action,
    // as soon as the handler returns, so the shell sees the right status.
    // cppcheck-suppress unreachableCode ; raise returns while sig is blocked
    static_cast<void>(::raise(sig));
    errno = saved_errno;
}

// True when another process group has the terminal in front.
bool in_background(int fd) {
    const pid_t front = ::tcgetpgrp(fd);
    return front != -1 && front != ::getpgrp();
}

void on_stop(int sig) {
    int saved_errno = errno;
    terminal_modes::state* t = to_give_back;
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
    if (t != nullptr) {
        // Resumed in the background (bg): the terminal is the shell's. The
        // program stops again, as a read there would stop it, until fg.
        if (in_background(t->fd)) {
            sigset_t ttin;
            sigemptyset(&ttin);
            sigaddset(&ttin, SIGTTIN);
            ::sigprocmask(SIG_UNBLOCK, &ttin, nullptr);
            static_cast<void>(::raise(SIGTTIN));
        }
        if (!in_background(t->fd)) t->put_back_mode_in_force();
        t->resumed = 1;
    }
    errno = saved_errno;
}

void at_exit() {
    if (terminal_modes::state* t = to_give_back) t->give_back_now();
}

[[noreturn]] void on_terminate() {
    terminal_modes::state* t = to_give_back;
    std::terminate_handler next = t != nullptr ? t->previous_terminate : nullptr;
    if (t != nullptr) t->give_back_now();
    if (next != nullptr) next();
    std::abort();
}

}  // namespace

terminal_modes::state::state(int terminal_fd, const termios& found, bool utf8, int paste_to)
    : fd(terminal_fd), paste_fd(paste_to) {
    modes[original] = found;

    termios& k = modes[keys];
    k = found;
    k.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    k.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
    k.c_cc[VMIN] = 1;
    k.c_cc[VTIME] = 0;

    termios& l = modes[lines];
    l = found;
    l.c_lflag |= ICANON | ECHO;
    l.c_iflag |= ICRNL;  // Enter must end the line
    l.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR);
#ifdef IUTF8  // Linux's and macOS's; not every BSD has it
    if (utf8) l.c_iflag |= IUTF8;
#else
    static_cast<void>(utf8);
#endif

    // One terminal per process is given back by the handlers: the first.
    if (to_give_back != nullptr) return;
    owns_handlers = true;
    to_give_back = this;
    static const bool exit_hook = std::atexit(at_exit) == 0;
    (void)exit_hook;
    previous_terminate = std::set_terminate(on_terminate);
    struct sigaction action = {};
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(all_signals); ++i) {
        int sig = all_signals[i];
        ::sigaction(sig, nullptr, &previous_actions[i]);
        // Ignored by whoever started us (nohup, a background job): keep it so.
        if (previous_actions[i].sa_handler == SIG_IGN) continue;
        action.sa_handler = sig == SIGTSTP ? on_stop : on_fatal_signal;
        ::sigaction(sig, &action, nullptr);
    }
}

terminal_modes::state::~state() {
    give_back_now();
    in_force = original;
    if (!owns_handlers) return;
    for (std::size_t i = 0; i < std::size(all_signals); ++i) {
        ::sigaction(all_signals[i], &previous_actions[i], nullptr);
    }
    std::set_terminate(previous_terminate);
    to_give_back = nullptr;
}

terminal_modes::terminal_modes(int fd, bool utf8, int paste_fd) {
    termios found;
    if (::tcgetattr(fd, &found) != 0) return;
    state_ = std::make_unique<state>(fd, found, utf8, paste_fd);
}

terminal_modes::~terminal_modes() = default;

void terminal_modes::use_keys() {
    if (state_) state_->apply(keys);
}

void terminal_modes::use_lines() {
    if (state_) state_->apply(lines);
}

bool terminal_modes::wait_for_input() {
    if (!state_) return true;
    for (;;) {
        if (state_->resumed != 0) {
            state_->resumed = 0;
            return false;
        }
        // poll is never restarted after a handler: a stop and resume ends it.
        pollfd p = {state_->fd, POLLIN, 0};
        if (::poll(&p, 1, -1) >= 0 || errno != EINTR) return true;
    }
}

void terminal_modes::forget_resume() {
    if (state_) state_->resumed = 0;
}

void terminal_modes::discard_typed_ahead() {
    if (state_) ::tcflush(state_->fd, TCIFLUSH);
}

int terminal_modes::erase_char() const {
    if (!state_) return -1;
    cc_t erase = state_->modes[original].c_cc[VERASE];
    return erase == _POSIX_VDISABLE ? -1 : erase;
}

}  // namespace league
