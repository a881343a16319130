// SPDX-License-Identifier: MIT
#include "tests/support/tmux_screen.h"

#include <chrono>
#include <thread>

#include "tests/support/run_tool.h"

namespace league::test {

// Drives a program inside a tmux server and reads its screen back as text. Each tmux command is a
// process of its own, run through env; the socket path and the session name "screen" tie them to
// the same server. The constructor starts the session, and a failure shows only in start_errors(),
// so look there first. Since the program draws in its own time, wait_for captures repeatedly.
// lines_of and listing_rows then take the text apart.
bool tmux_installed() {
    return run_command({"/usr/bin/env", "tmux", "-V"}, "/", "").status == 0;
}

tmux_screen::tmux_screen(const std::vector<std::string>& command, const std::string& directory,
                         int columns, int rows)
    : socket_(socket_dir_.file("tmux.socket")) {
    std::vector<std::string> args = {
        "new-session",        "-d", "-s",     "screen", "-x", std::to_string(columns), "-y",
        std::to_string(rows), "-c", directory};
    args.insert(args.end(), command.begin(), command.end());
    // Goes in front of the subcommand, as these options belong to tmux itself; the program's words
    // stay last.
    args.insert(args.begin(), {"/usr/bin/env", "tmux", "-u", "-S", socket_});
    tool_result started = run_command(args, "/", "");
    if (started.status != 0) start_errors_ = "tmux: " + started.errors;
}

tmux_screen::~tmux_screen() {
    // Runs before the members are destroyed, while the socket's directory still exists.
    tmux({"kill-server"});
}

std::string tmux_screen::tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/env", "tmux", "-u", "-S", socket_});
    return run_command(args, "/", "").output;
}

void tmux_screen::send_keys(const std::string& keys) {
    // With -l the keys are sent as literal text: "Enter" types five letters.
    tmux({"send-keys", "-t", "screen", "-l", keys});
}

void tmux_screen::paste(const std::string& text, bool bracketed) {
    const std::string buffer = socket_dir_.file("paste");
    write_file(buffer, text);
    tmux({"load-buffer", buffer});
    if (bracketed) {
        tmux({"paste-buffer", "-p", "-t", "screen"});
    } else {
        tmux({"paste-buffer", "-t", "screen"});
    }
}

void tmux_screen::resize(int columns, int rows) {
    tmux({"resize-window", "-t", "screen", "-x", std::to_string(columns), "-y",
          std::to_string(rows)});
}

std::string tmux_screen::capture() {
    return tmux({"capture-pane", "-p", "-t", "screen"});
}

bool tmux_screen::wait_for(std::string_view text, std::size_t times) {
    auto count = [text](const std::string& s) {
        std::size_t n = 0;
        // Moves on by one character, so overlapping matches count: "aaa" holds "aa" twice.
        for (std::size_t at = s.find(text); at != std::string::npos; at = s.find(text, at + 1)) {
            ++n;
        }
        return n;
    };
    // 250 pauses of 20 ms make five seconds, plus the time the captures take.
    for (int tries = 0; tries < 250; ++tries) {
        if (count(screen_ = capture()) >= times) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', from)) {
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    // Keeps a last line without a newline; a final newline adds no empty line.
    if (from < text.size()) lines.push_back(text.substr(from));
    return lines;
}

std::vector<std::string> listing_rows(const std::string& text, std::string_view menu) {
    std::vector<std::string> rows;
    bool in_list = false;
    for (std::string line : lines_of(text)) {
        // On a blank line the search gives npos, and npos + 1 is 0, so the whole line is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        if (!in_list) {
            in_list = line.starts_with(menu);
        } else if (line.starts_with("The number of entries")) {
            break;
        } else if (!line.empty()) {
            rows.push_back(line);
        }
    }
    return rows;
}

}  // namespace league::test
