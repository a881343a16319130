// SPDX-License-Identifier: MIT
// Every character that Unicode marks Default_Ignorable_Code_Point (read here
// from Debian's unicode-data, as the build's table is), the interlinear
// annotation characters and the hieroglyph format controls: at a terminal
// list shows each as its bytes, in JSON each is an escape, and each comes
// back through add --format=json as the same bytes. The joiners and the
// variation selectors show as they are; the field refuses the others.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "data/utf8.h"
#include "tests/support/built_tools.h"
#include "tests/support/pty_session.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

// Read at run time; if it cannot be opened, the two tests built on it skip instead of failing.
constexpr const char* properties = "/usr/share/unicode/DerivedCoreProperties.txt";

// The exceptions that stay visible: the two joiners and the variation selectors. U+180E sits
// between the Mongolian selectors 180B to 180D and 180F but is no selector, so the range stops
// short of it and it counts as hidden.
bool kept(char32_t c) {
    return c == 0x200C || c == 0x200D || (c >= 0x180B && c <= 0x180D) || c == 0x180F ||
           (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

// The characters to hide and those to keep, as Unicode's file lists them.
struct characters {
    std::vector<char32_t> hidden;
    std::vector<char32_t> shown;
    // Stays false when the file cannot be opened, which is what the callers test before using the
    // lists.
    bool read = false;
};

characters from_unicode() {
    characters set;
    std::ifstream in(properties);
    if (!in) return set;
    std::string line;
    while (std::getline(in, line)) {
        // The semicolon is part of the match, so a heading that merely names the property is
        // passed over and never reaches stoul, which throws on text without a number.
        if (line.find("; Default_Ignorable_Code_Point") == std::string::npos) continue;
        // A line holds one code point or a range, as in "115F..1160 ;
        // Default_Ignorable_Code_Point". Dots behind the semicolon belong to the remark, so they
        // do not make a range; stoul itself stops at the first character that is no hex digit.
        const std::size_t dots = line.find("..");
        const char32_t first = static_cast<char32_t>(std::stoul(line, nullptr, 16));
        const char32_t last =
            dots == std::string::npos || dots > line.find(';')
                ? first
                : static_cast<char32_t>(std::stoul(line.substr(dots + 2), nullptr, 16));
        // Sorted one code point at a time, so a range may feed both lists.
        for (char32_t c = first; c <= last; ++c) (kept(c) ? set.shown : set.hidden).push_back(c);
    }
    // Unicode leaves these two blocks out of the property, so they are added by hand and do not
    // appear twice.
    for (char32_t c = 0xFFF9; c <= 0xFFFB; ++c) set.hidden.push_back(c);
    for (char32_t c = 0x13430; c <= 0x1343F; ++c) set.hidden.push_back(c);
    set.read = !set.hidden.empty();
    return set;
}

std::string utf8(char32_t c) {
    // Four bytes are the longest UTF-8 form. The array has no terminator, so the string is built
    // from the returned length.
    char bytes[4];
    return {bytes, utf8_bytes(c, bytes)};
}

std::string as_hex(const std::string& bytes) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char b : bytes) {
        // A plain char may be signed; shifted as it is, a byte from 80 up could give a negative
        // index. U+00AD, stored as C2 AD, becomes "<C2><AD>".
        const auto u = static_cast<unsigned char>(b);
        out += '<';
        out += digits[u >> 4];
        out += digits[u & 15];
        out += '>';
    }
    return out;
}

std::string json_escape(char32_t c) {
    constexpr char digits[] = "0123456789abcdef";
    auto unit = [&](char32_t u) {
        std::string out = "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += digits[(u >> shift) & 15];
        return out;
    };
    if (c < 0x10000) return unit(c);
    const char32_t v = c - 0x10000;
    return unit(0xD800 + (v >> 10)) + unit(0xDC00 + (v & 0x3FF));
}

// abbrtool's five bytes hold any one character: one entry each.
std::string file_of(const std::vector<char32_t>& all) {
    std::string slots;
    for (char32_t c : all) slots += slot(utf8(c), abbr.prof.slot_width);
    return data_file(static_cast<int>(all.size()), slots);
}

TEST(hidden_characters, show_as_bytes_at_a_terminal_each_one) {
    const characters set = from_unicode();
    if (!set.read) GTEST_SKIP() << properties << " is missing (Debian package unicode-data)";
    // The hidden ones go first, so an index below hidden.size() is enough to tell which form a
    // line must have.
    std::vector<char32_t> all = set.hidden;
    all.insert(all.end(), set.shown.begin(), set.shown.end());
    scratch_dir dir;
    write_file(dir.file(abbr.prof.data_file), file_of(all));
    session_options options{.lang = "C.UTF-8"};
    options.arguments = {"list"};
    pty_session s(abbr.path, dir.path(), options);
    // A listing of some 4,500 lines, on a loaded machine.
    ASSERT_TRUE(s.tty().wait_for(std::to_string(all.size()) + " ", 60000));
    EXPECT_EQ(s.wait_end(60000), 0);
    const std::string& screen = s.tty().screen();
    std::size_t at = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const bool hidden = i < set.hidden.size();
        const std::string text = utf8(all[i]);
        // Entries are numbered from 1, and the terminal turns each newline into \r\n.
        const std::string line =
            std::to_string(i + 1) + " " + (hidden ? as_hex(text) : text) + "\r\n";
        const std::size_t found = screen.find(line, at);
        ASSERT_NE(found, std::string::npos) << "U+" << std::hex << static_cast<unsigned>(all[i]);
        // The next search starts behind this match, so the lines must also come in order.
        at = found + line.size();
        if (hidden) {
            // Searches the whole screen, not just this line. UTF-8 sequences cannot match in the
            // middle of other characters, so a hit is the raw character itself.
            EXPECT_EQ(screen.find(text), std::string::npos)
                << "U+" << std::hex << static_cast<unsigned>(all[i]) << " reached the screen";
        }
    }
}

TEST(hidden_characters, are_json_escapes_that_read_back_as_the_same_bytes) {
    const characters set = from_unicode();
    if (!set.read) GTEST_SKIP() << properties << " is missing (Debian package unicode-data)";
    std::vector<char32_t> all = set.hidden;
    // The line and paragraph separators are not in the property, yet the JSON listing must escape
    // them too.
    all.push_back(0x2028);
    all.push_back(0x2029);
    scratch_dir dir;
    const std::string original = file_of(all);
    write_file(dir.file(abbr.prof.data_file), original);
    const tool_result listed = run_command({abbr.path, "list", "--format=json"}, dir.path(), "");
    ASSERT_EQ(listed.status, 0) << listed.errors;
    std::size_t at = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The closing quote is part of the match, so the text must be this escape and nothing
        // more.
        const std::string member = "\"text\": \"" + json_escape(all[i]) + "\"";
        const std::size_t found = listed.output.find(member, at);
        ASSERT_NE(found, std::string::npos) << "U+" << std::hex << static_cast<unsigned>(all[i]);
        at = found + member.size();
        EXPECT_EQ(listed.output.find(utf8(all[i])), std::string::npos)
            << "U+" << std::hex << static_cast<unsigned>(all[i]) << " written raw";
    }
    ASSERT_EQ(run_command({abbr.path, "-f", "copy.dat", "create"}, dir.path(), "").status, 0);
    // The listing goes back in unchanged on standard input, into a second data file, so the first
    // stays as the reference.
    const tool_result added = run_command(
        {abbr.path, "-f", "copy.dat", "add", "--format=json", "-"}, dir.path(), listed.output);
    ASSERT_EQ(added.status, 0) << added.errors.substr(0, 2000);
    // Comparing whole files covers the entry count and order as well as the texts.
    EXPECT_EQ(read_file(dir.file("copy.dat")), original);
    // Into a file, the plain listing keeps the stored bytes.
    const tool_result plain = run_command({abbr.path, "list"}, dir.path(), "");
    EXPECT_NE(plain.output.find("1 " + utf8(all[0]) + "\n"), std::string::npos);
}

// The characters the hostile trial used, typed between A and B:
// each rings the bell and is not stored.
TEST(hidden_characters, are_refused_by_the_field) {
    const std::vector<char32_t> typed = {0x206A,  0x180E, 0xFFF9, 0x034F, 0x17B4, 0x1D173,
                                         0x13430, 0x115F, 0x1160, 0x3164, 0xFFA0, 0x00AD};
    scratch_dir dir;
    const std::string path = dir.file(names.prof.data_file);
    write_file(path, data_file(0, ""));
    pty_session s(names.path, dir.path(), {.lang = "C.UTF-8"});
    pseudo_terminal& tty = s.tty();
    ASSERT_TRUE(tty.wait_for("e(X)it")) << tty.screen();
    tty.type("a");
    ASSERT_TRUE(tty.wait_for(field(names))) << tty.screen();
    std::string keys = "A";
    for (char32_t c : typed) keys += utf8(c);
    tty.type(keys + "B\r");
    ASSERT_TRUE(tty.wait_for("The number of entries is 1")) << tty.screen();
    tty.type("x");
    EXPECT_EQ(s.wait_end(), 0);
    EXPECT_EQ(read_file(path), data_file(1, slot("AB", names.prof.slot_width)));
    // One bell for each character, not each byte: 12 bells for the 36 bytes typed. Finding them
    // unbroken between A and B also shows that nothing else was echoed there.
    const std::string bells(typed.size(), '\a');
    EXPECT_NE(tty.screen().find("A" + bells + "B"), std::string::npos) << tty.screen();
}

}  // namespace
}  // namespace league
