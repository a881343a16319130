// SPDX-License-Identifier: MIT
// List end to end: every entry in its columns and lines, in a full data file
// (also where the output runs over the console's buffer) and at its end;
// and List in layouts of other profiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "data/slot_layout.h"
#include "dialogue/dialogue.h"
#include "programs/abbrtool/profile.h"
#include "programs/nametool/profile.h"
#include "tests/support/named_cases.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_console.h"
#include "tests/support/test_file_systems.h"

namespace league {
namespace {

struct listing_case : test::named_case {
    const char* path;
    const profile& prof;
    std::size_t pad_to;  // the columns a text is filled to
};

// Entry n's text: its number, cut or repeated to a length that cycles from
// empty to the whole slot (no NUL at all).
std::string text_of(int n, int width) {
    std::string digits = std::to_string(n);
    std::string text;
    auto length = static_cast<std::size_t>(n % (width + 1));
    while (text.size() < length) text += digits;
    text.resize(length);
    return text;
}

// What start, List and exit print for these texts.
std::string transcript(const listing_case& c, const std::vector<std::string>& texts) {
    std::string listing;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string number = std::to_string(i + 1);
        if (number.size() < 2) number.insert(0, 1, ' ');
        std::string text = texts[i];
        if (text.size() < c.pad_to) text.resize(c.pad_to, ' ');
        listing += number + " " + text + "  ";
        if ((i + 1) % static_cast<std::size_t>(c.prof.per_line) == 0) listing += "\n";
    }
    listing += "\n\n";
    const std::string top =
        "The number of entries is " + std::to_string(texts.size()) + "\n" + c.prof.menu_text;
    return "File opened and checked out good\n" + top + "\n" + listing + top + "\n";
}

// Where two transcripts part, rather than two of 100 KiB.
void expect_same(const std::string& output, const std::string& expected) {
    auto [at, ignored] =
        std::mismatch(output.begin(), output.end(), expected.begin(), expected.end());
    auto offset = static_cast<std::size_t>(at - output.begin());
    EXPECT_EQ(output.substr(offset, 60), expected.substr(offset, 60))
        << "at byte " << offset << " of " << expected.size();
}

// Lists a data file of these slots, which hold these texts, and compares.
void expect_listing(const listing_case& c, const std::string& slots,
                    const std::vector<std::string>& texts) {
    test::scratch_dir dir;
    test::write_file(dir.file(c.prof.data_file),
                     test::data_file(static_cast<int>(texts.size()), slots));
    test::tool_result r = test::run_tool(c.path, dir.path(), "lx");
    EXPECT_EQ(r.status, 0);
    expect_same(r.output, transcript(c, texts));
}

// Lists texts from a data file holding them alone, and compares.
void expect_listing(const listing_case& c, const std::vector<std::string>& texts) {
    std::string slots;
    for (const std::string& text : texts) slots += test::slot(text, c.prof.slot_width);
    expect_listing(c, slots, texts);
}

class full_listing : public ::testing::TestWithParam<listing_case> {};

TEST_P(full_listing, shows_every_entry_numbered_in_its_columns) {
    const listing_case& c = GetParam();
    std::vector<std::string> texts;
    for (int n = 1; n <= capacity(c.prof); ++n) texts.push_back(text_of(n, c.prof.slot_width));
    expect_listing(c, texts);
}

// A text at every length up to a slot without a NUL: alone, then before
// another text and last (three entries end nametool's line).
TEST_P(full_listing, shows_a_text_at_every_length_before_another_and_last) {
    const listing_case& c = GetParam();
    for (int length = 0; length <= c.prof.slot_width; ++length) {
        SCOPED_TRACE("text of length " + std::to_string(length));
        const std::string text(static_cast<std::size_t>(length), 'z');
        expect_listing(c, {text});
        expect_listing(c, {text, "ab", text});
    }
}

// A text ends at its slot's first NUL, whatever follows it there; through a
// pipe its bytes go out as they are, those that could drive a terminal too.
TEST_P(full_listing, shows_each_slot_up_to_its_first_nul_whatever_follows) {
    const listing_case& c = GetParam();
    const auto width = static_cast<std::size_t>(c.prof.slot_width);
    using namespace std::string_literals;
    // The bytes given, then fill to the slot's width.
    auto slot_of = [width](std::string bytes, char fill) {
        bytes.resize(width, fill);
        return bytes;
    };
    const std::string full(width, 'F');
    const std::string slots_of[] = {
        slot_of("AB\0"s, 'Q'),           // bytes after the NUL
        slot_of("\0\xff\xffQ\0"s, 'Q'),  // a NUL at byte 0
        full,                            // none, before a NUL at 0
        slot_of("", '\0'),               // NULs alone
        full,                            // none, before one at 1
        slot_of("x\0"s, '\x01'),         // control bytes after it
        slot_of("\x1b[2J\0\x1b]0;t\x07"s, '\x9b'),
        slot_of("\x9b\xff\x7f\x08\r", '\x1b'),  // no NUL, bytes that drive a terminal
        full,  // last, with the slack of the file's buffer after it
    };
    std::string slots;
    std::vector<std::string> texts;
    for (const std::string& s : slots_of) {
        slots += s;
        texts.push_back(s.substr(0, s.find('\0')));
    }
    expect_listing(c, slots, texts);
}

INSTANTIATE_TEST_SUITE_P(
    programs, full_listing,
    ::testing::Values(listing_case{"abbrtool", ABBRTOOL_PATH, abbrtool::profile(), 0},
                      listing_case{"nametool", NAMETOOL_PATH, nametool::profile(), 20}),
    test::case_name{});

// List through a pipe in the layouts of other profiles: text of the program
// around the field, fields filled on either side, narrower or wider than
// the slot, or of no width, as printf fills them.
struct layout_case : test::named_case {
    int slot_width;
    int per_line;
    const char* list_format;
};

class other_layouts : public ::testing::TestWithParam<layout_case> {};

TEST_P(other_layouts, show_each_entry_as_printf_fills_its_field) {
    const layout_case& c = GetParam();
    const profile prof{
        .program_name = "layouttool",
        .data_file = "LAYOUT.DAT",
        .slot_width = c.slot_width,
        .per_line = c.per_line,
        .list_format = c.list_format,
        .menu_text = "Layout menu\n",
        .edit_prompt = "Layout edit\n",
        .create_failure = {"Layout cannot create.\n", false},
    };
    // Texts of every length up to a slot without a NUL, bytes after the
    // NUL, and enough of them to run over the console's buffer.
    const auto width = static_cast<std::size_t>(c.slot_width);
    const int count = std::min(2500, capacity(prof));
    std::string slots;
    std::string listing;
    for (int n = 1; n <= count; ++n) {
        std::string slot = text_of(n, c.slot_width);
        if (slot.size() < width) slot += std::string(1, '\0') + "after the NUL, not shown";
        slot.resize(width, 'Q');
        slots += slot;
        char row[80];
        const std::string text = slot.substr(0, slot.find('\0'));
        static_cast<void>(std::snprintf(row, sizeof row, "%2d ", n));
        listing += row;
        static_cast<void>(std::snprintf(row, sizeof row, c.list_format, text.c_str()));
        listing += row + std::string("  ");
        if (n % c.per_line == 0) listing += "\n";
    }
    listing += "\n\n";
    test::memory_file_system disk;
    disk.put(prof.data_file, test::data_file(count, slots));
    test::scripted_console s("lx");
    EXPECT_EQ(run_program({prof, disk, s.con()}), 0);
    const std::string top =
        "The number of entries is " + std::to_string(count) + "\n" + prof.menu_text;
    expect_same(s.output(),
                "File opened and checked out good\n" + top + "\n" + listing + top + "\n");
}

INSTANTIATE_TEST_SUITE_P(profiles, other_layouts,
                         ::testing::Values(layout_case{"right_in_brackets", 9, 4, "[%8s]"},
                                           layout_case{"left_then_a_bar", 4, 5, "<%-6s>|"},
                                           layout_case{"left_narrower_than_the_slot", 20, 3,
                                                       "%-5s"},
                                           layout_case{"right_narrower_than_the_slot", 6, 7, "%3s"},
                                           layout_case{"left_wider_than_the_slot", 20, 2, "%-25s"},
                                           layout_case{"left_wider_than_a_copy", 20, 2, "%-40s"},
                                           layout_case{"no_field_three_a_line", 6, 3, "%s"},
                                           layout_case{"no_field_in_a_wide_slot", 12, 4, "%s"},
                                           layout_case{"no_field_then_a_mark", 2, 9, "%s;"}),
                         test::case_name{});

}  // namespace
}  // namespace league
