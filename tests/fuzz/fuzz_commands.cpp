// SPDX-License-Identifier: MIT
// One command line of either program on an in-memory data file, its
// arguments and standard input from the fuzzer. The input:
//   byte 0      bit 0: nametool instead of abbrtool; bit 1: no data file;
//               bits 2-3: the file's code page (bytes, cp437, cp850, bytes);
//               bit 4: a locale that is not UTF-8
//   bytes 1..   the data file, as take_file reads it
//   then        the command's name and arguments, each ended by a NUL, an
//               empty one after the last; the rest is standard input
// Whatever the command line, a file is written only as runs of whole slots
// and its count (and by repair, NULs that complete a cut last slot), a command that fails writes
// nothing, a reading command changes nothing, and a json listing is JSON whose hex is what the file
// held.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/commands.h"
#include "programs/abbrtool/profile.h"
#include "programs/nametool/profile.h"
#include "tests/fuzz/fuzz_input.h"
#include "tests/support/test_file_systems.h"

namespace {

using league::fuzz::check;

// A JSON value, as much of one as the checks read.
struct json_value {
    enum class kind { literal, number, string, array, object } what = kind::literal;
    std::string text;  // a string's bytes, a number's or a literal's spelling
    // An array's items; an object's values, each under the key of keys at
    // its place.
    std::vector<json_value> items;
    std::vector<std::string> keys;
};

// RFC 8259 and nothing more: no comments, no trailing commas, no lone
// surrogates, no byte that is not UTF-8, no key twice in one object.
class json_reader {
public:
    explicit json_reader(std::string_view text) : s_(text) {}

    std::optional<json_value> document() {
        json_value v;
        if (!value(v, 0)) return std::nullopt;
        space();
        if (at_ != s_.size()) return std::nullopt;
        return v;
    }

private:
    static constexpr int deepest = 16;

    void space() {
        while (at_ < s_.size() &&
               (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) {
            ++at_;
        }
    }
    bool take(char c) {
        space();
        if (at_ >= s_.size() || s_[at_] != c) return false;
        ++at_;
        return true;
    }
    [[nodiscard]] bool next_is(char c) const { return at_ < s_.size() && s_[at_] == c; }
    bool digits() {
        const std::size_t from = at_;
        while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
        return at_ > from;
    }

    bool value(json_value& v, int depth) {
        if (depth > deepest) return false;
        space();
        if (at_ >= s_.size()) return false;
        const char c = s_[at_];
        if (c == '[') return array(v, depth);
        if (c == '{') return object(v, depth);
        if (c == '"') {
            v.what = json_value::kind::string;
            return string(v.text);
        }
        for (std::string_view word : {"true", "false", "null"}) {
            if (s_.substr(at_).starts_with(word)) {
                at_ += word.size();
                v.text = word;
                return true;
            }
        }
        return number(v);
    }

    bool number(json_value& v) {
        const std::size_t from = at_;
        if (next_is('-')) ++at_;
        if (next_is('0')) {
            ++at_;
        } else if (!digits()) {
            return false;
        }
        if (next_is('.')) {
            ++at_;
            if (!digits()) return false;
        }
        if (next_is('e') || next_is('E')) {
            ++at_;
            if (next_is('+') || next_is('-')) ++at_;
            if (!digits()) return false;
        }
        v.what = json_value::kind::number;
        v.text = s_.substr(from, at_ - from);
        return true;
    }

    bool array(json_value& v, int depth) {
        v.what = json_value::kind::array;
        ++at_;
        if (take(']')) return true;
        do {
            v.items.emplace_back();
            if (!value(v.items.back(), depth + 1)) return false;
        } while (take(','));
        return take(']');
    }

    bool object(json_value& v, int depth) {
        v.what = json_value::kind::object;
        ++at_;
        if (take('}')) return true;
        do {
            std::string key;
            json_value item;
            space();
            if (!next_is('"') || !string(key) || !take(':') || !value(item, depth + 1)) {
                return false;
            }
            if (std::find(v.keys.begin(), v.keys.end(), key) != v.keys.end()) return false;
            v.keys.push_back(std::move(key));
            v.items.push_back(std::move(item));
        } while (take(','));
        return take('}');
    }

    bool hex4(std::uint32_t& code) {
        if (s_.size() - at_ < 4) return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = s_[at_++];
            std::uint32_t d = 0;
            if (c >= '0' && c <= '9') {
                d = static_cast<std::uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                d = static_cast<std::uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                d = static_cast<std::uint32_t>(c - 'A' + 10);
            } else {
                return false;
            }
            code = code << 4U | d;
        }
        return true;
    }

    static void append_utf8(std::string& out, std::uint32_t code) {
        const auto byte = [&out](std::uint32_t b) { out += static_cast<char>(b); };
        if (code < 0x80) {
            byte(code);
        } else if (code < 0x800) {
            byte(0xC0 | code >> 6);
            byte(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            byte(0xE0 | code >> 12);
            byte(0x80 | (code >> 6 & 0x3F));
            byte(0x80 | (code & 0x3F));
        } else {
            byte(0xF0 | code >> 18);
            byte(0x80 | (code >> 12 & 0x3F));
            byte(0x80 | (code >> 6 & 0x3F));
            byte(0x80 | (code & 0x3F));
        }
    }

    bool escape(std::string& out) {
        if (at_ >= s_.size()) return false;
        const char c = s_[at_++];
        constexpr std::string_view plain = "\"\\/bfnrt";
        constexpr std::string_view meant = "\"\\/\b\f\n\r\t";
        if (const std::size_t i = plain.find(c); i != std::string_view::npos) {
            out += meant[i];
            return true;
        }
        std::uint32_t code = 0;
        if (c != 'u' || !hex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (s_.substr(at_, 2) != "\\u") return false;
            at_ += 2;
            if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            code = 0x10000 + ((code - 0xD800) << 10U) + (low - 0xDC00);
        }
        append_utf8(out, code);
        return true;
    }

    // One character of UTF-8 as it is, shortest form, no surrogate.
    bool utf8(std::string& out) {
        const auto lead = static_cast<unsigned char>(s_[at_]);
        std::size_t length = 0;
        std::uint32_t code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1FU;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0FU;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07U;
        } else {
            return false;
        }
        if (s_.size() - at_ < length) return false;
        for (std::size_t i = 1; i < length; ++i) {
            const auto b = static_cast<unsigned char>(s_[at_ + i]);
            if ((b & 0xC0U) != 0x80) return false;
            code = code << 6U | (b & 0x3FU);
        }
        const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        out.append(s_.substr(at_, length));
        at_ += length;
        return true;
    }

    bool string(std::string& out) {
        ++at_;  // the opening quote
        for (;;) {
            if (at_ >= s_.size()) return false;
            const auto c = static_cast<unsigned char>(s_[at_]);
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                ++at_;
                if (!escape(out)) return false;
            } else if (c < 0x80) {
                out += static_cast<char>(c);
                ++at_;
            } else if (!utf8(out)) {
                return false;
            }
        }
    }

    std::string_view s_;
    std::size_t at_ = 0;
};

const json_value* member(const json_value& object, std::string_view name) {
    for (std::size_t i = 0; i < object.keys.size(); ++i) {
        if (object.keys[i] == name) return &object.items[i];
    }
    return nullptr;
}

std::string from_hex(std::string_view hex) {
    constexpr std::string_view digits = "0123456789abcdef";
    check(hex.size() % 2 == 0);
    std::string bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const std::size_t high = digits.find(hex[i]);
        const std::size_t low = digits.find(hex[i + 1]);
        check(high != std::string_view::npos && low != std::string_view::npos);
        bytes += static_cast<char>(high << 4U | low);
    }
    return bytes;
}

// A json listing: entries in the file's order, each with the number, text
// and hex of a slot that the file held; for list, every entry the count
// promised.
void check_listing(std::string_view out, const std::string& before, const league::profile& prof,
                   bool every_entry) {
    const std::optional<json_value> doc = json_reader(out).document();
    check(doc.has_value());
    check(doc->what == json_value::kind::array);
    // A count cut short reads as NULs, as the slots do.
    const auto byte = [&before](std::size_t i) {
        return i < before.size() ? std::size_t{static_cast<unsigned char>(before[i])} : 0;
    };
    const std::size_t count = byte(0) | byte(1) << 8U;
    const auto width = static_cast<std::size_t>(prof.slot_width);
    std::size_t previous = 0;
    for (const json_value& entry : doc->items) {
        check(entry.what == json_value::kind::object && entry.keys.size() == 3);
        const json_value* number = member(entry, "number");
        const json_value* text = member(entry, "text");
        const json_value* hex = member(entry, "hex");
        check(number != nullptr && text != nullptr && hex != nullptr);
        check(number->what == json_value::kind::number && text->what == json_value::kind::string &&
              hex->what == json_value::kind::string);
        check(!number->text.empty() && number->text.size() <= 5 &&
              number->text.find_first_not_of("0123456789") == std::string::npos);
        const auto n = static_cast<std::size_t>(std::stoul(number->text));
        check(n > previous && (!every_entry || n == previous + 1));
        previous = n;
        check(n <= count);
        // Past the file's end a slot reads as NULs, as a short file's do.
        const std::size_t offset = 2 + (n - 1) * width;
        std::string slot = before.substr(std::min(offset, before.size()), width);
        slot.resize(width, '\0');
        check(from_hex(hex->text) == slot.substr(0, slot.find('\0')));
    }
    if (every_entry) check(previous == count);
}

// A descriptor that reads or collects bytes as a file would: a memfd.
int memory_file(std::string_view bytes) {
    const int fd = ::memfd_create("fuzz", MFD_CLOEXEC);
    check(fd >= 0);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        check(n > 0);
        done += static_cast<std::size_t>(n);
    }
    check(::lseek(fd, 0, SEEK_SET) == 0);
    return fd;
}

// Standard error as the commands see it.
class counted_errors : public league::error_sink {
public:
    void tell(std::string_view what) override {
        check(!what.empty());
        ++lines;
    }
    void hint_at_help() override { ++hints; }
    int lines = 0;
    int hints = 0;
};

std::string contents(int fd) {
    std::string bytes;
    char buffer[4096];
    check(::lseek(fd, 0, SEEK_SET) == 0);
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        check(n >= 0);
        if (n == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    const league::profile& prof = (data[0] & 1U) != 0 ? nametool::profile() : abbrtool::profile();
    const bool absent = (data[0] & 2U) != 0;
    constexpr league::code_page pages[] = {league::code_page::bytes, league::code_page::cp437,
                                           league::code_page::cp850, league::code_page::bytes};
    const league::code_page page = pages[(data[0] >> 2U) & 3U];
    const bool utf8_locale = (data[0] & 16U) == 0;
    input.remove_prefix(1);
    const std::string before = league::fuzz::take_file(input);

    std::vector<std::string> args;
    while (args.size() < 16) {
        const std::size_t end = input.find('\0');
        if (end == std::string_view::npos || end == 0) {
            if (end == 0) input.remove_prefix(1);
            break;
        }
        args.emplace_back(input.substr(0, end));
        input.remove_prefix(end + 1);
    }
    if (args.empty()) return 0;
    std::vector<char*> argv(args.size() + 1, nullptr);
    std::transform(args.begin(), args.end(), argv.begin(), [](std::string& a) { return a.data(); });

    league::test::memory_file_system disk;
    if (!absent) disk.put(prof.data_file, before);
    league::test::recording_file_system files(disk);
    const int in = memory_file(input);
    const int out = memory_file("");
    counted_errors errors;
    league::command_context ctx{prof, files, errors, page, utf8_locale, in, out};
    const int status = league::run_command(ctx, static_cast<int>(args.size()), argv.data());
    const std::string printed = contents(out);
    for (int fd : {in, out}) ::close(fd);

    check(status >= 0 && status <= 2);
    const std::string_view name = args[0];
    // Done says nothing on standard error, but for add's word on lines that
    // read as Windows-1252; a wrong command line points at --help.
    check(status != 0 || errors.lines == 0 || name == "add");
    // find ends as grep does: 2 also for a file it could not read, told
    // without the hint.
    check(status != 2 || errors.hints == 1 ||
          (name == "find" && errors.hints == 0 && errors.lines > 0));
    check(disk.open_handles() == 0);
    for (const auto& call : files.log) {
        if (call.what == league::test::recording_file_system::kind::write) {
            check(
                league::fuzz::is_allowed(call, prof, league::capacity(prof)) ||
                (name == "repair" && league::fuzz::completes_cut_slot(call, prof, before.size())));
        }
    }
    const std::string after = disk.bytes(prof.data_file);
    const bool reads_only = name == "list" || name == "find" || name == "check";
    if (status != 0 || reads_only) check(after == (absent ? "<missing>" : before));
    // Asked for with no other option beside it (not --help, not --), so
    // that nothing else can decide what is printed.
    const bool asked_json =
        std::count_if(args.begin() + 1, args.end(),
                      [](const std::string& a) { return a.starts_with("-"); }) == 1 &&
        std::find(args.begin() + 1, args.end(), "--format=json") != args.end();
    if ((name == "list" || name == "find") && status == 0 && asked_json) {
        check(printed.starts_with("["));
    }
    // Only a json listing starts with a bracket: text starts with its
    // number, tsv and csv with their heading.
    if (printed.starts_with("[")) check_listing(printed, before, prof, name == "list");
    return 0;
}
