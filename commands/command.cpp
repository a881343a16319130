// SPDX-License-Identifier: MIT
#include "commands/command.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "data/slot_layout.h"
#include "data/utf8.h"
#include "terminal/as_typed.h"

namespace league {

// Turns what a command's run meets into messages and exit statuses, and takes texts between the
// command line's encoding and the file's code page. Reporting goes through fail, file_error or the
// error sink itself and gives status 1; usage adds the hint at --help and gives usage_status
// instead. open and sound_count report a failure before they return false or nullopt, so a caller
// only has to stop. to_stored and shown are the two directions of conversion, and can_show must be
// asked before shown when the output is not UTF-8.
std::string count_fault(const profile& prof, const mend_plan& plan) {
    const std::int64_t size = plan.size;
    const std::string count = number_text(plan.old_count);
    if (plan.out_of_range) {
        return "the count " + count + " is outside 0 to " + number_text(capacity(prof));
    }
    std::string fault = "the file is " + number_text(static_cast<long>(size)) +
                        (size == 1 ? " byte" : " bytes") + " long, ";
    // slot_offset of the slot after the last counted one is also the length the count needs. The
    // range test above comes first, so no offset is worked out from a count out of range.
    fault +=
        size < 2
            ? "too short for its count"
            : "shorter than the " +
                  number_text(static_cast<long>(slot_offset(plan.old_count + 1, prof.slot_width))) +
                  " bytes its count of " + count + " needs";
    if (!plan.holds_nul) fault += ", and no byte after the count is a NUL";
    return fault;
}

std::string forced_repair_hint(const profile& prof) {
    return "if it is one, this makes its count fit: " +
           command_as_typed(prof, {"repair", "--force"});
}

std::optional<char> take_delimiter(const command& cmd, const char* given, bool csv, int& status) {
    // status is written only along with nullopt; after a character it holds whatever the caller
    // put there.
    if (given == nullptr) return ',';
    if (!csv) {
        status = cmd.usage("--delimiter is for --format=csv");
        return std::nullopt;
    }
    const std::string_view name(given);
    if (name == "tab") return '\t';
    // The size test keeps name[0] from an empty name and refuses ",;", whose first character alone
    // would pass.
    if (name.size() == 1 && std::string_view(",;|").find(name[0]) != std::string_view::npos) {
        return name[0];
    }
    status = cmd.usage("--delimiter " + quote(name) + ": one of ',', ';', '|' or tab");
    return std::nullopt;
}

std::string delimiter_name(char c) {
    return c == '\t' ? "tab" : quote(std::string_view(&c, 1));
}

int command::fail(std::string_view what) const {
    ctx_.errors.tell(std::string(name_) + ": " + std::string(what));
    return 1;
}

int command::file_error(std::string_view what) const {
    ctx_.errors.tell(league::file_error(ctx_.prof, what));
    return 1;
}

// errno must still be the failed call's own, so nothing that may change it can run in between; 0
// means no cause was recorded, and fallback speaks.
int command::file_error_from_errno(const char* fallback) const {
    return file_error(errno != 0 ? std::strerror(errno) : fallback);
}

int command::write_error() const {
    ctx_.errors.tell_write_error(errno);
    return 1;
}

int command::usage(std::string_view what) const {
    fail(what);
    ctx_.errors.hint_at_help();
    return usage_status;
}

int command::file_failure() const {
    return file_error(file_.reason());
}

bool command::open(open_mode mode) {
    bool opened = mode == open_mode::read ? file_.open_for_reading() : file_.open_for_update();
    if (opened) return true;
    if (file_.nothing_there()) {
        file_error(file_.reason() + "; " + command_as_typed(ctx_.prof, {"create"}) +
                   " makes an empty one");
    } else {
        file_failure();
    }
    return false;
}

int command::damaged(std::int16_t count) const {
    return file_error(damaged_file_text(ctx_.prof, count));
}

int command::cannot_read(read_result result, std::int16_t count) const {
    switch (result) {
        case read_result::done: return 0;
        case read_result::damaged: return damaged(count);
        case read_result::busy: return file_error("locked by another program");
        case read_result::failed: break;
    }
    return file_failure();
}

std::optional<std::int16_t> command::sound_count() {
    std::int16_t count = 0;
    const read_result read = file_.read_sound_count(count);
    if (read != read_result::done) {
        cannot_read(read, count);
        return std::nullopt;
    }
    return count;
}

std::string command::to_stored(std::string_view text, std::string& why, bool utf8) const {
    // An empty text is stored as an empty string too, so only why tells success from failure.
    why.clear();
    if (ctx_.page == code_page::bytes) return std::string(text);
    if (!utf8 && !ctx_.utf8_locale && std::any_of(text.begin(), text.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        })) {
        why = "holds a byte beyond ASCII, and the locale is not UTF-8";
        return {};
    }
    std::string stored;
    std::size_t at = 0;
    if (!to_code_page(ctx_.page, text, stored, at)) {
        // at is where the conversion stopped. Decoding again there parts broken bytes, with length
        // 0, from a sound character the page has no place for: "a€" for cp437 stops at 1, and the
        // 3 bytes of "€" are quoted.
        utf8_sequence s = decode_utf8(text.substr(at));
        const char* name = ctx_.page == code_page::cp437 ? "cp437" : "cp850";
        why = s.length == 0
                  ? "is not valid UTF-8"
                  : "holds " + quote(text.substr(at, s.length)) + ", which " + name + " lacks";
        return {};
    }
    return stored;
}

std::string command::shown(std::string_view stored, bool utf8) const {
    if (ctx_.page == code_page::bytes || !(utf8 || ctx_.utf8_locale)) {
        return std::string(stored);
    }
    std::string text;
    from_code_page(ctx_.page, stored, text);
    return text;
}

bool command::can_show(std::string_view stored) const {
    if (ctx_.page == code_page::bytes || ctx_.utf8_locale) return true;
    return std::all_of(stored.begin(), stored.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace league
