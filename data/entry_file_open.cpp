// SPDX-License-Identifier: MIT
// The open that waits while another program holds the file open, unshared.
#include <algorithm>
#include <chrono>
#include <thread>

#include "data/entry_file.h"

namespace league {

namespace {

// Tries to open until the open is no longer refused for another program's
// holding, or wait_ms have passed (for ever with wait_forever).
int open_until(file_system& files, const char* name, open_mode mode, int wait_ms) {
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(std::max(wait_ms, 0));
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        const int handle = files.open(name, mode);
        if (handle >= 0 || !files.held_open(files.last_error())) return handle;
        const auto now = clock::now();
        if (wait_ms != wait_forever && now >= deadline) return -1;
        // Short pauses first, as for the lock: an editor or a scanner may
        // let go at once.
        std::this_thread::sleep_for(
            wait_ms == wait_forever ? pause : std::min<clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

}  // namespace

int entry_file::open_when_free(open_mode mode) {
    int handle = files_.open(prof_.data_file, mode);
    if (handle >= 0 || !files_.held_open(files_.last_error())) return handle;
    handle = open_until(files_, prof_.data_file, mode, wait_.first_ms);
    if (handle < 0 && wait_.waiter != nullptr && files_.held_open(files_.last_error())) {
        wait_.waiter->waiting();
        handle = open_until(files_, prof_.data_file, mode, wait_forever);
        wait_.waiter->done_waiting();
    }
    return handle;
}

}  // namespace league
