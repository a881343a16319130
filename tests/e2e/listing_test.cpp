// SPDX-License-Identifier: MIT
// List end to end: every entry in its columns and lines, in a full data file
// (also where the output runs over the console's buffer) and at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/slot_layout.h"
#include "programs/abbrtool/profile.h"
#include "programs/nametool/profile.h"
#include "tests/support/named_cases.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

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

// Lists texts from a data file holding them alone, and compares.
void expect_listing(const listing_case& c, const std::vector<std::string>& texts) {
    std::string slots;
    for (const std::string& text : texts) slots += test::slot(text, c.prof.slot_width);
    test::scratch_dir dir;
    test::write_file(dir.file(c.prof.data_file),
                     test::data_file(static_cast<int>(texts.size()), slots));
    test::tool_result r = test::run_tool(c.path, dir.path(), "lx");
    EXPECT_EQ(r.status, 0);
    const std::string expected = transcript(c, texts);
    // Where they part, rather than two transcripts of 100 KiB.
    auto [at, ignored] =
        std::mismatch(r.output.begin(), r.output.end(), expected.begin(), expected.end());
    auto offset = static_cast<std::size_t>(at - r.output.begin());
    EXPECT_EQ(r.output.substr(offset, 60), expected.substr(offset, 60))
        << "at byte " << offset << " of " << expected.size();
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

INSTANTIATE_TEST_SUITE_P(
    programs, full_listing,
    ::testing::Values(listing_case{"abbrtool", ABBRTOOL_PATH, abbrtool::profile(), 0},
                      listing_case{"nametool", NAMETOOL_PATH, nametool::profile(), 20}),
    test::case_name{});

}  // namespace
}  // namespace league
