// SPDX-License-Identifier: MIT
// The console's modes: keys without echo or Enter, or the console's own line
// editing; on the output, escape sequences. Ctrl-C, Ctrl-Break and closing
// the window reach a console control handler, which gives the modes back
// before the program ends; during an update the file system's own handler,
// called first, makes it wait for the end of the update. Windows stops no
// program, so nothing is ever resumed.
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <exception>
#include <iterator>

#include "terminal/terminal_modes.h"

namespace league {

namespace {

enum mode : int { original, keys, lines };

HANDLE handle_of(int fd) {
    // The C runtime keeps a handle as an integer.
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));  // NOLINT(performance-no-int-to-ptr)
}

// Key records, not escape sequences; no mouse or window records; Ctrl-C
// for the control handler, as a terminal sends it as a signal.
constexpr DWORD not_for_keys = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT |
                               ENABLE_WINDOW_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;

// Windows Terminal, given virtual-terminal input, sends a terminal's bytes
// and marks a paste as a terminal does when asked to; the classic console
// marks none, and there a paste is told by its keys coming together.
bool marks_pastes() {
    const char* session = std::getenv("WT_SESSION");
    return session != nullptr && *session != '\0';
}

constexpr wchar_t paste_on[] = L"\x1b[?2004h";
constexpr wchar_t paste_off[] = L"\x1b[?2004l";

}  // namespace

struct terminal_modes::state {
    state(HANDLE input, DWORD found, HANDLE output);
    ~state();
    state(const state&) = delete;
    state& operator=(const state&) = delete;

    void apply(mode m) {
        if (in_force == m) return;
        in_force = m;
        ::SetConsoleMode(in, modes[m]);
        paste(m == keys);
    }
    // Pastes marked while keys are read, as on a Linux terminal.
    void paste(bool on) {
        if (!marked_pastes || paste_marked == (on ? 1 : 0)) return;
        paste_marked = on ? 1 : 0;
        DWORD put = 0;
        ::WriteConsoleW(out, on ? paste_on : paste_off,
                        on ? std::size(paste_on) - 1 : std::size(paste_off) - 1, &put, nullptr);
    }
    // Also from the control handler, on a thread of its own.
    void give_back_now() {
        ::SetConsoleMode(in, modes[original]);
        paste(false);
        if (out_changed) ::SetConsoleMode(out, out_found);
    }

    HANDLE in;
    DWORD modes[3] = {};
    volatile LONG in_force = original;
    HANDLE out;
    DWORD out_found = 0;
    bool out_changed = false;
    bool marked_pastes = false;
    volatile LONG paste_marked = 0;
    bool owns_handler = false;
    std::terminate_handler previous_terminate = nullptr;
};

namespace {

// A control handler reaches the console only through a global: this one
// pointer is all of it. Set before the handler goes in, cleared after it is
// taken out.
terminal_modes::state* volatile to_give_back = nullptr;

// FALSE: the next handler, in the end the system's, ends the program.
BOOL WINAPI on_control(DWORD) {
    if (terminal_modes::state* t = to_give_back) t->give_back_now();
    return FALSE;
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

terminal_modes::state::state(HANDLE input, DWORD found, HANDLE output) : in(input), out(output) {
    modes[original] = found;
    modes[keys] = (found & ~not_for_keys) | ENABLE_PROCESSED_INPUT;
    modes[lines] =
        (found & ~(ENABLE_MOUSE_INPUT | ENABLE_WINDOW_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT)) |
        ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
    // The screen is cleared and a line's rest erased by escape sequences; a
    // console too old for them shows them, which only looks wrong.
    if (out != nullptr && ::GetConsoleMode(out, &out_found) != 0) {
        out_changed = ::SetConsoleMode(out, out_found | ENABLE_PROCESSED_OUTPUT |
                                                ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
    }
    // Only where the console takes it, and with the output to ask for the
    // marks on.
    if (out_changed && marks_pastes() &&
        ::SetConsoleMode(in, modes[keys] | ENABLE_VIRTUAL_TERMINAL_INPUT) != 0) {
        modes[keys] |= ENABLE_VIRTUAL_TERMINAL_INPUT;
        marked_pastes = true;
        ::SetConsoleMode(in, found);
    }

    // One console per process is given back by the handler: the first.
    if (to_give_back != nullptr) return;
    owns_handler = true;
    to_give_back = this;
    static const bool exit_hook = std::atexit(at_exit) == 0;
    (void)exit_hook;
    previous_terminate = std::set_terminate(on_terminate);
    ::SetConsoleCtrlHandler(on_control, TRUE);
}

terminal_modes::state::~state() {
    give_back_now();
    in_force = original;
    if (!owns_handler) return;
    ::SetConsoleCtrlHandler(on_control, FALSE);
    std::set_terminate(previous_terminate);
    to_give_back = nullptr;
}

terminal_modes::terminal_modes(int fd, bool, int paste_fd) {
    HANDLE in = handle_of(fd);
    DWORD found = 0;
    if (in == INVALID_HANDLE_VALUE || ::GetConsoleMode(in, &found) == 0) return;
    state_ = std::make_unique<state>(in, found, paste_fd >= 0 ? handle_of(paste_fd) : nullptr);
}

terminal_modes::~terminal_modes() = default;

void terminal_modes::use_keys() {
    if (state_) state_->apply(keys);
}

void terminal_modes::use_lines() {
    if (state_) state_->apply(lines);
}

// The read that follows waits; nothing stops the program meanwhile.
bool terminal_modes::wait_for_input() {
    return true;
}

void terminal_modes::forget_resume() {}

void terminal_modes::discard_typed_ahead() {
    if (state_) ::FlushConsoleInputBuffer(state_->in);
}

// Backspace comes as a key record, never as a configured character.
int terminal_modes::erase_char() const {
    return -1;
}

}  // namespace league
