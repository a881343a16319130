// SPDX-License-Identifier: MIT
// The commands that only read the file: list, find and check.
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_runs.h"
#include "commands/output_formats.h"
#include "data/field_rules.h"
#include "data/slot_layout.h"

namespace league {

namespace {

// nullptr, reported as a usage error in status, for a format unknown.
const output_format* take_format(const command& cmd, const command_args& args, int& status) {
    if (args.format == nullptr) return &default_format();
    const output_format* format = format_by_name(args.format);
    if (format == nullptr) {
        status = cmd.usage("unknown format " + quoted(args.format) + " (" + format_names() + ")");
    }
    return format;
}

// Prints the entries for which keep is true, numbered as in the file.
template <typename Keep>
int print_entries(command& cmd, const output_format& format, Keep keep) {
    if (!cmd.open(open_mode::read)) return 1;
    const int width = cmd.width();
    // The count and the slots under the shared lock: one state of the file.
    std::vector<char> slots(static_cast<std::size_t>(capacity(cmd.prof())) *
                            static_cast<std::size_t>(width));
    std::int16_t count = 0;
    const read_result read = cmd.file().read_entries(count, slots);
    if (read != read_result::done) return cmd.cannot_read(read, count);
    cmd.file().close();
    auto stored_text = [&](int n) {
        return entry_text(slots.data() + static_cast<std::ptrdiff_t>(n - 1) * width, width);
    };

    // A character that cannot be shown would be lost: nothing goes out.
    if (!format.escapes_all) {
        for (int n = 1; n <= count; ++n) {
            std::string_view stored = stored_text(n);
            if (keep(stored) && !cmd.can_show(stored)) {
                return cmd.fail("entry " + number_text(n) + ": holds a character that the " +
                                "locale's encoding cannot show; nothing was printed (try " +
                                "LANG=C.UTF-8 or --format=json)");
            }
        }
    }

    output out(cmd.ctx().out_fd);
    const std::size_t number_width = number_text(count).size();
    bool first = true;
    out.put(format.header);
    for (int n = 1; n <= count; ++n) {
        std::string_view stored = stored_text(n);
        if (!keep(stored)) continue;
        const std::string text = cmd.shown(stored, format.escapes_all);
        format.row(out, {n, number_width, text, stored, first});
        first = false;
    }
    format.end(out, first);
    if (!out.finish()) return cmd.write_error();
    return 0;
}

constexpr char hex_digits[] = "0123456789abcdef";

}  // namespace

int run_list(command& cmd, const command_args& args) {
    int status = 0;
    const output_format* format = take_format(cmd, args, status);
    if (format == nullptr) return status;
    return print_entries(cmd, *format, [](std::string_view) { return true; });
}

int run_find(command& cmd, const command_args& args) {
    int status = 0;
    const output_format* format = take_format(cmd, args, status);
    if (format == nullptr) return status;
    std::string why;
    std::string piece = cmd.to_stored(args.operands[0], why);
    if (!why.empty()) return cmd.fail(quoted(args.operands[0]) + ": " + why);
    return print_entries(cmd, *format,
                         [&piece](std::string_view stored) { return text_holds(stored, piece); });
}

int run_check(command& cmd, const command_args&) {
    if (!cmd.open(open_mode::read)) return 1;
    const profile& prof = cmd.prof();
    const int width = cmd.width();
    const int most = capacity(prof);
    // Every byte a full file can have, and one more to tell a longer file.
    std::vector<char> bytes(static_cast<std::size_t>(slot_offset(most + 1, width)) + 1);
    long size = 0;
    const read_result read = cmd.file().read_all_bytes(bytes.data(), bytes.size(), size);
    if (read != read_result::done) return cmd.cannot_read(read, 0);
    cmd.file().close();

    output out(cmd.ctx().out_fd);
    bool sound = true;
    auto finding = [&](const std::string& what) {
        // The name as typed: at a terminal it must not drive it.
        out.put_text(prof.data_file);
        out.put(": " + what + "\n");
        sound = false;
    };
    const std::string repair = std::string("; run '") + prof.program_name + " repair' to ";
    const std::string count_slots = repair + "count the slots the file holds";
    if (size < 2) {
        finding("the file is " + number_text(size) + (size == 1 ? " byte" : " bytes") +
                " long, too short for its count" + repair + "complete it");
    }
    const auto count = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[0]) |
                                                 (static_cast<unsigned char>(bytes[1]) << 8));
    int slots_to_check = count;
    if (count < 0 || count > most) {
        finding("the count " + number_text(count) + " is outside 0 to " + number_text(most) +
                count_slots);
        slots_to_check = 0;
    } else if (size >= 2 && slot_offset(count + 1, width) > size) {
        finding("the file is " + number_text(size) + " bytes long, shorter than the " +
                number_text(static_cast<long>(slot_offset(count + 1, width))) +
                " bytes its count of " + number_text(count) + " needs" + count_slots);
        slots_to_check = static_cast<int>((size - 2) / width);
    }
    for (int n = 1; n <= slots_to_check; ++n) {
        const char* slot = bytes.data() + slot_offset(n, width);
        std::string_view text = entry_text(slot, width);
        const std::string entry = "entry " + number_text(n) + ": ";
        if (text.size() == static_cast<std::size_t>(width)) {
            finding(entry + "no NUL in its " + number_text(width) + " bytes");
            text = text.substr(0, static_cast<std::size_t>(width - 1));
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            auto b = static_cast<unsigned char>(text[i]);
            if (field_can_store(b)) continue;
            finding(entry + "byte " + number_text(static_cast<long>(i + 1)) + " is 0x" +
                    hex_digits[b >> 4] + hex_digits[b & 15] + ", which no field can store");
        }
    }
    if (!out.finish()) return cmd.write_error();
    return sound ? 0 : 1;
}

}  // namespace league
