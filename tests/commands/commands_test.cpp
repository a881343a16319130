// SPDX-License-Identifier: MIT
// The commands in process, where their calls on the file system can be
// counted and failed, and their error lines kept.
#include "commands/commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string>
#include <vector>

#include "data/slot_layout.h"
#include "tests/support/kept_errors.h"
#include "tests/support/league_names.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_file_systems.h"
#include "tests/support/test_profiles.h"
#include "tests/support/update_cases.h"

namespace league {
namespace {

using namespace test;

// A file holding bytes, opened for reading: a command's standard input.
class input_file {
public:
    // The bytes go into a file in the object's own scratch directory, which is then opened afresh,
    // so a command reads from offset 0. If the open fails, fd_ is -1 and the destructor leaves it
    // alone.
    explicit input_file(const std::string& bytes) {
        write_file(dir_.file("input"), bytes);
        fd_ = ::open(dir_.file("input").c_str(), O_RDONLY | O_CLOEXEC);
    }
    // The descriptor is closed before the scratch directory goes, as members are destroyed after
    // the destructor's body.
    ~input_file() {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would hold the same descriptor, and it would be closed twice.
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;
    int fd() const { return fd_; }

private:
    scratch_dir dir_;
    int fd_ = -1;
};

// A command's standard output, read back.
class output_file {
public:
    // fd_ is opened at a path taken from dir_, so dir_ has to stay declared before fd_: members
    // are initialized in the order of their declarations, whatever the order written here.
    output_file() : fd_(::open(dir_.file("out").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    ~output_file() {
        if (fd_ >= 0) ::close(fd_);
    }
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;
    int fd() const { return fd_; }
    // Read by name and not through fd_, whose offset stands behind whatever the command wrote.
    std::string text() const { return read_file(dir_.file("out")); }

private:
    scratch_dir dir_;
    int fd_;
};

// args starts with the command's own name, with no program name before it, and is taken by value
// because argv needs writable strings. The pointers lead into args, so it must not change once
// they are taken and must live until run_command returns. The closing null is not counted: {"add",
// "-"} gives a count of 2 and three pointers.
int run(const command_context& ctx, std::vector<std::string> args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    std::transform(args.begin(), args.end(), std::back_inserter(argv),
                   [](std::string& a) { return a.data(); });
    argv.push_back(nullptr);
    return run_command(ctx, static_cast<int>(args.size()), argv.data());
}

// The slots side by side, without the count, which data_file puts in front. In a whole file the
// first slot therefore starts at offset 2 and the next one slot_width further on.
std::string slots_of(const profile& prof, const std::vector<std::string>& texts) {
    std::string bytes;
    for (const std::string& text : texts) bytes += slot(text, prof.slot_width);
    return bytes;
}

TEST(batch_add, writes_all_slots_then_the_count_with_one_sync_each) {
    const profile& prof = wide_profile;
    memory_file_system memory;
    memory.put(prof.data_file, data_file(0, ""));
    recording_file_system files(memory);
    // As many names as the file has room for, so the batch starts from an empty file and ends at
    // the highest count.
    const std::vector<std::string> texts = league_names(capacity(prof));
    input_file in(lines_of(texts));
    test::kept_errors errors;
    command_context ctx{prof, files, errors, code_page::bytes, true, in.fd(), STDOUT_FILENO};

    EXPECT_EQ(run(ctx, {"add", "-"}), 0);
    EXPECT_TRUE(errors.lines.empty());

    const std::string all_slots = slots_of(prof, texts);
    EXPECT_EQ(memory.bytes(prof.data_file), data_file(capacity(prof), all_slots));
    using kind = recording_file_system::kind;
    // An ASSERT, because the lines below index the log up to 5. The order is what counts: the
    // slots are written and synced while the count still says 0, and the count follows with a sync
    // of its own. Were the first sync left out, the new count could reach the disk before the
    // slots it covers.
    ASSERT_EQ(files.log.size(), 6u);
    EXPECT_EQ(files.log[0].what, kind::lock);
    EXPECT_EQ(files.log[1].what, kind::write);
    // Offset 2 is the first slot, right behind the two bytes of the count. Comparing with
    // all_slots shows that the whole batch goes out in one write, not one for each entry.
    EXPECT_EQ(files.log[1].offset, 2);
    EXPECT_EQ(files.log[1].bytes, all_slots);
    EXPECT_EQ(files.log[2].what, kind::sync);
    EXPECT_EQ(files.log[3].what, kind::write);
    // The place of the count. Its value is not looked at here, as the comparison of the whole file
    // above covers it.
    EXPECT_EQ(files.log[3].offset, 0);
    EXPECT_EQ(files.log[4].what, kind::sync);
    EXPECT_EQ(files.log[5].what, kind::unlock);
}

// Each write or sync of a batch fails in turn: the command reports it, and
// the count never covers a slot that was not on the disk first.
TEST(batch_add, a_failed_write_or_sync_is_reported_and_the_count_waits_for_the_slots) {
    const profile& prof = narrow_profile;
    const std::string before = data_file(1, slot("A", prof.slot_width));
    // By the order of calls in the test above, 1 is the lock, 2 the write of the slots, 3 the sync
    // after it, 4 the write of the count and 5 the last sync. The unlock is left out.
    for (int fail_at = 1; fail_at <= 5; ++fail_at) {
        SCOPED_TRACE(fail_at);
        memory_file_system memory;
        memory.put(prof.data_file, before);
        recording_file_system files(memory);
        files.fail_at = fail_at;
        test::kept_errors errors;
        // No standard input (-1): the texts B and C come as arguments.
        command_context ctx{prof, files, errors, code_page::bytes, true, -1, STDOUT_FILENO};
        EXPECT_EQ(run(ctx, {"add", "B", "C"}), 1);
        ASSERT_EQ(errors.lines.size(), 1u);
        // With 0 as its start, rfind can match at the front only, so this asks whether the line
        // begins with the file's name.
        EXPECT_EQ(errors.lines[0].rfind("NARROW.DAT: ", 0), 0u) << errors.lines[0];
        const std::string after = memory.bytes(prof.data_file);
        // Only the count's own write or the sync after it may have failed
        // once the count changed.
        if (fail_at <= 4) {
            // When the first sync fails, at 3, B and C may already stand behind A, but the first
            // two bytes still give a count of 1. At 5 the count has been written before the
            // failure, so it is not compared.
            EXPECT_EQ(after.substr(0, 2), before.substr(0, 2));
        }
        // The entry that was there is never touched.
        EXPECT_EQ(after.substr(2, static_cast<std::size_t>(prof.slot_width)),
                  before.substr(2, static_cast<std::size_t>(prof.slot_width)));
    }
}

// Each read a command makes under the lock fails in turn: nothing is
// written, and the command fails naming the file.
TEST(command_updates, a_failed_read_under_the_lock_writes_nothing) {
    const profile& prof = narrow_profile;
    const std::string before = data_file(3, slots_of(prof, {"AAA", "BBB", "CCC"}));
    // Each line has at least two words, which the trace below relies on when it reads args[1].
    const std::vector<std::vector<std::string>> lines = {
        {"add", "NEW"}, {"add", "-"}, {"edit", "2", "NEW"}, {"delete", "1"}};
    for (const auto& args : lines) {
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(args[0] + " " + args[1] + " failing locked read " + std::to_string(n));
            memory_file_system memory;
            memory.put(prof.data_file, before);
            recording_file_system files(memory);
            files.fail_locked_read_at = n;
            // Only {"add", "-"} takes its text from here; the other lines carry theirs as
            // arguments or need none.
            input_file in("NEW\n");
            test::kept_errors errors;
            command_context ctx{prof, files,   errors,       code_page::bytes,
                                true, in.fd(), STDOUT_FILENO};
            const int status = run(ctx, args);
            // Every update reads the count under the lock; one that made
            // fewer reads than n went through untouched.
            ASSERT_TRUE(n > 1 || files.locked_reads >= 1);
            // The fault never came up, so the command was free to change the file and the checks
            // below do not apply.
            if (files.locked_reads < n) continue;
            EXPECT_EQ(memory.bytes(prof.data_file), before);
            // Stricter than the comparison of bytes, which a write of the same bytes would pass.
            EXPECT_TRUE(files.writes().empty());
            EXPECT_EQ(status, 1);
            ASSERT_EQ(errors.lines.size(), 1u);
            EXPECT_EQ(errors.lines[0].rfind("NARROW.DAT: ", 0), 0u) << errors.lines[0];
        }
    }
}

// Each write, sync or lock, each read and each look-up of the file under the
// lock fails in turn: the command ends with 1 and one line that says whether
// the change was made, as the file then shows it, and why.
TEST(command_updates, every_failure_under_the_lock_is_told_with_its_reason) {
    const profile& prof = narrow_profile;
    const int w = prof.slot_width;
    const std::string before = data_file(3, slots_of(prof, {"AAA", "BBB", "CCC"}));
    struct update {
        std::vector<std::string> args;
        std::string after;
    };
    // Each command with the file it should leave. delete 1 moves the last entry into the gap: AAA,
    // BBB, CCC becomes CCC, BBB with a count of 2. Both forms of add lead to the same file.
    const update updates[] = {
        {{"add", "NEW"}, data_file(4, slots_of(prof, {"AAA", "BBB", "CCC", "NEW"}))},
        {{"add", "-"}, data_file(4, slots_of(prof, {"AAA", "BBB", "CCC", "NEW"}))},
        {{"edit", "2", "NEW"}, data_file(3, slots_of(prof, {"AAA", "NEW", "CCC"}))},
        {{"delete", "1"}, data_file(2, slots_of(prof, {"CCC", "BBB"}))},
    };
    // What is made to fail: a write, sync or lock; a read; or a look-up of the file. Each has its
    // own counter, so n counts calls of one sort.
    enum class fault { call, read, look };
    int told = 0;
    for (const update& u : updates) {
        for (fault f : {fault::call, fault::read, fault::look}) {
            // n has no fixed end: it rises until the command makes fewer than n calls of this
            // sort, and the break below leaves the loop. With five such calls, n from 1 to 5 fails
            // one each and n = 6 runs through.
            for (int n = 1;; ++n) {
                SCOPED_TRACE(u.args[0] + " " + u.args[1] + " fault " +
                             std::to_string(static_cast<int>(f)) + " at " + std::to_string(n));
                // Keeps the open loop finite. The run without a fault needs n one above the number
                // of calls, so an update that comes to make eight of one sort needs a higher limit
                // here.
                ASSERT_LE(n, 8);
                memory_file_system memory;
                memory.put(prof.data_file, before);
                recording_file_system files(memory);
                if (f == fault::call) files.fail_at = n;
                if (f == fault::read) files.fail_locked_read_at = n;
                if (f == fault::look) files.fail_locked_look_at = n;
                input_file in("NEW\n");
                test::kept_errors errors;
                command_context ctx{prof, files,   errors,       code_page::bytes,
                                    true, in.fd(), STDOUT_FILENO};
                const int status = run(ctx, u.args);
                // The views are compared, not the raw bytes: an add that fails between its slot
                // and its count can leave NEW behind the third entry while the count still says 3,
                // and that is still the old state.
                const std::string seen = live_view(memory.bytes(prof.data_file), w);
                // Unlocks and read locks are left out, so that the number is comparable with
                // fail_at. The call that failed has to be in the log too, or n = 1 would look like
                // a run without a fault.
                const auto calls = static_cast<int>(
                    std::count_if(files.log.begin(), files.log.end(), [](const auto& call) {
                        return call.what != recording_file_system::kind::unlock &&
                               call.what != recording_file_system::kind::read_lock;
                    }));
                const int made_calls = f == fault::call   ? calls
                                       : f == fault::read ? files.locked_reads
                                                          : files.locked_looks;
                // The fault was not reached, so the update must have gone through whole. This is
                // also the check that the expected files above are right.
                if (made_calls < n) {
                    EXPECT_EQ(status, 0);
                    EXPECT_EQ(seen, live_view(u.after, w));
                    break;
                }
                ++told;
                // Judged from the file and not from what the command says, so that the message
                // below is held against the facts. A last sync that fails after the count is
                // written, for instance, leaves the change made.
                const bool made = seen == live_view(u.after, w);
                // A half-made change, such as a new count over an old slot, matches neither view
                // and fails here.
                EXPECT_TRUE(made || seen == live_view(before, w)) << "neither old nor new";
                EXPECT_EQ(status, 1);
                // The whole list is compared, so a second line fails as well. The reason at the
                // end is the system's text for EIO.
                EXPECT_EQ(errors.lines, std::vector<std::string>{
                                            std::string("NARROW.DAT: ") +
                                            (made ? "the change was made but may not be on disk: "
                                                  : "the change was not made: ") +
                                            "Input/output error"});
            }
        }
    }
    // Guards against a test that passes because no fault was ever reached.
    EXPECT_GT(told, 0);
}

TEST(list_output, a_failed_write_to_standard_output_is_an_error) {
    // On Linux this device opens like any other, but each write to it fails with ENOSPC.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "no /dev/full here";
    const profile& prof = wide_profile;
    memory_file_system files;
    files.put(prof.data_file, data_file(1, slot("Lions", prof.slot_width)));
    test::kept_errors errors;
    command_context ctx{prof, files, errors, code_page::bytes, true, -1, full};
    EXPECT_EQ(run(ctx, {"list", "--format=csv"}), 1);
    // The line names no data file, since the fault lies with the output and not with NARROW.DAT or
    // its like.
    EXPECT_EQ(errors.lines, std::vector<std::string>{"write error: No space left on device"});
    ::close(full);
}

// A disk that fails every read beyond the count: the slots.
class failing_slot_reads : public forwarding_file_system {
public:
    using forwarding_file_system::forwarding_file_system;
    // Reads that start in the two bytes of the count go through, so a command learns that there
    // are entries and goes on to the slots, where it fails. Only the start is looked at: a read
    // from 0 passes whatever its size.
    long read_at(int handle, char* data, std::size_t size, std::int64_t offset) override {
        if (offset < 2) return forwarding_file_system::read_at(handle, data, size, offset);
        ++failed;
        return -1;
    }
    // Gives the reason for the -1 above, which the commands' error lines then show as
    // "Input/output error".
    int last_error() const override { return EIO; }
    int failed = 0;
};

// Slots that could not be read are no empty entries: each command that reads
// them says so, status 1, prints nothing and writes nothing.
TEST(failed_read, of_the_slots_is_an_error_for_every_command_that_reads_them) {
    const profile& prof = narrow_profile;
    const std::string before = data_file(2, slots_of(prof, {"A", "B"}));
    const std::vector<std::vector<std::string>> commands = {
        {"list"}, {"list", "--format=json"}, {"find", "A"}, {"edit", "1", "Z"}, {"delete", "1"}};
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        memory_file_system memory;
        memory.put(prof.data_file, before);
        failing_slot_reads files(memory);
        test::kept_errors errors;
        output_file out;
        command_context ctx{prof, files, errors, code_page::bytes, true, -1, out.fd()};
        // find ends as grep does: 2 when it cannot tell.
        EXPECT_EQ(run(ctx, args), args[0] == "find" ? 2 : 1);
        // Shows that the command got as far as the slots and did not stop for some other reason
        // before.
        EXPECT_GT(files.failed, 0);
        EXPECT_EQ(errors.lines, std::vector<std::string>{"NARROW.DAT: Input/output error"});
        // Not even a header or an opening bracket may be out before the slots have been read.
        EXPECT_EQ(out.text(), "");
        // Taken from memory itself, around the wrapper whose reads fail.
        EXPECT_EQ(memory.bytes(prof.data_file), before);
    }
}

// --help's Commands section is made from the table of commands: it must read
// as it always did, every description in one column.
TEST(usage_text, reads_as_it_always_did) {
    // A raw string, so each space and line break in it is compared, the last line break included.
    // It ends at the first closing parenthesis that a double quote follows, which the help text
    // must therefore not contain.
    EXPECT_EQ(usage_text(narrow_profile), R"(Usage: narrowtool [OPTION]...
       narrowtool [OPTION]... COMMAND [ARGUMENT]...
Keeps texts of up to 5 bytes in NARROW.DAT.
Without a command, starts the dialogue.

Options:
  -f, --file=FILE      use FILE instead of NARROW.DAT in the current directory
      --encoding=NAME  the file's texts are in code page cp437 or cp850;
                       bytes stores them as typed; the default is
                       LEAGUE_ENCODING's, else bytes
      --wait=SECONDS   how long a command waits for another program
                       that has the file (default 10)
  -h, --help           show this help and exit
      --version        show the version and exit

Commands:
  list [--format=FORMAT] [--bom]    every entry with its number; FORMAT is
                                    text (the default), tsv, csv or json;
                                    --bom puts a UTF-8 byte order mark
                                    before csv, for spreadsheets;
                                    --delimiter=C separates csv's fields
                                    by C: ',', ';', '|' or tab
  add TEXT...                       append each TEXT, in order
  add [--format=IN] -               append each record of standard input;
                                    IN is lines (the default), tsv, csv or
                                    json; --header skips a first record,
                                    --column=COL reads column COL (a name
                                    or a number from 1) of tsv or csv;
                                    --delimiter=C as for list;
                                    --input-encoding=NAME: utf-8,
                                    utf-16le, utf-16be, cp1252, latin1,
                                    cp437, cp850 or bytes, where no byte
                                    order mark says
  edit N TEXT [--expect OLD]        replace entry N, only if it holds OLD
  delete N [--expect TEXT]          remove entry N (the last entry takes its
                                    place), only if it holds TEXT
  find TEXT [-i] [--format=FORMAT]  the entries whose text holds TEXT; -i,
                                    --ignore-case: in either case;
                                    status 1 when none does
  check                             report what is wrong with the file
  create                            create an empty file if there is none
  repair [--force]                  make a damaged file's count fit the slots it
                                    holds, so that no byte is lost; --force:
                                    also where it may be no data file at all
  undo [N]                          take back the newest change not taken back
                                    (N of them, newest first), whoever made it
  redo [N]                          put back the change last taken back (N of
                                    them)
  history [--format=FORMAT]         the changes in the journal, newest first,
                                    those taken back marked

A command's options may stand anywhere among its operands; -- ends them,
so that a TEXT may start with '-'. Nothing is written unless all input
can be stored.

Exit status: 0 done, 1 refused or failed, 2 a usage error; the dialogue
ends with 1 when an update failed, 255 when it leaves without a data file
or finds it damaged.
)");
}

}  // namespace
}  // namespace league
