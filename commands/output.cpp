// SPDX-License-Identifier: MIT
#include "commands/output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "terminal/locale.h"
#include "terminal/raw_io.h"
#include "terminal/screen_text.h"

namespace league {

output::output(int fd) : fd_(fd) {
    // The terminal's encoding decides how a text shows; only then is the
    // locale read.
    if (is_terminal(fd)) screen_.emplace(-1, fd, use_environment_locale());
}

void output::put(std::string_view own) {
    if (screen_) {
        screen_->print(own);
        return;
    }
    char* to = room(own.size());
    std::memcpy(to, own.data(), own.size());
    took(to + own.size());
}

void output::make_room(std::size_t n) {
    if (used_ > 0 && used_ + n > flush_size) flush();
    if (used_ + n <= size_ && size_ > 0) return;
    const std::size_t size = std::max(flush_size, used_ + n);
    std::unique_ptr<char[]> bigger(new char[size]);
    if (used_ > 0) std::memcpy(bigger.get(), buffer_.get(), used_);
    buffer_ = std::move(bigger);
    size_ = size;
}

void output::put_text(std::string_view text) {
    if (screen_) {
        screen_->print_entry(text);
    } else {
        put(text);
    }
}

bool output::finish() {
    if (screen_) {
        // A terminal that hung up ends a dialogue as its user leaving, but
        // a command's output is lost there as anywhere else.
        screen_->flush();
        if (screen_->output_error() != 0) errno = screen_->output_error();
        return screen_->output_error() == 0;
    }
    flush();
    if (failed_errno_ != 0) errno = failed_errno_;
    return failed_errno_ == 0;
}

void output::flush() {
    if (failed_errno_ == 0 && !write_all(fd_, {buffer_.get(), used_})) failed_errno_ = errno;
    used_ = 0;
}

}  // namespace league
