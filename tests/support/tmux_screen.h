// SPDX-License-Identifier: MIT
// A program on a real terminal screen, kept by a tmux server of the test's
// own, read back with capture-pane: the columns a user sees. And the rows of
// a List, picked out of a screen or of a transcript.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace league::test {

// False where tmux is not installed.
bool tmux_installed();

class tmux_screen {
public:
    // Starts command (its words, run without a shell) in directory on a
    // screen of columns x rows, under a server on a socket of its own.
    tmux_screen(const std::vector<std::string>& command, const std::string& directory, int columns,
                int rows);
    // Ends the server, and the program with it.
    ~tmux_screen();
    tmux_screen(const tmux_screen&) = delete;
    tmux_screen& operator=(const tmux_screen&) = delete;

    // What tmux said when the session did not start; empty when it did.
    const std::string& start_errors() const { return start_errors_; }
    void send_keys(const std::string& keys);
    // text pasted as a terminal pastes it: in pieces, with the paste markers
    // when bracketed and the program has asked for them.
    void paste(const std::string& text, bool bracketed);
    // The window made columns x rows, as a user drags it.
    void resize(int columns, int rows);
    // The screen's lines as tmux keeps them, without trailing blanks.
    std::string capture();
    // Captures until text shows at least times times, or about five seconds
    // have gone; the last capture is screen().
    bool wait_for(std::string_view text, std::size_t times);
    const std::string& screen() const { return screen_; }

private:
    std::string tmux(std::vector<std::string> args);

    scratch_dir socket_dir_;
    std::string socket_;
    std::string start_errors_;
    std::string screen_;
};

// The lines of text, whether a screen or a transcript.
std::vector<std::string> lines_of(const std::string& text);

// The rows a List shows: the lines after the first that starts with menu, up
// to the count line that follows; empty lines and trailing blanks dropped.
std::vector<std::string> listing_rows(const std::string& text, std::string_view menu);

}  // namespace league::test
