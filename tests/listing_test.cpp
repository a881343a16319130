// SPDX-License-Identifier: MIT
// List of a full data file end to end: every entry in its columns and lines,
// also where the output runs over the console's buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "programs/abbrtool/profile.h"
#include "programs/nametool/profile.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

struct listing_case {
    const char* name;
    const char* path;
    const profile& prof;
    std::size_t pad_to;  // the columns a text is filled to
};

void PrintTo(const listing_case& c, std::ostream* os) {
    *os << c.name;
}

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

class full_listing : public ::testing::TestWithParam<listing_case> {};

TEST_P(full_listing, shows_every_entry_numbered_in_its_columns) {
    const listing_case& c = GetParam();
    const int full = capacity(c.prof);
    std::string slots;
    std::string listing;
    for (int n = 1; n <= full; ++n) {
        std::string text = text_of(n, c.prof.slot_width);
        slots += test::slot(text, c.prof.slot_width);
        std::string number = std::to_string(n);
        if (number.size() < 2) number.insert(0, 1, ' ');
        if (text.size() < c.pad_to) text.resize(c.pad_to, ' ');
        listing += number + " " + text + "  ";
        if (n % c.prof.per_line == 0) listing += "\n";
    }
    listing += "\n\n";

    test::scratch_dir dir;
    test::write_file(dir.file(c.prof.data_file), test::data_file(full, slots));
    test::tool_result r = test::run_tool(c.path, dir.path(), "lx");
    const std::string top =
        "The number of entries is " + std::to_string(full) + "\n" + c.prof.menu_text;
    EXPECT_EQ(r.status, 0);
    const std::string expected =
        "File opened and checked out good\n" + top + "\n" + listing + top + "\n";
    // Where they part, rather than two transcripts of 100 KiB.
    auto [at, ignored] =
        std::mismatch(r.output.begin(), r.output.end(), expected.begin(), expected.end());
    auto offset = static_cast<std::size_t>(at - r.output.begin());
    EXPECT_EQ(r.output.substr(offset, 60), expected.substr(offset, 60))
        << "at byte " << offset << " of " << expected.size();
}

std::string case_name(const ::testing::TestParamInfo<listing_case>& param_info) {
    return param_info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    programs, full_listing,
    ::testing::Values(listing_case{"abbrtool", ABBRTOOL_PATH, abbrtool::profile(), 0},
                      listing_case{"nametool", NAMETOOL_PATH, nametool::profile(), 20}),
    case_name);

}  // namespace
}  // namespace league
