// SPDX-License-Identifier: MIT
// What repair may mend: a file that may be no data file at all (a text
// file, whose first two letters read as a count) is refused without
// --force and said so by check, with the command to type; and a repair that
// waits for the lock works on the file at the name once it has it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/lock_holder.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

const tool* const both[] = {&abbr, &names};

struct foreign_case {
    const char* name;
    const tool* t;
    std::string bytes;
    // check's finding and repair's error, each after "FILE: " and before the
    // hint.
    std::string check_says;
    std::string repair_says;
    std::string forced;  // the file after repair --force
    std::string forced_says;
};

std::string nuls(std::size_t n) {
    return std::string(n, '\0');
}

const std::string note = "Team sheet: keep out\n";
const std::string abbr_note = "I can't come\n";

std::vector<foreign_case> foreign_cases() {
    const std::string no_nul = ", and no byte after the count is a NUL";
    std::string sixes = data_file(3, slot("Lions", 6) + "ABCDEF");
    return {
        // "Te" reads as 25940.
        {"text_nametool", &names, note, "the count 25940 is outside 0 to 3277",
         "the count 25940 is outside 0 to 3277", data_file(1, note.substr(2) + nuls(1)),
         "1 NUL byte added at the end, so that nothing the file holds is lost\n"
         "count 25940 changed to 1\n"
         "entries deleted long ago may be among them again; to see them: nametool -f 'my "
         "notes.txt' list\n"},
        // "I " reads as 8265, within abbrtool's capacity.
        {"text_in_range_abbrtool", &abbr, abbr_note,
         "the file is 13 bytes long, shorter than the 49592 bytes its count of 8265 needs" + no_nul,
         "the file is 13 bytes long, shorter than the 49592 bytes its count of 8265 needs" +
             no_nul + ", and entry 1 has no NUL in its 6 bytes",
         data_file(2, abbr_note.substr(2) + nuls(1)),
         "1 NUL byte added at the end, so that nothing the file holds is lost\n"
         "count 8265 changed to 2\n"},
        // "x" and a line end read as 2680.
        {"two_bytes_nametool", &names, "x\n",
         "the file is 2 bytes long, shorter than the 53602 bytes its count of 2680 needs" + no_nul,
         "the file is 2 bytes long, shorter than the 53602 bytes its count of 2680 needs" + no_nul,
         data_file(0, ""), "count 2680 changed to 0\n"},
        {"one_byte_abbrtool", &abbr, "x",
         "the file is 1 byte long, too short for its count" + no_nul,
         "the file is 1 byte long, too short for its count" + no_nul, data_file(0, ""),
         "1 NUL byte added at the end, so that nothing the file holds is lost\n"
         "count 120 changed to 0\n"},
        // A whole slot without its NUL, though the one before has them.
        {"slot_without_nul_abbrtool", &abbr, sixes,
         "the file is 14 bytes long, shorter than the 20 bytes its count of 3 needs",
         "the file is 14 bytes long, shorter than the 20 bytes its count of 3 needs, and entry 2 "
         "has no NUL in its 6 bytes",
         data_file(2, slot("Lions", 6) + "ABCDEF"), "count 3 changed to 2\n"},
    };
}

TEST(foreign_file, is_refused_by_repair_without_force_and_said_by_check) {
    for (const foreign_case& c : foreign_cases()) {
        SCOPED_TRACE(c.name);
        const tool& t = *c.t;
        scratch_dir dir;
        const std::string file = "my notes.txt";
        const std::string path = dir.file(file);
        write_file(path, c.bytes);
        const std::string prog = t.prof.program_name;
        const std::string hint =
            "if it is one, this makes its count fit: " + prog + " -f 'my notes.txt' repair --force";

        tool_result checked = run_command({t.path, "-f", file, "check"}, dir.path(), "");
        EXPECT_EQ(checked.status, 1);
        EXPECT_EQ(checked.output.substr(0, checked.output.find('\n') + 1),
                  file + ": " + c.check_says + ": this may not be a data file; " + hint + "\n");

        tool_result refused = run_command({t.path, "-f", file, "repair"}, dir.path(), "");
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.output, "");
        EXPECT_EQ(refused.errors, prog + ": '" + file + "': " + c.repair_says +
                                      ": this may not be a data file, so nothing was written; " +
                                      hint + "\n");
        EXPECT_EQ(read_file(path), c.bytes);

        tool_result forced = run_command({t.path, "-f", file, "repair", "--force"}, dir.path(), "");
        EXPECT_EQ(forced.status, 0) << forced.errors;
        std::string said;
        for (std::size_t at = 0; at < c.forced_says.size();) {
            const std::size_t end = c.forced_says.find('\n', at) + 1;
            said += file + ": " + c.forced_says.substr(at, end - at);
            at = end;
        }
        EXPECT_EQ(forced.output, said);
        EXPECT_EQ(forced.errors, "");
        EXPECT_EQ(read_file(path), c.forced);
    }
}

// Whether pid has path open for writing: repair has found what to mend and
// waits for the exclusive lock.
bool has_open_for_writing(pid_t pid, const std::string& path) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code e;
    for (const auto& fd : std::filesystem::directory_iterator(fds, e)) {
        std::error_code read_error;
        if (std::filesystem::read_symlink(fd.path(), read_error) != path) continue;
        const std::string info =
            read_file("/proc/" + std::to_string(pid) + "/fdinfo/" + fd.path().filename().string());
        const std::size_t at = info.find("flags:");
        if (at == std::string::npos) continue;
        const unsigned long flags = std::strtoul(info.c_str() + at + 6, nullptr, 8);
        if ((flags & O_ACCMODE) == O_RDWR) return true;
    }
    return false;
}

bool wait_until_writing(pid_t pid, const std::string& path) {
    // Ten times what a loaded machine takes to start the program.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        if (has_open_for_writing(pid, path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A reader holds the shared lock: repair reads, finds the count too big,
// and waits for the exclusive lock. Meanwhile the name is given to another
// file, or taken away.
TEST(repair_that_waits, works_on_the_file_now_at_the_name) {
    if (!flock_installed()) GTEST_SKIP() << "flock(1) from util-linux is not installed";
    for (const tool* t : both) {
        for (const bool removed : {false, true}) {
            SCOPED_TRACE(std::string(t->prof.program_name) + (removed ? " removed" : " replaced"));
            scratch_dir dir;
            const std::string path = dir.file(t->prof.data_file);
            const std::string first = data_file(5, slots(*t, {"Lions", "Owls", "Bears"}));
            write_file(path, first);
            const std::string kept = dir.file("old.keep");
            std::filesystem::create_hard_link(path, kept);
            lock_holder reader(path, true);
            ASSERT_TRUE(reader.holds());
            running_tool repair({t->path, "--wait=60", "repair"}, dir.path());
            repair.feed("");
            ASSERT_TRUE(wait_until_writing(repair.pid(), path));
            const std::string second = data_file(4, slots(*t, {"Pumas"}));
            if (removed) {
                std::filesystem::remove(path);
            } else {
                write_file(dir.file("new"), second);
                std::filesystem::rename(dir.file("new"), path);
            }
            reader.release();
            const tool_result r = repair.wait();
            EXPECT_EQ(read_file(kept), first);
            if (removed) {
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.output, "");
                EXPECT_EQ(r.errors, std::string(t->prof.program_name) + ": " + t->prof.data_file +
                                        ": renamed or removed meanwhile; nothing was written\n");
            } else {
                EXPECT_EQ(r.status, 0) << r.errors;
                EXPECT_EQ(r.output, std::string(t->prof.data_file) + ": count 4 changed to 1\n");
                EXPECT_EQ(r.errors, "");
                EXPECT_EQ(read_file(path), data_file(1, slots(*t, {"Pumas"})));
            }
        }
    }
}

}  // namespace
}  // namespace league
