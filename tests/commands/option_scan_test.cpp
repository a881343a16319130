// SPDX-License-Identifier: MIT
// The one reader of options: what it hands back in which order, and its
// complaints, worded as getopt words them.
#include "commands/option_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/kept_errors.h"

namespace league {
namespace {

// The values also serve as indexes: scan looks up names[s.id()], so this order and that of names
// must stay the same, from help at 0 to force at 3.
enum id : int { help, file, format, force };

// Long name, short letter (0 for none), whether it takes an argument, and the id handed back.
// "--fo" fits both format and force, while "--he" fits help alone; the cases for abbreviations
// rest on that.
constexpr option_form forms[] = {
    {"help", 'h', false, help},
    {"file", 'f', true, file},
    {"format", 0, true, format},
    {"force", 0, false, force},
};

// Everything the scan found, one word each: "help", "file=X", "operand=X",
// "rest=N" at the end, "error" on an error.
std::vector<std::string> scan(operand_order order, std::vector<std::string> words,
                              test::kept_errors& errors) {
    // Done before the pointers are taken, as an insert moves the strings. With "tool" at 0, rest()
    // counts the first word after it as 1.
    words.insert(words.begin(), "tool");
    std::vector<char*> argv;
    std::transform(words.begin(), words.end(), std::back_inserter(argv),
                   [](std::string& w) { return w.data(); });
    argv.push_back(nullptr);
    option_scan s(forms, order, static_cast<int>(words.size()), argv.data(), errors);
    std::vector<std::string> found;
    // Left only by the returns below. After an error no "rest=" word follows, so such a case ends
    // in "error".
    for (;;) {
        switch (s.next()) {
            case option_scan::found::end:
                found.push_back("rest=" + std::to_string(s.rest()));
                return found;
            case option_scan::found::error: found.emplace_back("error"); return found;
            case option_scan::found::operand:
                found.push_back(std::string("operand=") + s.argument());
                break;
            case option_scan::found::option: {
                const char* names[] = {"help", "file", "format", "force"};
                std::string word = names[s.id()];
                // The argument is null for an option that takes none, and a string must not be
                // built from null.
                if (s.argument() != nullptr) word += std::string("=") + s.argument();
                found.push_back(word);
                break;
            }
        }
    }
}

struct scan_case {
    std::string name;
    operand_order order;
    std::vector<std::string> words;
    std::vector<std::string> found;
    std::vector<std::string> told;
};

TEST(option_scan, hands_back_options_and_operands_in_order_and_tells_what_is_wrong) {
    constexpr auto first = operand_order::options_first;
    constexpr auto anywhere = operand_order::options_anywhere;
    // In the first case "tool" and five words make six, and all are used: rest=6. In the second,
    // the scan stops at "list", at 3, without handing it back as an operand. In the third, "--" at
    // 4 is passed over, and "-c" and "--help" from 5 on are left unread. "-hq" yields help before
    // the complaint about q.
    const std::vector<scan_case> cases = {
        {"short_and_long_forms_alike",
         first,
         {"-fA", "--file", "B", "--file=C", "-h"},
         {"file=A", "file=B", "file=C", "help", "rest=6"},
         {}},
        {"the_first_operand_ends_the_options",
         first,
         {"-f", "A", "list", "--help"},
         {"file=A", "rest=3"},
         {}},
        {"options_among_operands",
         anywhere,
         {"a", "--format=csv", "b", "--", "-c", "--help"},
         {"operand=a", "format=csv", "operand=b", "rest=5"},
         {}},
        {"a_lone_dash_is_an_operand", anywhere, {"-"}, {"operand=-", "rest=2"}, {}},
        {"an_abbreviation_that_is_one_option", first, {"--he"}, {"help", "rest=2"}, {}},
        {"unknown_long", first, {"--frob"}, {"error"}, {"unrecognized option '--frob'"}},
        {"unknown_short_in_a_cluster",
         first,
         {"-hq"},
         {"help", "error"},
         {"invalid option -- 'q'"}},
        {"missing_argument_short",
         first,
         {"-f"},
         {"error"},
         {"option requires an argument -- 'f'"}},
        {"missing_argument_long",
         anywhere,
         {"a", "--format"},
         {"operand=a", "error"},
         {"option '--format' requires an argument"}},
        {"argument_to_an_option_that_takes_none",
         first,
         {"--help=x"},
         {"error"},
         {"option '--help' doesn't allow an argument"}},
        {"argument_to_a_long_only_option_that_takes_none",
         first,
         {"--force=x"},
         {"error"},
         {"option '--force' doesn't allow an argument"}},
        {"ambiguous",
         first,
         {"--fo=x"},
         {"error"},
         {"option '--fo' is ambiguous; possibilities: '--format' '--force'"}},
    };
    for (const scan_case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, as the lines kept would otherwise add up.
        test::kept_errors errors;
        EXPECT_EQ(scan(c.order, c.words, errors), c.found);
        // An empty told is a check too: such a scan must not complain.
        EXPECT_EQ(errors.lines, c.told);
    }
}

}  // namespace
}  // namespace league
