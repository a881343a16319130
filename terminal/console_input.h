// SPDX-License-Identifier: MIT
// The console's input: keys, pastes, numbers, words and lines from one read
// buffer, in the order they were typed; at a terminal through the key
// decoder, switching the terminal between keys and lines. What is pending
// of the output goes out before every read. Internal to the console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/code_page.h"
#include "terminal/console_output.h"
#include "terminal/key_decoder.h"
#include "terminal/locale.h"
#include "terminal/screen_text.h"
#include "terminal/terminal_modes.h"

namespace league {

inline constexpr int key_end = -1;  // input has ended: the user has gone
inline constexpr int key_backspace = 8;
inline constexpr int key_line_feed = 10;
inline constexpr int key_enter = 13;
inline constexpr int key_esc = 27;
inline constexpr int key_ctrl_l = 12;
// Events, at a terminal only; key_alt comes from the key decoder.
inline constexpr int key_paste = -6;
inline constexpr int key_resumed = -7;

enum class read_status { ok, no_number, ended };

class console_input {
public:
    // cs: what the terminal speaks, when fd is one.
    console_input(int fd, charset cs, terminal_modes& term, console_output& out);
    console_input(const console_input&) = delete;
    console_input& operator=(const console_input&) = delete;

    int read_key();
    static constexpr std::size_t paste_room = 256;
    std::span<const int> pasted() const { return {pasted_, pasted_size_}; }
    bool pasted_more_lines() const { return pasted_more_lines_; }
    read_status read_number(std::int16_t& value);
    read_status read_word(std::span<char> word);
    static constexpr std::size_t line_room = 4096;
    read_status read_line(std::string& line, bool past_white_space);

    bool ended() const { return ended_ || out_.finished(); }
    int input_error() const { return errno_; }

    std::size_t last_typed_character(std::string_view stored) const;
    bool storable_key(std::string_view bytes) const;
    std::size_t stored_form(std::string_view typed, char (&stored)[4]) const;
    bool stored_text(std::string_view typed, std::string& stored) const;
    void use_code_page(code_page page) { code_page_ = page; }
    bool holds_ignoring_case(std::string_view text, std::string_view piece) const;

private:
    enum class purpose { key, line };
    bool closed() const { return closed_ || out_.finished(); }
    int peek_byte(purpose why);  // from the read buffer, or key_end
    int next_byte(purpose why);
    int next_terminal_key();
    void take_paste();
    bool is_line_end(int ch) const;
    // Takes the rest of the line, its end included; then single keys again.
    void finish_line();
    void drop_what_keeps_coming();
    bool skip_white_space();

    int fd_;
    terminal_modes& term_;
    console_output& out_;
    screen_text keys_;  // the rules for what is typed
    key_decoder decoder_;
    code_page code_page_ = code_page::bytes;
    bool ended_ = false;
    bool closed_ = false;
    int errno_ = 0;

    std::vector<char> buffer_;
    std::size_t pos_ = 0;
    std::size_t len_ = 0;

    int pasted_[paste_room] = {};
    std::size_t pasted_size_ = 0;
    bool pasted_more_lines_ = false;
};

}  // namespace league
