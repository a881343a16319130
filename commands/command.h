// SPDX-License-Identifier: MIT
// One command's run: its context, its name for messages, the data file, and
// how a text goes between the command line and the file.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/commands.h"
#include "data/mend_plan.h"
#include "terminal/reporter.h"

namespace league {

inline std::string number_text(long value) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    return {digits, result.ptr};
}

// What is wrong with a damaged file's count, as check and repair say it.
std::string count_fault(const profile& prof, const mend_plan& plan);
// What repair --force would do to a file that may be no data file, as the
// user must type it.
std::string forced_repair_hint(const profile& prof);

// --delimiter's character: ',' when not given; nullopt, reported as a
// usage error in status, for a name unknown or a format but csv.
class command;
std::optional<char> take_delimiter(const command& cmd, const char* given, bool csv, int& status);
// How --delimiter names c, as a hint writes it.
std::string delimiter_name(char c);

class command {
public:
    command(const command_context& ctx, const char* name)
        : ctx_(ctx), name_(name), file_(ctx.files, ctx.prof, {ctx.wait_ms, nullptr}, ctx.journal) {}

    const profile& prof() const { return ctx_.prof; }
    const command_context& ctx() const { return ctx_; }
    entry_file& file() { return file_; }
    const entry_file& file() const { return file_; }
    int width() const { return ctx_.prof.slot_width; }

    // "PROGRAM: COMMAND: what"; status 1.
    int fail(std::string_view what) const;
    // "PROGRAM: FILE: what", as the file's own errors read; status 1.
    int file_error(std::string_view what) const;
    int file_error_from_errno(const char* fallback) const;
    // "PROGRAM: FILE: " and why the file's last failure came.
    int file_failure() const;
    // As the dialogue says it when standard output fails; status 1.
    int write_error() const;
    // fail(what), then the hint at --help; the usage status.
    int usage(std::string_view what) const;

    // Opened for reading or update; false, reported, when it is not.
    bool open(open_mode mode);
    // The count of an open file; nullopt, reported, when the file is
    // damaged.
    std::optional<std::int16_t> sound_count();
    // A reading that gave nothing, reported; status 1.
    int cannot_read(read_result result, std::int16_t count) const;
    // The damaged file's count, reported; status 1.
    int damaged(std::int16_t count) const;

    // An incoming text as the file stores it: through the code page, if
    // any, from the locale's encoding (from UTF-8 when utf8). An empty why
    // when it can be stored; else what is wrong with it.
    std::string to_stored(std::string_view text, std::string& why, bool utf8 = false) const;
    // A stored text as it goes out: converted back from the code page into
    // UTF-8 (for utf8 output even outside a UTF-8 locale), else as stored,
    // which can_show has passed.
    std::string shown(std::string_view stored, bool utf8) const;
    // Outside a UTF-8 locale only the lower half of a code page, ASCII, has
    // characters of the locale's own.
    bool can_show(std::string_view stored) const;
    // Bytes or characters, as a field's length is counted.
    const char* length_unit() const {
        return ctx_.page == code_page::bytes ? " bytes" : " characters";
    }

private:
    const command_context& ctx_;
    const char* name_;
    entry_file file_;
};

}  // namespace league
