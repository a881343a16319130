// SPDX-License-Identifier: MIT
// check: what is wrong with a file, told without changing it.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "commands/command_runs.h"
#include "commands/output.h"
#include "data/field_rules.h"
#include "data/slot_layout.h"
#include "data/text_encoding.h"
#include "data/utf8.h"
#include "terminal/as_typed.h"

namespace league {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// What check tells, each line after the file's name, and whether it found
// a fault of the file.
class findings {
public:
    findings(const profile& prof, output& out) : prof_(prof), out_(out) {}
    void fault(const std::string& what) {
        said(what);
        sound_ = false;
    }
    // No fault of the file.
    void said(const std::string& what) {
        // The name as typed: at a terminal it must not drive it.
        out_.put_text(prof_.data_file);
        out_.put(": " + what + "\n");
    }
    bool sound() const { return sound_; }

private:
    const profile& prof_;
    output& out_;
    bool sound_ = true;
};

// The count, and how many slots of the file's bytes are to be looked at.
int check_count(const profile& prof, const mend_plan& plan, long size, findings& f) {
    if (plan.needed) {
        f.fault(count_fault(prof, plan) +
                (plan.foreign() ? ": this may not be a data file; " + forced_repair_hint(prof)
                                : "; to count the slots the file holds: " +
                                      command_as_typed(prof, {"repair"})));
    }
    if (plan.out_of_range) return 0;
    if (plan.needed) return static_cast<int>(std::max(size - 2, 0L) / prof.slot_width);
    return plan.old_count;
}

void check_slots(const char* bytes, int slots, int width, findings& f) {
    for (int n = 1; n <= slots; ++n) {
        const char* slot = bytes + slot_offset(n, width);
        std::string_view text = entry_text(slot, width);
        const std::string entry = "entry " + number_text(n) + ": ";
        if (text.size() == static_cast<std::size_t>(width)) {
            f.fault(entry + "no NUL in its " + number_text(width) + " bytes");
            text = text.substr(0, static_cast<std::size_t>(width - 1));
        }
        for (std::size_t i = 0; i < text.size(); ++i) {
            auto b = static_cast<unsigned char>(text[i]);
            if (field_can_store(b)) continue;
            f.fault(entry + "byte " + number_text(static_cast<long>(i + 1)) + " is 0x" +
                    hex_digits[b >> 4] + hex_digits[b & 15] + ", which no field can store");
        }
    }
}

// Texts that are no UTF-8 but letters in an old code page most likely are
// in it: said, as no fault of the file.
void tell_code_page(const profile& prof, const char* bytes, int slots, findings& f) {
    const int width = prof.slot_width;
    constexpr input_encoding pages[] = {input_encoding::cp437, input_encoding::cp850,
                                        input_encoding::cp1252};
    bool any = false;
    bool letters[3] = {true, true, true};
    for (int n = 1; n <= slots; ++n) {
        const std::string_view text = entry_text(bytes + slot_offset(n, width), width);
        if (is_utf8(text)) continue;
        any = true;
        for (int p = 0; p < 3; ++p) letters[p] = letters[p] && reads_as_letters(pages[p], text);
    }
    const auto* page = std::find(std::begin(letters), std::end(letters), true);
    if (!any || page == std::end(letters)) return;
    if (page - letters < 2) {
        const char* number = page == letters ? "437" : "850";
        f.said(std::string("the texts are not UTF-8 but read as letters in code page ") + number +
               "; try --encoding=cp" + number);
    } else {
        // No code page of the file reads Windows-1252: its texts go into a
        // new file as UTF-8.
        f.said(
            "the texts are not UTF-8 but read as letters in Windows-1252; to store them as "
            "letters, copy them into a new file: " +
            command_as_typed(prof, {"list"}) + " --format=tsv | " + prof.program_name +
            " -f NEW add --format=tsv --input-encoding=cp1252 -");
    }
}

// Said, with the status as it is: no fault of the file.
void tell_journal(const command& cmd, change_journal::found found, bool matches,
                  const journal_contents& journal, output& out) {
    const std::string journal_file = journal_name(cmd.prof().data_file);
    if (found == change_journal::found::unusable) {
        out.put_text(journal_file);
        out.put(": cannot be read: ");
        out.put_text(cmd.file().journal_problem());
        out.put("; changes cannot be taken back\n");
    } else if (!matches) {
        out.put_text(journal_file);
        out.put(": its newest change, " +
                number_text(static_cast<long>(journal.records.back().number)) +
                ", does not match the file: another program changed it since, and the next "
                "change marks that in the journal\n");
    }
}

}  // namespace

int run_check(command& cmd, const command_args&) {
    if (!cmd.open(open_mode::read)) return 1;
    const profile& prof = cmd.prof();
    // Every byte a full file can have, and one more to tell a longer file.
    std::vector<char> bytes(static_cast<std::size_t>(slot_offset(capacity(prof) + 1, cmd.width())) +
                            1);
    long size = 0;
    const read_result read = cmd.file().read_all_bytes(bytes.data(), bytes.size(), size);
    if (read != read_result::done) return cmd.cannot_read(read, 0);
    journal_contents journal;
    bool journal_matches = true;
    const bool keeps_journal = cmd.ctx().journal != nullptr && cmd.ctx().journal->enabled;
    const change_journal::found found = keeps_journal
                                            ? cmd.file().read_journal(journal, journal_matches)
                                            : change_journal::found::none;
    cmd.file().close();

    output out(cmd.ctx().out_fd);
    findings f(prof, out);
    // What a short file lacks of its count reads as NUL: a file of 0 or 1
    // bytes that way holds the count 0 and is empty, like 00 00.
    const mend_plan plan = plan_mend(
        prof, std::string_view(bytes.data(), static_cast<std::size_t>(std::max(size, 0L))), size);
    const int slots = check_count(prof, plan, size, f);
    check_slots(bytes.data(), slots, cmd.width(), f);
    if (cmd.ctx().page == code_page::bytes) tell_code_page(prof, bytes.data(), slots, f);
    tell_journal(cmd, found, journal_matches, journal, out);
    if (!out.finish()) return cmd.write_error();
    return f.sound() ? 0 : 1;
}

}  // namespace league
