// SPDX-License-Identifier: MIT
#include "commands/commands.h"

#include <getopt.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "data/field_rules.h"
#include "data/utf8.h"
#include "terminal/console.h"
#include "terminal/locale.h"
#include "terminal/raw_io.h"
#include "terminal/screen_text.h"

namespace league {

namespace {

// Runs one command against the data file: run_command finds its function by name, and that
// function reads the options, checks the operands, opens the file through a command object and
// returns the exit status. Reading commands take what they need into memory before they print
// through output. Writing commands convert and check their texts before the file is opened, then
// look at its count and entries, and leave the change itself to entry_file. Helpers that fail
// report the error themselves and hand back a status or an empty result, so a caller stops without
// a second message. The functions at the end make the help and the error lines.
std::string number_text(long value) {
    // A 64-bit long takes at most 20 characters with its sign, so to_chars has room enough and its
    // error needs no test.
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, value);
    return {digits, result.ptr};
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// Standard output. Through a pipe or into a file it gets the bytes as they
// are, and a failed write is found; at a terminal, entry texts go through
// the console, which shows them so that they cannot drive it.
class output {
public:
    explicit output(int fd) : fd_(fd) {
        // The terminal's charset decides how a text shows; only then is the
        // locale read.
        if (is_terminal(fd)) screen_.emplace(-1, fd, use_environment_locale());
    }
    bool at_terminal() const { return screen_.has_value(); }

    // For the program's own words: numbers, separators, headings. The buffer is flushed before a
    // piece that would take it beyond flush_size, not after. With 65000 bytes held and 1000
    // coming, the 65000 go out and the 1000 stay. A piece longer than flush_size is still kept
    // whole until the next flush.
    void put(std::string_view own) {
        if (screen_) {
            screen_->print(own);
            return;
        }
        if (buffer_.size() + own.size() > flush_size) flush();
        buffer_ += own;
    }
    // For what comes from an entry. It differs from put only at a terminal, so a caller has to
    // choose between the two even though a pipe shows no difference.
    void put_text(std::string_view text) {
        if (screen_) {
            screen_->print_entry(text);
        } else {
            put(text);
        }
    }
    // False, with errno, when standard output took less than all of it.
    bool finish() {
        if (screen_) {
            screen_->flush();
            return true;
        }
        flush();
        // errno may have changed since the write that failed, and the caller's write_error reads
        // it, so the first failure's value is put back.
        if (failed_errno_ != 0) errno = failed_errno_;
        return failed_errno_ == 0;
    }

private:
    static constexpr std::size_t flush_size = 65536;
    void flush() {
        // After a failure nothing more is written, so the output has no gap with later bytes
        // behind it, and the first errno is kept. The buffer is emptied all the same, or it would
        // grow with the rest of the listing.
        if (failed_errno_ == 0 && !write_all(fd_, buffer_)) failed_errno_ = errno;
        buffer_.clear();
    }

    int fd_;
    std::optional<console> screen_;
    std::string buffer_;
    int failed_errno_ = 0;
};

enum class list_format { text, tsv, csv, json };

// An unknown name leaves format as it was; the match is exact, in lower case.
bool format_by_name(std::string_view name, list_format& format) {
    if (name == "text") {
        format = list_format::text;
    } else if (name == "tsv") {
        format = list_format::tsv;
    } else if (name == "csv") {
        format = list_format::csv;
    } else if (name == "json") {
        format = list_format::json;
    } else {
        return false;
    }
    return true;
}

// One command's run: its context, its name for messages, and the data file.
class command {
public:
    // The context is held by reference and the name as a pointer, so both have to outlive the
    // command. run_command sees to that with its own parameter and a name from all_commands.
    command(const command_context& ctx, const char* name)
        : ctx_(ctx), name_(name), file_(ctx.files, ctx.prof) {}

    const profile& prof() const { return ctx_.prof; }
    const command_context& ctx() const { return ctx_; }
    const char* name() const { return name_; }
    entry_file& file() { return file_; }
    int width() const { return ctx_.prof.slot_width; }

    // "PROGRAM: COMMAND: what" on standard error; status 1.
    int fail(std::string_view what) const {
        // Returns 1 so that a run can end with "return cmd.fail(...)".
        tell_error(ctx_.err_fd,
                   std::string(ctx_.prof.program_name) + ": " + name_ + ": " + std::string(what));
        return 1;
    }
    // "PROGRAM: FILE: what", as the file's own errors read; status 1.
    int file_error(std::string_view what) const {
        tell_error(ctx_.err_fd, std::string(ctx_.prof.program_name) + ": " + ctx_.prof.data_file +
                                    ": " + std::string(what));
        return 1;
    }
    // As the dialogue says it when standard output fails.
    int write_error() const {
        tell_error(ctx_.err_fd,
                   std::string(ctx_.prof.program_name) + ": write error: " + std::strerror(errno));
        return 1;
    }
    int file_error_from_errno(const char* fallback) const {
        // errno of 0 stands for a refusal without a failed system call. That holds only if errno
        // was cleared before the attempt; otherwise an older failure would be given as the reason.
        return file_error(errno != 0 ? std::strerror(errno) : fallback);
    }
    // The same line, then the hint at --help; the usage status.
    int usage(std::string_view what) const {
        fail(what);
        return usage_error(ctx_.prof, ctx_.err_fd);
    }

    // The count of a file opened for reading or update; nullopt, reported,
    // when the file is damaged.
    std::optional<std::int16_t> sound_count() {
        std::int16_t count = file_.read_count();
        // The read error is looked at before the range, since a count from a failed read means
        // nothing.
        if (!read_sound()) return std::nullopt;
        // The count is a signed 16-bit number from the file, so a damaged one can be negative as
        // well as too large. Callers size buffers and number slots by it, and rely on this range.
        if (count < 0 || count > capacity(ctx_.prof)) {
            file_error("the data file is damaged: its count " + number_text(count) +
                       " is outside 0 to " + number_text(capacity(ctx_.prof)) + " (see '" +
                       ctx_.prof.program_name + " check')");
            return std::nullopt;
        }
        return count;
    }

    // False, reported, once a read of the file failed.
    bool read_sound() const {
        // entry_file keeps the error of its reads, so one call after a read is enough, and the
        // data must not be used before it.
        if (file_.read_error() == 0) return true;
        file_error(std::strerror(file_.read_error()));
        return false;
    }

    bool open(open_mode mode) {
        // Cleared so that "not a regular file" is said when the opening was refused without a
        // system error, and not replaced by an older one.
        errno = 0;
        bool opened = mode == open_mode::read ? file_.open_for_reading() : file_.open_for_update();
        if (!opened) file_error_from_errno("not a regular file");
        return opened;
    }

    // An incoming text as the file stores it: through the code page, if
    // any. An empty why when it can be stored; else what is wrong with it.
    std::string to_stored(std::string_view text, std::string& why) const {
        // Callers take an empty why for success, so one left over from another text must not
        // remain.
        why.clear();
        std::string stored;
        if (ctx_.page == code_page::bytes) {
            stored = text;
        } else {
            std::size_t at = 0;
            // Outside a UTF-8 locale the encoding of a byte from 0x80 up is unknown, so the text
            // is refused before it is converted as UTF-8.
            if (!ctx_.utf8_locale) {
                for (char c : text) {
                    if (static_cast<unsigned char>(c) >= 0x80) {
                        why = "holds a byte beyond ASCII, and the locale is not UTF-8";
                        return {};
                    }
                }
            }
            if (!to_code_page(ctx_.page, text, stored, at)) {
                // at is where the conversion stopped. If a whole character decodes there, the code
                // page lacks it and it is quoted in full; a length of 0 means the bytes are not
                // UTF-8.
                utf8_sequence s = decode_utf8(text.substr(at));
                why = s.length == 0 ? "is not valid UTF-8"
                                    : "holds '" + std::string(text.substr(at, s.length)) +
                                          "', which " + code_page_name() + " lacks";
                return {};
            }
        }
        return stored;
    }

    // An empty why when stored fits a field.
    std::string field_fault(std::string_view stored) const {
        // The tests go from the empty text to single bytes to the length, and the first fault is
        // the one told: a text both too long and with a line feed in it is reported for the line
        // feed.
        if (stored.empty()) return "empty text";
        for (char c : stored) {
            auto b = static_cast<unsigned char>(c);
            if (field_can_store(b)) continue;
            switch (b) {
                case '\r': return "holds a carriage return, which a field cannot store";
                case '\n': return "holds a line feed, which a field cannot store";
                case '\b': return "holds a backspace, which a field cannot store";
                default: return "holds a NUL byte, which a field cannot store";
            }
        }
        // The length is that of the stored text, after conversion. An "é" typed as two bytes of
        // UTF-8 is one byte in cp437 and counts once, which is why the message speaks of
        // characters there.
        const auto length = static_cast<std::size_t>(field_length(ctx_.prof));
        if (stored.size() > length) {
            return "longer than " + number_text(static_cast<long>(length)) +
                   (ctx_.page == code_page::bytes ? " bytes" : " characters");
        }
        return {};
    }

    // A text for a slot: converted, checked, NUL filled into slot. Reported
    // as "what: fault" when it cannot be stored.
    bool take_text(std::string_view text, const std::string& what, char* slot) const {
        std::string why;
        std::string stored = to_stored(text, why);
        // A failed conversion returns an empty text, which field_fault would call "empty text";
        // the test keeps the real reason.
        if (why.empty()) why = field_fault(stored);
        if (!why.empty()) {
            fail(what + ": " + why);
            return false;
        }
        // slot needs room for width() bytes. All of them are cleared first, so that nothing left
        // in the caller's buffer reaches the file behind the text.
        std::memset(slot, 0, static_cast<std::size_t>(width()));
        std::memcpy(slot, stored.data(), stored.size());
        return true;
    }

    // A stored text as it goes out: converted back from the code page into
    // UTF-8, or, outside a UTF-8 locale, into text that can_show passed.
    std::string shown(std::string_view stored, bool utf8) const {
        // JSON asks for utf8 and is converted in each locale; the other formats pass false and are
        // converted only where the locale is UTF-8.
        if (ctx_.page == code_page::bytes || !(utf8 || ctx_.utf8_locale)) {
            return std::string(stored);
        }
        std::string text;
        from_code_page(ctx_.page, stored, text);
        return text;
    }
    // Outside a UTF-8 locale only the lower half of a code page, ASCII, has
    // characters of the locale's own.
    bool can_show(std::string_view stored) const {
        if (ctx_.page == code_page::bytes || ctx_.utf8_locale) return true;
        return std::all_of(stored.begin(), stored.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }

    // to_stored calls this only when the page is not bytes, so what is not cp437 is cp850.
    std::string code_page_name() const { return ctx_.page == code_page::cp437 ? "cp437" : "cp850"; }

    // An entry number N: decimal digits only. nullopt, reported, otherwise.
    std::optional<int> entry_number(std::string_view operand) const {
        int n = 0;
        auto result = std::from_chars(operand.data(), operand.data() + operand.size(), n);
        const bool digits_only =
            !operand.empty() && operand.find_first_not_of("0123456789") == std::string_view::npos;
        // Told apart from a malformed number: "99999999999" consists of digits and is too large
        // for an int, so it gets a message of its own.
        if (digits_only && result.ec == std::errc::result_out_of_range) {
            fail(quoted(operand) + ": entry number out of range");
            return std::nullopt;
        }
        // from_chars stops at the first character it cannot use, so the end pointer has to be
        // tested too: for "12x" it yields 12 and points at the x. "007" is entry 7. "0" passes
        // here and is refused by confirm_entry, which knows the count.
        if (operand.empty() || operand[0] == '+' || result.ec != std::errc() ||
            result.ptr != operand.data() + operand.size()) {
            fail(quoted(operand) + ": not a decimal entry number");
            return std::nullopt;
        }
        return n;
    }

    int refuse_number(int n, std::int16_t count) const {
        return fail("no entry " + number_text(n) + ": " + ctx_.prof.data_file + " holds " +
                    number_text(count) + (count == 1 ? " entry" : " entries"));
    }

    // The exit status of a combined update on entry n (0 for add), reported.
    int report(update_result result, int n) const {
        // Maps each result to one message. An errno from the update is read here, so callers clear
        // it just before the update and do nothing in between. run_add deals with refused itself,
        // since entry 0 would mean nothing in that message.
        const std::string entry = "entry " + number_text(n);
        switch (result) {
            case update_result::done: return 0;
            case update_result::refused:
            case update_result::changed:
                return fail(entry + " was changed or removed meanwhile; nothing was written");
            case update_result::failed: return file_error_from_errno("cannot write the data file");
            case update_result::torn:
                return file_error(std::string("cannot write the data file, nor put back what ") +
                                  entry + " held; see '" + ctx_.prof.program_name + " check'");
            case update_result::lost:
                return file_error("renamed or removed meanwhile; nothing was written");
        }
        return 1;
    }

private:
    const command_context& ctx_;
    const char* name_;
    entry_file file_;
};

// A command's options and operands. Options may stand anywhere among the
// operands; "--" ends them.
struct parsed {
    // Set when the command is over before it began: --help, or a usage error.
    std::optional<int> done;
    // Views into the strings of argv, which have to outlive this.
    std::vector<std::string_view> operands;
    const char* format = nullptr;
    const char* expect = nullptr;
};

// --help has the value of its letter, so -h and --help reach the same case. The others start above
// the range of a character and cannot be taken for a letter, nor for the 1 that marks an operand.
enum option_id : int { opt_help = 'h', opt_format = 256, opt_expect };

parsed parse_command(const command& cmd, int argc, char** argv, bool takes_format,
                     bool takes_expect) {
    parsed p;
    // Only the options that the command takes are listed, so --expect given to list is an
    // unrecognized option. getopt_long needs the row of nulls as the end of the list.
    std::vector<option> options;
    options.push_back({"help", no_argument, nullptr, opt_help});
    if (takes_format) options.push_back({"format", required_argument, nullptr, opt_format});
    if (takes_expect) options.push_back({"expect", required_argument, nullptr, opt_expect});
    options.push_back({nullptr, 0, nullptr, 0});
    // getopt's messages start with argv[0]: the program's name.
    std::vector<char*> args(argv, argv + argc);
    // Lives only as long as this call, but the scan begins after args[0], so no operand or option
    // argument points into it. The rest of args are argv's own pointers, which getopt may reorder
    // here without touching argv.
    std::string program(cmd.prof().program_name);
    args[0] = program.data();
    args.push_back(nullptr);
    optind = 0;  // a fresh scan: the program's options were parsed before
    // getopt prints nothing itself; tell_option_error words the messages, so that they pass
    // through tell_error.
    opterr = 0;
    for (;;) {
        // "-": operands come back in order as option 1. ":": a missing
        // argument is told apart.
        int c = getopt_long(argc, args.data(), "-:h", options.data(), nullptr);
        if (c == -1) break;
        switch (c) {
            case 1: p.operands.emplace_back(optarg); break;
            case opt_help: {
                // The help ends the parsing at once, and mistakes further on in the line are not
                // looked for. done carries the status that the command returns.
                p.done =
                    write_all(cmd.ctx().out_fd, usage_text(cmd.prof())) ? 0 : cmd.write_error();
                return p;
            }
            case opt_format: p.format = optarg; break;
            case opt_expect: p.expect = optarg; break;
            default:
                // The message is made from getopt's globals optopt and optind, so it has to come
                // before any other scan.
                tell_option_error(cmd.prof(), cmd.ctx().err_fd, c, args.data(), argc,
                                  options.data());
                p.done = usage_error(cmd.prof(), cmd.ctx().err_fd);
                return p;
        }
    }
    // What follows "--" was not returned by the loop. It comes after the operands already taken,
    // in the order typed.
    for (int i = optind; i < argc; ++i) p.operands.emplace_back(args[static_cast<std::size_t>(i)]);
    return p;
}

// The operands a command takes, from fewest to most; -1: no upper bound.
bool operand_count_ok(const command& cmd, const parsed& p, std::size_t fewest, long most,
                      int& status) {
    if (p.operands.size() < fewest) {
        status = cmd.usage("missing operand");
        return false;
    }
    if (most >= 0 && p.operands.size() > static_cast<std::size_t>(most)) {
        // Names the first operand beyond the bound: "delete 3 4" has most 1, so operands[1], the
        // "4", is the extra one.
        status = cmd.usage("extra operand " + quoted(p.operands[static_cast<std::size_t>(most)]));
        return false;
    }
    return true;
}

// The backslash is escaped as well, or an escaped tab could not be told from a backslash and a t
// in the text: a tab becomes \t, those two characters become \\t. An entry so takes one line and
// one column.
void put_tsv(output& out, std::string_view text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '\t': escaped += "\\t"; break;
            case '\n': escaped += "\\n"; break;
            case '\r': escaped += "\\r"; break;
            case '\\': escaped += "\\\\"; break;
            default: escaped += c; break;
        }
    }
    out.put_text(escaped);
}

// Quotes are put only around a text that holds a comma, a quote, CR or LF; a quote inside is
// doubled. The text a,"b" goes out as "a,""b""".
void put_csv(output& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.put_text(text);
        return;
    }
    std::string escaped = "\"";
    for (char c : text) {
        if (c == '"') escaped += '"';
        escaped += c;
    }
    escaped += '"';
    out.put_text(escaped);
}

// Digits for the escapes of JSON, for hex_of and for the findings of check.
constexpr char hex_digits[] = "0123456789abcdef";

// JSON's string: valid UTF-8 as it is (C0 and C1 controls escaped), U+FFFD
// for each byte that is not.
void put_json_string(output& out, std::string_view text) {
    std::string s = "\"";
    std::size_t pos = 0;
    // Each turn takes at least one byte, so the loop ends on malformed input too.
    while (pos < text.size()) {
        auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            if (b == '"' || b == '\\') {
                s += '\\';
                s += static_cast<char>(b);
            } else if (b < 0x20 || b == 0x7f) {
                s += "\\u00";
                s += hex_digits[b >> 4];
                s += hex_digits[b & 15];
            } else {
                s += static_cast<char>(b);
            }
            ++pos;
            continue;
        }
        utf8_sequence seq = decode_utf8(text.substr(pos));
        if (seq.length == 0) {
            s += "\xEF\xBF\xBD";
            // Just one byte is skipped, so a valid character right after a broken one is still
            // found.
            ++pos;
        } else if (seq.character >= 0x80 && seq.character <= 0x9F) {
            // A C1 control raw in the output would reach a terminal it is
            // shown on; escaped, it reads back the same.
            s += "\\u00";
            s += hex_digits[seq.character >> 4];
            s += hex_digits[seq.character & 15];
            pos += seq.length;
        } else {
            s.append(text.substr(pos, seq.length));
            pos += seq.length;
        }
    }
    s += '"';
    // Sent with put and not put_text: the controls are already escaped, and the string has to stay
    // JSON as built here.
    out.put(s);
}

// print_entries passes the stored bytes, not the converted text, so they can be read back from the
// hex field even where the text has U+FFFD in their place.
std::string hex_of(std::string_view bytes) {
    std::string h;
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        h += hex_digits[b >> 4];
        h += hex_digits[b & 15];
    }
    return h;
}

// Prints the entries for which keep is true, numbered as in the file.
template <typename Keep>
int print_entries(command& cmd, list_format format, Keep keep) {
    // Everything is read into memory and the file closed before the first output, so a slow reader
    // of the output does not keep the file open, and a read error is known before anything is
    // printed.
    if (!cmd.open(open_mode::read)) return 1;
    std::optional<std::int16_t> count = cmd.sound_count();
    if (!count) return 1;
    const int width = cmd.width();
    std::vector<char> slots(static_cast<std::size_t>(*count) * static_cast<std::size_t>(width));
    cmd.file().read_slots(1, *count, slots.data());
    if (!cmd.read_sound()) return 1;
    cmd.file().close();

    // A character that cannot be shown would be lost: nothing goes out.
    if (format != list_format::json) {
        // A pass of its own over the entries, since a refusal halfway through the printing would
        // come too late. Only entries that keep selects count, so find is not refused for an entry
        // it would not show. JSON is left out because it goes out as UTF-8 in each locale.
        for (int n = 1; n <= *count; ++n) {
            std::string_view stored =
                entry_text(slots.data() + static_cast<std::ptrdiff_t>(n - 1) * width, width);
            if (keep(stored) && !cmd.can_show(stored)) {
                return cmd.fail("entry " + number_text(n) + ": holds a character that the " +
                                "locale's encoding cannot show; nothing was printed (try " +
                                "LANG=C.UTF-8 or --format=json)");
            }
        }
    }

    output out(cmd.ctx().out_fd);
    // No number has more digits than the count, so the padding below cannot wrap. With 120 entries
    // the width is 3, and entry 7 gets two blanks before it.
    const std::size_t number_width = number_text(*count).size();
    // Tells whether an entry has been printed yet. JSON puts its comma before each object but the
    // first, because the last one that keep selects is not known in advance.
    bool first = true;
    if (format == list_format::tsv) out.put("number\ttext\n");
    if (format == list_format::csv) out.put("number,text\n");
    if (format == list_format::json) out.put("[");
    for (int n = 1; n <= *count; ++n) {
        std::string_view stored =
            entry_text(slots.data() + static_cast<std::ptrdiff_t>(n - 1) * width, width);
        if (!keep(stored)) continue;
        const std::string number = number_text(n);
        const std::string text = cmd.shown(stored, format == list_format::json);
        switch (format) {
            case list_format::text:
                out.put(std::string(number_width - number.size(), ' ') + number + " ");
                out.put_text(text);
                out.put("\n");
                break;
            case list_format::tsv:
                out.put(number + "\t");
                put_tsv(out, text);
                out.put("\n");
                break;
            case list_format::csv:
                out.put(number + ",");
                put_csv(out, text);
                out.put("\n");
                break;
            case list_format::json:
                out.put(std::string(first ? "\n" : ",\n") + "  {\"number\": " + number +
                        ", \"text\": ");
                put_json_string(out, text);
                out.put(", \"hex\": \"" + hex_of(stored) + "\"}");
                break;
        }
        first = false;
    }
    // Without any entry the output is "[]"; otherwise the closing bracket gets a line of its own.
    if (format == list_format::json) out.put(first ? "]\n" : "\n]\n");
    // Writes are buffered, so a full disk or a closed pipe may show only here; without this test
    // the status would be 0 for a listing cut short.
    if (!out.finish()) return cmd.write_error();
    return 0;
}

bool take_format(const command& cmd, const parsed& p, list_format& format, int& status) {
    // The default when --format is not given. For an unknown name the usage error is reported and
    // status set.
    format = list_format::text;
    if (p.format != nullptr && !format_by_name(p.format, format)) {
        status = cmd.usage("unknown format " + quoted(p.format) + " (text, tsv, csv or json)");
        return false;
    }
    return true;
}

int run_list(command& cmd, int argc, char** argv) {
    parsed p = parse_command(cmd, argc, argv, true, false);
    if (p.done) return *p.done;
    int status = 0;
    list_format format;
    // The || stops at the first failure, so one error is reported and status belongs to it. format
    // is set once both have passed.
    if (!operand_count_ok(cmd, p, 0, 0, status) || !take_format(cmd, p, format, status)) {
        return status;
    }
    return print_entries(cmd, format, [](std::string_view) { return true; });
}

int run_find(command& cmd, int argc, char** argv) {
    parsed p = parse_command(cmd, argc, argv, true, false);
    if (p.done) return *p.done;
    int status = 0;
    list_format format;
    if (!operand_count_ok(cmd, p, 1, 1, status) || !take_format(cmd, p, format, status)) {
        return status;
    }
    std::string why;
    // The search text is converted like an entry and compared with the stored bytes, so an "é"
    // typed in UTF-8 finds the single byte that cp437 has for it. It is not checked as a field
    // would be, since it is never stored.
    std::string piece = cmd.to_stored(p.operands[0], why);
    if (!why.empty()) return cmd.fail(quoted(p.operands[0]) + ": " + why);
    return print_entries(cmd, format,
                         [&piece](std::string_view stored) { return text_holds(stored, piece); });
}

// The lines of standard input as add reads them. One text a line: a line
// ends at LF and one CR before it is dropped; a last line without LF counts.
class line_reader {
public:
    explicit line_reader(int fd) : fd_(fd) {}
    // False at the end of input; errno set when a read failed.
    bool next(std::string& line) {
        line.clear();
        for (;;) {
            // The bytes from pos_ on are those not yet handed out. Each turn finds a line in them,
            // gives them up as the last or an overlong line, or reads more behind them.
            std::size_t lf = buffer_.find('\n', pos_);
            if (lf != std::string::npos) {
                line.assign(buffer_, pos_, lf - pos_);
                pos_ = lf + 1;
                break;
            }
            // A line this long fits no field, so the rest of it need not be
            // held: what is here is enough to refuse it.
            if (ended_ || buffer_.size() - pos_ > longest_line) {
                // Possible only once the input has ended: an overlong line has bytes left. Input
                // that ends in LF therefore gives no extra empty line.
                if (pos_ == buffer_.size()) return false;
                line.assign(buffer_, pos_);
                pos_ = buffer_.size();
                // The rest of an overlong line would come out as further lines, so the caller has
                // to stop at this one, as run_add does when the text is refused.
                if (!ended_) {
                    ++number_;
                    return true;
                }
                break;
            }
            if (!fill()) return false;
        }
        ++number_;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A byte order mark is dropped from the first line alone, where number_ has just become 1;
        // anywhere else it belongs to the text.
        if (number_ == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
        return true;
    }
    long number() const { return number_; }
    bool failed() const { return failed_; }

private:
    static constexpr std::size_t longest_line = 65536;
    // Drops the bytes already handed out before it reads on, so the buffer holds little more than
    // one line and one chunk however long the input is. pos_ has to go back to 0 with them.
    bool fill() {
        buffer_.erase(0, pos_);
        pos_ = 0;
        char chunk[65536];
        const long n = read_some(fd_, chunk, sizeof chunk);
        // A failed read ends the input just as its real end does, and only failed_ tells them
        // apart. The caller has to ask failed() once next has returned false, or input cut short
        // would pass for complete.
        if (n < 0) failed_ = true;
        if (n <= 0) {
            ended_ = true;
            return true;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }

    int fd_;
    std::string buffer_;
    std::size_t pos_ = 0;
    bool ended_ = false;
    bool failed_ = false;
    long number_ = 0;
};

int run_add(command& cmd, int argc, char** argv) {
    parsed p = parse_command(cmd, argc, argv, false, false);
    if (p.done) return *p.done;
    int status = 0;
    if (!operand_count_ok(cmd, p, 1, -1, status)) return status;
    // "-" means standard input only as the sole operand; beside other texts it is a usage error,
    // found before any text is converted.
    const bool from_input = p.operands.size() == 1 && p.operands[0] == "-";
    for (std::string_view text : p.operands) {
        if (text == "-" && !from_input) {
            return cmd.usage("'-' stands for standard input, which takes no other text");
        }
    }
    const int most = capacity(cmd.prof());
    const auto width = static_cast<std::size_t>(cmd.width());
    std::vector<char> slots;
    int texts = 0;
    // Lines beyond what any file can hold are not read: they could not fit.
    bool beyond_capacity = false;
    // Adds one slot and fills it. The pointer is worked out after the resize, which may move the
    // vector. texts always equals the number of slots, and a refused text leaves its slot behind,
    // so the caller has to return at once.
    auto take = [&](std::string_view text, const std::string& what) {
        slots.resize(slots.size() + width);
        ++texts;
        return cmd.take_text(text, what, slots.data() + slots.size() - width);
    };
    if (from_input) {
        line_reader lines(cmd.ctx().in_fd);
        std::string line;
        while (lines.next(line)) {
            // Tested with a line in hand: the loop stops at line most + 1, before that line is
            // converted.
            if (texts == most) {
                beyond_capacity = true;
                break;
            }
            if (!take(line, "line " + number_text(lines.number()))) return 1;
        }
        // next returns false both at the end and on an error; lines read before an error must not
        // be added as if they were the whole input.
        if (lines.failed()) return cmd.fail(std::string("standard input: ") + std::strerror(errno));
    } else {
        for (std::string_view text : p.operands) {
            if (!take(text, quoted(text))) return 1;
        }
    }
    // Opened after the input has been read and checked, so a slow standard input does not keep the
    // file open, and one bad text means that nothing is written.
    if (!cmd.open(open_mode::update)) return 1;
    std::optional<std::int16_t> count = cmd.sound_count();
    if (!count) return 1;
    auto full = [&](std::int16_t now) {
        const std::string holds = cmd.prof().data_file + std::string(" holds ") + number_text(now) +
                                  " of at most " + number_text(most) + " entries";
        // Each line is one text: the first that does not fit is named.
        if (from_input)
            return cmd.fail("line " + number_text(most - now + 1) + ": does not fit: " + holds);
        return cmd.fail(number_text(texts) + (texts == 1 ? " text does" : " texts do") +
                        " not fit: " + holds);
    };
    // beyond_capacity is needed for an empty file: texts then equals most, and the second test
    // alone would let the input through without its last lines.
    if (beyond_capacity || texts > most - *count) return full(*count);
    errno = 0;
    update_result result = cmd.file().append_all(slots.data(), texts);
    // Another program added entries meanwhile.
    if (result == update_result::refused) return full(cmd.file().read_count());
    return cmd.report(result, 0);
}

// The slot that entry n holds now, checked against --expect when given.
bool confirm_entry(command& cmd, int n, const char* expect, char* confirmed, int& status) {
    // Shared by edit and delete, with the file open for update. True only when confirmed holds the
    // slot; otherwise the error is reported and status is what the command returns.
    std::optional<std::int16_t> count = cmd.sound_count();
    if (!count) {
        status = 1;
        return false;
    }
    if (n < 1 || n > *count) {
        status = cmd.refuse_number(n, *count);
        return false;
    }
    // The whole slot is kept, with or without --expect, because the callers pass it on to replace
    // or remove as the content the change was confirmed for. confirmed needs room for width()
    // bytes.
    cmd.file().read_slots(n, 1, confirmed);
    if (!cmd.read_sound()) {
        status = 1;
        return false;
    }
    if (expect == nullptr) return true;
    std::string why;
    // Converted as an entry would be, so that stored bytes are compared with stored bytes.
    std::string expected = cmd.to_stored(expect, why);
    if (!why.empty()) {
        status = cmd.fail("--expect " + quoted(expect) + ": " + why);
        return false;
    }
    // The whole text has to be equal; holding it as a part, as find accepts, is not enough.
    if (entry_text(confirmed, cmd.width()) != expected) {
        status = cmd.fail("entry " + number_text(n) + " does not hold " + quoted(expect));
        return false;
    }
    return true;
}

int run_edit(command& cmd, int argc, char** argv) {
    parsed p = parse_command(cmd, argc, argv, false, true);
    if (p.done) return *p.done;
    int status = 0;
    if (!operand_count_ok(cmd, p, 2, 2, status)) return status;
    std::optional<int> n = cmd.entry_number(p.operands[0]);
    if (!n) return 1;
    // The number and the new text are checked before the file is opened, so a typing error is
    // reported without touching the file. max_slot_width gives room for each profile's slot.
    char slot[max_slot_width];
    if (!cmd.take_text(p.operands[1], quoted(p.operands[1]), slot)) return 1;
    if (!cmd.open(open_mode::update)) return 1;
    char confirmed[max_slot_width];
    if (!confirm_entry(cmd, *n, p.expect, confirmed, status)) return status;
    errno = 0;
    // replace gets the old slot with the new one, so an entry changed since confirm_entry can be
    // told by its result, changed or refused.
    return cmd.report(cmd.file().replace(*n, confirmed, slot), *n);
}

int run_delete(command& cmd, int argc, char** argv) {
    parsed p = parse_command(cmd, argc, argv, false, true);
    if (p.done) return *p.done;
    int status = 0;
    if (!operand_count_ok(cmd, p, 1, 1, status)) return status;
    std::optional<int> n = cmd.entry_number(p.operands[0]);
    if (!n) return 1;
    if (!cmd.open(open_mode::update)) return 1;
    char confirmed[max_slot_width];
    if (!confirm_entry(cmd, *n, p.expect, confirmed, status)) return status;
    // Cleared after confirm_entry, whose calls may have set errno; report reads it if the removal
    // fails.
    errno = 0;
    return cmd.report(cmd.file().remove(*n, confirmed), *n);
}

int run_check(command& cmd, int argc, char** argv) {
    parsed p = parse_command(cmd, argc, argv, false, false);
    if (p.done) return *p.done;
    int status = 0;
    if (!operand_count_ok(cmd, p, 0, 0, status)) return status;
    if (!cmd.open(open_mode::read)) return 1;
    const profile& prof = cmd.prof();
    const int width = cmd.width();
    const int most = capacity(prof);
    // Every byte a full file can have, and one more to tell a longer file.
    std::vector<char> bytes(static_cast<std::size_t>(slot_offset(most + 1, width)) + 1);
    // The raw bytes are read instead of using sound_count, which would stop at a bad count and
    // report nothing of the rest.
    long size = cmd.file().read_bytes(bytes.data(), bytes.size());
    if (size < 0) return cmd.file_error_from_errno("cannot read the data file");
    cmd.file().close();

    output out(cmd.ctx().out_fd);
    bool sound = true;
    // Reports a fault and goes on, so one run lists every fault it finds. They go to standard
    // output as the command's result, and one is enough for status 1.
    auto finding = [&](const std::string& what) {
        out.put(std::string(prof.data_file) + ": " + what + "\n");
        sound = false;
    };
    if (size < 2) {
        finding("the file is " + number_text(size) + (size == 1 ? " byte" : " bytes") +
                " long, too short for its count");
    }
    // The low byte comes first, whatever the machine's own order: 2C 01 is 300. The high bit of
    // the second byte makes the count negative. In a file shorter than two bytes the missing ones
    // read as 0, since the vector starts zeroed.
    const auto count = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[0]) |
                                                 (static_cast<unsigned char>(bytes[1]) << 8));
    int slots_to_check = count;
    if (count < 0 || count > most) {
        finding("the count " + number_text(count) + " is outside 0 to " + number_text(most));
        // A count outside the range does not say how many slots are in use, so none is examined.
        slots_to_check = 0;
    } else if (size >= 2 && slot_offset(count + 1, width) > size) {
        finding("the file is " + number_text(size) + " bytes long, shorter than the " +
                number_text(static_cast<long>(slot_offset(count + 1, width))) +
                " bytes its count of " + number_text(count) + " needs");
        // Only the slots wholly in the file are examined; a cut one would be judged by bytes that
        // are not there. With slots of 30 bytes and a file of 100, (100 - 2) / 30 gives 3.
        slots_to_check = static_cast<int>((size - 2) / width);
    }
    for (int n = 1; n <= slots_to_check; ++n) {
        const char* slot = bytes.data() + slot_offset(n, width);
        std::string_view text = entry_text(slot, width);
        const std::string entry = "entry " + number_text(n) + ": ";
        // A text as long as the slot means that no NUL was found in it. The last byte, where the
        // NUL should have been, is already covered by this finding and left out of the byte
        // checks.
        if (text.size() == static_cast<std::size_t>(width)) {
            finding(entry + "no NUL in its " + number_text(width) + " bytes");
            text = text.substr(0, static_cast<std::size_t>(width - 1));
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            auto b = static_cast<unsigned char>(text[i]);
            if (field_can_store(b)) continue;
            // Bytes are numbered from 1, like the entries, and shown in two hex digits: a carriage
            // return in third place reads "byte 3 is 0x0d".
            finding(entry + "byte " + number_text(static_cast<long>(i + 1)) + " is 0x" +
                    hex_digits[b >> 4] + hex_digits[b & 15] + ", which no field can store");
        }
    }
    if (!out.finish()) return cmd.write_error();
    return sound ? 0 : 1;
}

int run_create(command& cmd, int argc, char** argv) {
    parsed p = parse_command(cmd, argc, argv, false, false);
    if (p.done) return *p.done;
    int status = 0;
    if (!operand_count_ok(cmd, p, 0, 0, status)) return status;
    // A file that is there is kept as it is; a damaged one is said to be.
    if (cmd.file().open_for_reading()) {
        char count[2];
        long size = cmd.file().read_bytes(count, sizeof count);
        if (size < 0) return cmd.file_error_from_errno("cannot read the data file");
        // A file too short for its count gets its own message, before sound_count looks at the
        // value.
        if (size < 2) {
            return cmd.file_error("the data file is damaged: it is " + number_text(size) +
                                  (size == 1 ? " byte" : " bytes") +
                                  " long, too short for its count (see '" +
                                  cmd.prof().program_name + " check')");
        }
        return cmd.sound_count() ? 0 : 1;
    }
    // The failed opening above left its errno behind. Whatever made it fail, create_empty is
    // tried, and the reason told is that of the creation.
    errno = 0;
    if (!cmd.file().create_empty()) return cmd.file_error_from_errno("cannot create the file");
    return 0;
}

// The name is kept by the command as a pointer, so it has to be a literal or live as long.
struct command_entry {
    const char* name;
    int (*run)(command&, int, char**);
};

constexpr command_entry all_commands[] = {
    {"list", run_list}, {"add", run_add},     {"edit", run_edit},     {"delete", run_delete},
    {"find", run_find}, {"check", run_check}, {"create", run_create},
};

}  // namespace

// The list of commands in this text is written by hand and does not come from all_commands, so a
// new command or option has to be added in both places, with its description in the same column.
std::string usage_text(const profile& prof) {
    const std::string p = prof.program_name;
    const std::string pad(p.size(), ' ');
    return "Usage: " + p + " [OPTION]...\n" +                        //
           "       " + p + " [OPTION]... COMMAND [ARGUMENT]...\n" +  //
           "Keeps texts of up to " + std::to_string(field_length(prof)) + " characters in " +
           prof.data_file +
           ".\nWithout a command, starts the dialogue.\n"
           "\n"
           "Options:\n"
           "  -f, --file=FILE      use FILE instead of " +
           prof.data_file +
           " in the current directory\n"
           "      --encoding=NAME  the file's texts are in code page cp437 or cp850;\n"
           "                       bytes (the default) stores them as typed\n"
           "  -h, --help           show this help and exit\n"
           "      --version        show the version and exit\n"
           "\n"
           "Commands:\n"
           "  list [--format=FORMAT]       every entry with its number; FORMAT is\n"
           "                               text (the default), tsv, csv or json\n"
           "  add TEXT...                  append each TEXT, in order\n"
           "  add -                        append each line of standard input\n"
           "  edit N TEXT [--expect OLD]   replace entry N, only if it holds OLD\n"
           "  delete N [--expect TEXT]     remove entry N (the last entry takes its\n"
           "                               place), only if it holds TEXT\n"
           "  find TEXT [--format=FORMAT]  the entries whose text holds TEXT\n"
           "  check                        report what is wrong with the file\n"
           "  create                       create an empty file if there is none\n"
           "\n"
           "A command's options may stand anywhere among its operands; -- ends them,\n"
           "so that a TEXT may start with '-'. Nothing is written unless all input\n"
           "can be stored.\n"
           "\n"
           "Exit status: 0 done, 1 refused or failed, 2 a usage error; the dialogue\n"
           "ends with 255 when it leaves without a data file.\n";
}

// Messages quote what was typed and what files are called, so at a terminal the line is first
// turned into its shown form; elsewhere the bytes go out as they are. The newline is added before
// writing, so the message goes out in one call, whose failure has nowhere left to be reported.
void tell_error(int err_fd, std::string_view line) {
    std::string shown;
    if (is_terminal(err_fd)) {
        shown = shown_typed_text(screen_text(use_environment_locale()), line);
    } else {
        shown = line;
    }
    shown += '\n';
    write_all(err_fd, shown);
}

void tell_option_error(const profile& prof, int err_fd, int c, char* const* args, int argc,
                       const ::option* long_options) {
    const std::string program = std::string(prof.program_name) + ": ";
    // The option that optopt names, or null. getopt sets optopt to the option's value or letter,
    // and to 0 for a long option it does not know or finds ambiguous.
    const ::option* named = nullptr;
    for (const ::option* o = long_options; o->name != nullptr; ++o) {
        if (optopt != 0 && o->val == optopt) named = o;
    }
    // optind is past a long option, but may still be on a cluster of short
    // ones; an argument that is missing was looked for beyond the last.
    const std::string_view arg = optind >= 1 && optind <= argc ? args[optind - 1] : "";
    const std::string letter(1, static_cast<char>(optopt));
    // getopt returns ':' for a missing argument because the option string asks for it. The message
    // names the option as it was typed, in its long form or by its letter.
    if (c == ':') {
        tell_error(err_fd, named != nullptr && arg.starts_with("--")
                               ? program + "option '--" + named->name + "' requires an argument"
                               : program + "option requires an argument -- '" + letter + "'");
        return;
    }
    if (optopt == 0) {
        // The name without its dashes and without an argument: for "--fo=x" the '=' is at 4, so 4
        // - 2 = 2 characters are taken, "fo".
        const std::string_view typed =
            arg.substr(2, arg.find('=') == std::string_view::npos ? std::string_view::npos
                                                                  : arg.find('=') - 2);
        std::string possible;
        int matches = 0;
        for (const ::option* o = long_options; o->name != nullptr; ++o) {
            // getopt accepts a long option shortened to a unique beginning, so more than one name
            // that starts with typed means an ambiguous one, and each is listed. With fewer, the
            // option is unknown.
            if (!std::string_view(o->name).starts_with(typed)) continue;
            possible += std::string(" '--") + o->name + "'";
            ++matches;
        }
        tell_error(err_fd, matches > 1
                               ? program + "option '--" + std::string(typed) +
                                     "' is ambiguous; possibilities:" + possible
                               : program + "unrecognized option '" + std::string(arg) + "'");
        return;
    }
    // Such an option's letter, if it has one, is valid: only its long form
    // can have been given an argument.
    if (named != nullptr && named->has_arg == no_argument) {
        // Reached by "--help=x": optopt is then 'h', which names an option that takes no argument.
        tell_error(err_fd, program + "option '--" + named->name + "' doesn't allow an argument");
        return;
    }
    tell_error(err_fd, program + "invalid option -- '" + letter + "'");
}

int usage_error(const profile& prof, int err_fd) {
    // Written without tell_error, since nothing typed is part of the line. It follows the message
    // that says what was wrong, which the caller has to write first.
    write_all(err_fd,
              std::string("Try '") + prof.program_name + " --help' for more information.\n");
    return usage_status;
}

int run_command(const command_context& ctx, int argc, char** argv) {
    // argv[0] is the command's name, not the program's, and has to match in full. The command
    // object is made only after a match, so an unknown name is reported without one.
    const std::string_view name(argv[0]);
    for (const command_entry& entry : all_commands) {
        if (name != entry.name) continue;
        command cmd(ctx, entry.name);
        return entry.run(cmd, argc, argv);
    }
    tell_error(ctx.err_fd,
               std::string(ctx.prof.program_name) + ": unknown command " + quoted(name));
    return usage_error(ctx.prof, ctx.err_fd);
}

}  // namespace league
