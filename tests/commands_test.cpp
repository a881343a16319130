// SPDX-License-Identifier: MIT
// The commands in process, where their calls on the file system can be
// counted and failed, and the large batches of a real league's lists.
#include "commands/commands.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_file_systems.h"

namespace league {
namespace {

using namespace test;

// A file holding bytes, opened for reading: a command's standard input.
class input_file {
public:
    explicit input_file(const std::string& bytes) {
        write_file(dir_.file("input"), bytes);
        fd_ = ::open(dir_.file("input").c_str(), O_RDONLY | O_CLOEXEC);
    }
    ~input_file() {
        if (fd_ >= 0) ::close(fd_);
    }
    input_file(const input_file&) = delete;
    input_file& operator=(const input_file&) = delete;
    int fd() const { return fd_; }

private:
    scratch_dir dir_;
    int fd_ = -1;
};

// Standard error of a command, read back.
class error_file {
public:
    error_file() : fd_(::open(dir_.file("err").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    ~error_file() {
        if (fd_ >= 0) ::close(fd_);
    }
    error_file(const error_file&) = delete;
    error_file& operator=(const error_file&) = delete;
    int fd() const { return fd_; }
    std::string text() const { return read_file(dir_.file("err")); }

private:
    scratch_dir dir_;
    int fd_;
};

int run(const command_context& ctx, std::vector<std::string> args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    std::transform(args.begin(), args.end(), std::back_inserter(argv),
                   [](std::string& a) { return a.data(); });
    argv.push_back(nullptr);
    return run_command(ctx, static_cast<int>(args.size()), argv.data());
}

// Names as a league keeps them, with the characters that csv must quote.
std::vector<std::string> league_names(int n) {
    std::vector<std::string> names;
    for (int i = 1; i <= n; ++i) {
        char text[32];
        const char* format = i % 3 == 0   ? "Club %04d, \"Ace\""
                             : i % 3 == 1 ? "FC %04d Lions"
                                          : "%04d";
        static_cast<void>(std::snprintf(text, sizeof text, format, i));
        names.emplace_back(text);
    }
    return names;
}

std::string lines_of(const std::vector<std::string>& texts) {
    std::string bytes;
    for (const std::string& text : texts) bytes += text + "\n";
    return bytes;
}

TEST(batch_add, writes_all_slots_then_the_count_with_one_sync_each) {
    const profile& prof = names.prof;
    memory_file_system memory;
    memory.put(prof.data_file, data_file(0, ""));
    recording_file_system files(memory);
    const std::vector<std::string> texts = league_names(capacity(prof));
    input_file in(lines_of(texts));
    error_file err;
    command_context ctx{prof, files, code_page::bytes, true, in.fd(), STDOUT_FILENO, err.fd()};

    EXPECT_EQ(run(ctx, {"add", "-"}), 0);
    EXPECT_EQ(err.text(), "");

    std::string all_slots;
    for (const std::string& text : texts) all_slots += slot(text, prof.slot_width);
    EXPECT_EQ(memory.bytes(prof.data_file), data_file(capacity(prof), all_slots));
    using kind = recording_file_system::kind;
    ASSERT_EQ(files.log.size(), 6u);
    EXPECT_EQ(files.log[0].what, kind::lock);
    EXPECT_EQ(files.log[1].what, kind::write);
    EXPECT_EQ(files.log[1].offset, 2);
    EXPECT_EQ(files.log[1].bytes, all_slots);
    EXPECT_EQ(files.log[2].what, kind::sync);
    EXPECT_EQ(files.log[3].what, kind::write);
    EXPECT_EQ(files.log[3].offset, 0);
    EXPECT_EQ(files.log[4].what, kind::sync);
    EXPECT_EQ(files.log[5].what, kind::unlock);
}

// Each write or sync of a batch fails in turn: the command reports it, and
// the count never covers a slot that was not on the disk first.
TEST(batch_add, a_failed_write_or_sync_is_reported_and_the_count_waits_for_the_slots) {
    const profile& prof = abbr.prof;
    const std::string before = data_file(1, slot("A", prof.slot_width));
    for (int fail_at = 1; fail_at <= 5; ++fail_at) {
        SCOPED_TRACE(fail_at);
        memory_file_system memory;
        memory.put(prof.data_file, before);
        recording_file_system files(memory);
        files.fail_at = fail_at;
        error_file err;
        command_context ctx{prof, files, code_page::bytes, true, -1, STDOUT_FILENO, err.fd()};
        EXPECT_EQ(run(ctx, {"add", "B", "C"}), 1);
        EXPECT_EQ(err.text().rfind("abbrtool: ZOL.DAT: ", 0), 0u) << err.text();
        const std::string after = memory.bytes(prof.data_file);
        // Only the count's own write or the sync after it may have failed
        // once the count changed.
        if (fail_at <= 4) {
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
    const profile& prof = abbr.prof;
    const std::string before =
        data_file(3, slot("AAA", prof.slot_width) + slot("BBB", prof.slot_width) +
                         slot("CCC", prof.slot_width));
    const std::vector<std::vector<std::string>> lines = {
        {"add", "NEW"}, {"add", "-"}, {"edit", "2", "NEW"}, {"delete", "1"}};
    for (const auto& args : lines) {
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(args[0] + " " + args[1] + " failing locked read " + std::to_string(n));
            memory_file_system memory;
            memory.put(prof.data_file, before);
            recording_file_system files(memory);
            files.fail_locked_read_at = n;
            input_file in("NEW\n");
            error_file err;
            command_context ctx{prof,    files,         code_page::bytes, true,
                                in.fd(), STDOUT_FILENO, err.fd()};
            const int status = run(ctx, args);
            // Every update reads the count under the lock; one that made
            // fewer reads than n went through untouched.
            ASSERT_TRUE(n > 1 || files.locked_reads >= 1);
            if (files.locked_reads < n) continue;
            EXPECT_EQ(memory.bytes(prof.data_file), before);
            EXPECT_TRUE(files.writes().empty());
            EXPECT_EQ(status, 1);
            EXPECT_EQ(err.text().rfind("abbrtool: ZOL.DAT: ", 0), 0u) << err.text();
        }
    }
}

TEST(list_output, a_failed_write_to_standard_output_is_an_error) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0) GTEST_SKIP() << "no /dev/full here";
    const profile& prof = names.prof;
    memory_file_system files;
    files.put(prof.data_file, data_file(1, slot("Lions", prof.slot_width)));
    error_file err;
    command_context ctx{prof, files, code_page::bytes, true, -1, full, err.fd()};
    EXPECT_EQ(run(ctx, {"list", "--format=csv"}), 1);
    EXPECT_EQ(err.text(), "nametool: write error: No space left on device\n");
    ::close(full);
}

// A CSV document's second column, as a spreadsheet reads it.
std::vector<std::string> csv_text_column(const std::string& csv) {
    std::vector<std::string> column;
    std::size_t pos = csv.find('\n') + 1;  // past the header
    while (pos < csv.size()) {
        std::size_t comma = csv.find(',', pos);
        pos = comma + 1;
        std::string field;
        if (csv[pos] == '"') {
            ++pos;
            for (;;) {
                if (csv[pos] == '"' && csv[pos + 1] == '"') {
                    field += '"';
                    pos += 2;
                } else if (csv[pos] == '"') {
                    ++pos;
                    break;
                } else {
                    field += csv[pos++];
                }
            }
        } else {
            std::size_t end = csv.find('\n', pos);
            field = csv.substr(pos, end - pos);
            pos = end;
        }
        column.push_back(field);
        pos = csv.find('\n', pos) + 1;
    }
    return column;
}

// A disk that fails every read beyond the count: the slots.
class failing_slot_reads : public forwarding_file_system {
public:
    using forwarding_file_system::forwarding_file_system;
    long read_at(int handle, char* data, std::size_t size, std::int64_t offset) override {
        if (offset < 2) return forwarding_file_system::read_at(handle, data, size, offset);
        ++failed;
        errno = EIO;
        return -1;
    }
    int failed = 0;
};

// Slots that could not be read are no empty entries: each command that reads
// them says so, status 1, prints nothing and writes nothing.
TEST(failed_read, of_the_slots_is_an_error_for_every_command_that_reads_them) {
    const profile& prof = abbr.prof;
    const std::string before = data_file(2, slots(abbr, {"A", "B"}));
    const std::vector<std::vector<std::string>> commands = {
        {"list"}, {"list", "--format=json"}, {"find", "A"}, {"edit", "1", "Z"}, {"delete", "1"}};
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        memory_file_system memory;
        memory.put(prof.data_file, before);
        failing_slot_reads files(memory);
        error_file err;
        error_file out;
        command_context ctx{prof, files, code_page::bytes, true, -1, out.fd(), err.fd()};
        EXPECT_EQ(run(ctx, args), 1);
        EXPECT_GT(files.failed, 0);
        EXPECT_EQ(err.text(), "abbrtool: ZOL.DAT: Input/output error\n");
        EXPECT_EQ(out.text(), "");
        EXPECT_EQ(memory.bytes(prof.data_file), before);
    }
}

TEST(league_list, a_full_list_goes_in_with_one_add_and_comes_out_of_csv_unchanged) {
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    write_file(path, data_file(0, ""));
    const std::vector<std::string> texts = league_names(capacity(names.prof));
    tool_result added = run_command({names.path, "add", "-"}, dir.path(), lines_of(texts));
    EXPECT_EQ(added.status, 0);
    EXPECT_EQ(added.errors, "");
    tool_result listed = run_command({names.path, "list", "--format=csv"}, dir.path(), "");
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(csv_text_column(listed.output), texts);
}

TEST(league_list, a_bad_line_in_the_middle_leaves_the_file_untouched_and_is_named) {
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    const std::string before = data_file(1, slot("Kept", names.prof.slot_width));
    write_file(path, before);
    std::vector<std::string> texts = league_names(2000);
    texts[1206] = "A name far too long for the field";
    tool_result added = run_command({names.path, "add", "-"}, dir.path(), lines_of(texts));
    EXPECT_EQ(added.status, 1);
    EXPECT_EQ(added.errors, "nametool: add: line 1207: longer than 19 bytes\n");
    EXPECT_EQ(read_file(path), before);
}

// A dialogue adds its entries one by one while add - puts in a batch: every
// entry of both is in the file afterwards, each once.
TEST(sharing, a_dialogue_and_a_batch_add_at_once_lose_nothing) {
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    write_file(path, data_file(0, ""));
    std::string keys;
    std::vector<std::string> expected;
    for (int i = 1; i <= 300; ++i) {
        std::string text = "Dialogue " + std::to_string(i);
        keys += "a" + text + "\r";
        expected.push_back(text);
    }
    keys += "x";
    std::vector<std::string> batch = league_names(2000);
    expected.insert(expected.end(), batch.begin(), batch.end());

    running_tool dialogue(names.path, dir.path());
    tool_result added;
    std::thread batch_add([&] {
        added = run_command({names.path, "add", "-"}, dir.path(), lines_of(batch));
    });
    dialogue.feed(keys);
    batch_add.join();
    tool_result talked = dialogue.wait();
    EXPECT_EQ(added.status, 0) << added.errors;
    EXPECT_EQ(talked.status, 0);

    tool_result listed = run_command({names.path, "list", "--format=csv"}, dir.path(), "");
    std::vector<std::string> found = csv_text_column(listed.output);
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace league
