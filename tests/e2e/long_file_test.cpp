// SPDX-License-Identifier: MIT
// A data file longer than 4 GiB, its stale tail a hole: read and updated as
// any other, also where a file's size needs more than 32 bits of off_t (a
// 32-bit build that asked for no 64-bit one could not even stat it), and
// not copied whole into the journal's memory, where a 32-bit size_t
// truncated its length.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "tests/support/built_tools.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

constexpr std::uintmax_t beyond_4_gib = (std::uintmax_t{1} << 32) + 6;

TEST(long_data_file, beyond_4_gib_lists_and_takes_an_add) {
    for (const tool* t : {&abbr, &names}) {
        SCOPED_TRACE(t->prof.program_name);
        scratch_dir dir;
        const std::string path = dir.file(t->prof.data_file);
        write_file(path, data_file(2, slots(*t, {"Lions", "Bears"})));
        std::error_code error;
        std::filesystem::resize_file(path, beyond_4_gib, error);
        if (error) {
            GTEST_SKIP() << "the scratch folder's file system holds no file of 4 GiB with a hole: "
                         << error.message();
        }
        tool_result listed = run_command({t->path, "list"}, dir.path(), "");
        EXPECT_EQ(listed.status, 0) << listed.errors;
        EXPECT_EQ(listed.output, "1 Lions\n2 Bears\n");
        EXPECT_EQ(listed.errors, "");
        tool_result added = run_command({t->path, "add", "Pumas"}, dir.path(), "");
        EXPECT_EQ(added.status, 0) << added.errors;
        // Its journal would hold a copy of all of it: the change is made
        // without one, and says so.
        EXPECT_NE(added.errors.find("the data file is too long to keep a copy of; this change "
                                    "cannot be taken back"),
                  std::string::npos)
            << added.errors;
        EXPECT_EQ(std::filesystem::file_size(path), beyond_4_gib);
        // The count and the first slots, as an Add into the stale tail leaves them.
        std::string head(2 + 3 * static_cast<std::size_t>(t->prof.slot_width), '\0');
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in.read(head.data(), static_cast<std::streamsize>(head.size())));
        EXPECT_EQ(head, data_file(3, slots(*t, {"Lions", "Bears", "Pumas"})));
    }
}

}  // namespace
}  // namespace league
