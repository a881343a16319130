// SPDX-License-Identifier: MIT
// The large batches of a real league's lists, through the built programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/league_names.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

// A CSV document's second column, as a spreadsheet reads it.
std::vector<std::string> csv_text_column(const std::string& csv) {
    std::vector<std::string> column;
    // If the text holds no line feed, npos + 1 wraps to 0, so an empty output skips the loop and
    // gives an empty column.
    std::size_t pos = csv.find('\n') + 1;  // past the header
    while (pos < csv.size()) {
        // The first column is taken to be unquoted, so the first comma of a record ends it.
        std::size_t comma = csv.find(',', pos);
        pos = comma + 1;
        std::string field;
        if (csv[pos] == '"') {
            ++pos;
            for (;;) {
                // The doubled quote has to be tested before the single one, or its first half
                // would end the field: "a ""b""" reads as a "b". Commas and line feeds inside the
                // quotes are kept as text.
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
            // Without quotes the field runs to the line's end, which holds only while the text is
            // the last column.
            std::size_t end = csv.find('\n', pos);
            field = csv.substr(pos, end - pos);
            pos = end;
        }
        column.push_back(field);
        // Here pos is on the line feed after a plain field, or just past the closing quote, so
        // both cases step to the next record. Each record must end in a line feed.
        pos = csv.find('\n', pos) + 1;
    }
    return column;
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
    // Comparing whole vectors checks the order and the number of entries as well as their bytes.
    EXPECT_EQ(csv_text_column(listed.output), texts);
}

TEST(league_list, a_bad_line_in_the_middle_leaves_the_file_untouched_and_is_named) {
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    // One entry is there beforehand, so a file that was emptied or rewritten would differ from an
    // untouched one.
    const std::string before = data_file(1, slot("Kept", names.prof.slot_width));
    write_file(path, before);
    std::vector<std::string> texts = league_names(2000);
    texts[1206] = "A name far too long for the field";
    tool_result added = run_command({names.path, "add", "-"}, dir.path(), lines_of(texts));
    EXPECT_EQ(added.status, 1);
    EXPECT_EQ(added.errors, "nametool: add: line 1207: 33 bytes, longer than 19\n");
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
        // Each entry is the key a, the text and Enter; the longest, "Dialogue 300", has 12 bytes
        // and fits the field of 19.
        keys += "a" + text + "\r";
        expected.push_back(text);
    }
    keys += "x";
    std::vector<std::string> batch = league_names(2000);
    expected.insert(expected.end(), batch.begin(), batch.end());

    running_tool dialogue(names.path, dir.path());
    tool_result added;
    // The batch runs on a thread of its own so that the keys can be fed meanwhile. The thread
    // writes added, which may be read only after the join.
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
    // How the two writers interleave is not fixed, so both sides are sorted. Sorting keeps
    // duplicates, so an entry lost or stored twice among the 2300 still shows.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace league
