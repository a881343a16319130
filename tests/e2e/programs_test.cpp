// SPDX-License-Identifier: MIT
// Both programs end to end through a pipe: whole transcript, exit status and
// the data file's bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/built_tools.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

// The expected transcripts below are put together from these pieces, the top() and field() texts
// and the echoed keys, and compared byte for byte, so a change of wording in the programs has to
// be made here as well. This line shows that the file could be opened, not that its count is
// sound: the damage cases print it too, directly before their complaint.
const std::string good = "File opened and checked out good\n";
const std::string missing = "Cannot open data file.\n";
// Printed once at first and again after each key that is no answer. The keys "\r 5X" therefore
// give it four times: at the start and after Enter, the blank and 5, while X leaves.
const std::string ask = "Enter 'C' to create a new file or 'X' to exit\n";
// Kept apart from the prompt because an Add to a full file prints this line and then the refusal,
// without ever asking for a name.
const std::string add_intro = "This is the Add an entry function\n";
// Both programs use this text for Add. On Edit nametool repeats it, but abbrtool asks for a "team
// name abbreviation", so the edit cases spell their prompt out.
const std::string add_prompt = "Input the league team name \n";
const std::string edit_ask = "Enter the number of the entry to change, 0 to quit\n";
// The answer to a number above the count, such as 5 with four entries or 99999 with three. Zero, a
// negative number or no number at all gives "Exiting" instead.
const std::string refuse_edit = "Cannot edit an uninitilized entry, must add it first\n";
// Unlike the other prompts it begins and ends with a carriage return and a newline, so the cases
// add no newline between the menu's and this text.
const std::string search_ask =
    "\r\nType in a string of characters for the system to search the database for\r\n";
// Follows when no entry matched or all matches were refused. The program then waits for one key
// before the menu returns, which is the k in the inputs below. A file without entries skips both
// the message and the wait.
const std::string not_found = "Your entry wasn't found\n";

// The Add dialogue up to and including the echo of the typed keys.
std::string add_dialogue(const tool& t, const std::string& echo) {
    // The echo has to include the key that ended the field, if one did: "P\r" for a name closed
    // with Enter, but just "ABCDE" for one that filled the field.
    return add_intro + add_prompt + field(t) + echo;
}

// Text filled with blanks to 20 columns, as nametool lists it.
std::string padded(const std::string& text) {
    // The text may have at most 20 bytes, as the subtraction is unsigned. "Lions" gets 15 blanks
    // and "Lionesses of Lyon" gets 3.
    return text + std::string(20 - text.size(), ' ');
}

// Ends without a newline because the answer is echoed on the same line: the cases append "y\n",
// "n\n", or "\r\n" where Enter refused.
std::string is_it(const std::string& text) {
    return "Is " + text + " the team you're looking for?: ";
}

// One run of a program as a table row: the state of the folder before, the keys, and all that must
// be seen afterwards. The rows are filled by position, so a new field belongs at the end, with a
// default.
struct session {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores
    // and must be unique within its table.
    const char* name;
    // A reference, so it has to name an object that outlives the tables, as abbr and names do.
    const tool& t;
    std::optional<std::string> before;  // the data file at the start, if any
    // All keys of the run, sent through the pipe in one go. A case with a NUL byte must give the
    // length, as in std::string("d\0P\nkx", 6), or the text would end at the NUL.
    std::string input;
    std::string output;
    std::optional<std::string> after;  // the data file at the end, if any
    // 0 after a normal end, also when the input runs out at the menu or inside a dialogue; 255
    // when the program ends without a usable data file, be it absent or damaged.
    int status;
    // The default lets a row stop at its status and still demands that standard error stays empty.
    std::string errors{};  // on standard error
};

// GoogleTest finds this overload through the type's namespace and shows the row's name in its
// messages in place of a dump of the object's bytes.
void PrintTo(const session& s, std::ostream* os) {
    *os << s.name;
}

// Needs no state of its own: each row makes its folder inside the test body, and the four tables
// below share that body.
class program_session : public ::testing::TestWithParam<session> {};

// Replaces GoogleTest's running index, so that a failing or filtered test is known by its row's
// name and keeps it when rows are inserted.
std::string session_name(const ::testing::TestParamInfo<session>& param_info) {
    return param_info.param.name;
}

TEST_P(program_session, gives_transcript_status_and_file) {
    const session& s = GetParam();
    test::scratch_dir dir;
    const std::string path = dir.file(s.t.prof.data_file);
    // No value means that no file exists, which is not the same as an empty string: that one
    // writes a file of zero bytes, which the programs open as one without entries.
    if (s.before) test::write_file(path, *s.before);
    test::tool_result r = test::run_tool(s.t.path, dir.path(), s.input);
    // These checks do not stop the test, so one run shows the differences in transcript, status,
    // messages and file together.
    EXPECT_EQ(r.output, s.output);
    EXPECT_EQ(r.status, s.status);
    EXPECT_EQ(r.errors, s.errors);
    // Works in both directions: a file that is missing fails, and so does one created where none
    // was wanted, as after Esc at the first question.
    EXPECT_EQ(std::filesystem::exists(path), s.after.has_value());
    if (s.after) {
        EXPECT_EQ(test::read_file(path), *s.after);
    }
}

// Two bytes, the count 0 and no slots. This is also exactly what creating a new file must leave on
// disk.
const std::string empty_file = data_file(0, "");
// Serves as a starting file and also as the expected result of adding P, Q and R to an empty one,
// so changing it affects both kinds of row.
const std::string pqr = data_file(3, slots(abbr, {"P", "Q", "R"}));
// Four entries, one more than nametool lists on a line, so that List has to break the line after
// the third.
const std::string lions =
    data_file(4, slots(names, {"Lions", "Tigers", "Bears", "Lionesses of Lyon"}));

// Without a data file the program asks until C creates one or X, Esc or the end of the input
// leaves with 255. In "qcx" the q only repeats the question, c creates the file and goes on to the
// menu, and x leaves from there with 0. With a file present the question never comes, and x
// already belongs to the menu.
INSTANTIATE_TEST_SUITE_P(
    start_up, program_session,
    ::testing::Values(
        session{"present_file_reads_no_key", abbr, pqr, "x", good + top(abbr, 3) + "\n", pqr, 0},
        session{"absent_q_then_c_creates", abbr, std::nullopt, "qcx",
                missing + ask + ask + good + top(abbr, 0) + "\n", empty_file, 0},
        session{"absent_other_keys_ask_again", names, std::nullopt, "\r 5X",
                missing + ask + ask + ask + ask, std::nullopt, 255},
        session{"absent_esc_leaves", names, std::nullopt, "\x1b", missing + ask, std::nullopt, 255},
        session{"absent_lower_x_leaves", abbr, std::nullopt, "x", missing + ask, std::nullopt, 255},
        session{"absent_input_ends", abbr, std::nullopt, "", missing + ask, std::nullopt, 255}),
    session_name);

// An unknown key gives a newline and the menu again, while Esc leaves as x does: "\rq\n\x1b" shows
// four menus, not five. List breaks the line after its last column and closes with two more
// newlines, so exactly seven abbreviations end in three. The count is a signed 16-bit number,
// hence \xff\xff is -1; a count out of range, or one that promises more slots than the file holds,
// ends the run before any key is read and leaves the file as it was.
INSTANTIATE_TEST_SUITE_P(
    command_loop, program_session,
    ::testing::Values(
        session{"other_keys_show_the_menu_again", abbr, empty_file, "\rq\n\x1b",
                good + top(abbr, 0) + "\n" + top(abbr, 0) + "\n" + top(abbr, 0) + "\n" +
                    top(abbr, 0) + "\n",
                empty_file, 0},
        session{"input_ends_at_the_menu", names, empty_file, "", good + top(names, 0), empty_file,
                0},
        session{"list_empty", names, empty_file, "lx",
                good + top(names, 0) + "\n" + "\n\n" + top(names, 0) + "\n", empty_file, 0},
        session{"list_three_a_line_padded", names, lions, "Lx",
                good + top(names, 4) + "\n" + " 1 " + padded("Lions") + "   2 " + padded("Tigers") +
                    "   3 " + padded("Bears") + "  \n 4 " + padded("Lionesses of Lyon") + "  \n\n" +
                    top(names, 4) + "\n",
                lions, 0},
        session{"list_seven_a_line_unpadded", abbr,
                data_file(7, slots(abbr, {"A", "BB", "", "DDDDD", "E", "F", "G"})), "lx",
                good + top(abbr, 7) + "\n" + " 1 A   2 BB   3    4 DDDDD   5 E   6 F   7 G  \n" +
                    "\n\n" + top(abbr, 7) + "\n",
                data_file(7, slots(abbr, {"A", "BB", "", "DDDDD", "E", "F", "G"})), 0},
        session{"short_file_is_damage", abbr, data_file(2, slot("P", 6)), "lx",
                good + "The data file is damaged.\n", data_file(2, slot("P", 6)), 255,
                "abbrtool: ZOL.DAT: the data file is damaged: its count 2 names more entries than "
                "the file holds; to see what is wrong: abbrtool check\n"},
        session{"negative_count_is_damage", abbr, std::string("\xff\xff", 2), "lx",
                good + "The data file is damaged.\n", std::string("\xff\xff", 2), 255,
                "abbrtool: ZOL.DAT: the data file is damaged: its count -1 is outside 0 to 10923; "
                "to see what is wrong: abbrtool check\n"},
        session{"count_beyond_capacity_is_damage", names, data_file(3278, ""), "x",
                good + "The data file is damaged.\n", data_file(3278, ""), 255,
                "nametool: LEAGUE.DAT: the data file is damaged: its count 3278 is outside 0 to "
                "3277; to see what is wrong: nametool check\n"},
        session{"shorter_than_a_count_is_empty", abbr, std::string(), "lx",
                good + top(abbr, 0) + "\n\n\n" + top(abbr, 0) + "\n", std::string(), 0}),
    session_name);

// A field takes one byte less than its slot: ABCDE fills a slot of 6 and ends by itself, so the
// Enter behind it reaches the menu and shows it once more. Nothing is written until the field has
// ended, which is why input that stops inside it leaves the file alone. Edit numbers follow C's
// prefixes: 0x1 is 1, and 08 is octal, stops before the 8 and gives 0. In "e1\nZ\rex\n\rx" the
// second edit gets no number; had it kept the 1, the next Enter would have emptied entry 1.
INSTANTIATE_TEST_SUITE_P(
    add_and_edit, program_session,
    ::testing::Values(
        session{"add_p_q_r", abbr, empty_file, "aP\raQ\raR\rx",
                good + top(abbr, 0) + "\n" + add_dialogue(abbr, "P\r") + "\n" + top(abbr, 1) +
                    "\n" + add_dialogue(abbr, "Q\r") + "\n" + top(abbr, 2) + "\n" +
                    add_dialogue(abbr, "R\r") + "\n" + top(abbr, 3) + "\n",
                pqr, 0},
        // A NUL would hide what follows it from List and search.
        session{
            "nul_in_the_field_is_neither_stored_nor_echoed", abbr, empty_file,
            std::string("aab\0cd\rx", 8),
            good + top(abbr, 0) + "\n" + add_dialogue(abbr, "abcd\r") + "\n" + top(abbr, 1) + "\n",
            data_file(1, slot("abcd", 6)), 0},
        session{"nul_in_the_field_is_neither_stored_nor_echoed_names", names, empty_file,
                std::string("a\0Lions\0\0\rx", 11),
                good + top(names, 0) + "\n" + add_dialogue(names, "Lions\r") + "\n" +
                    top(names, 1) + "\n",
                data_file(1, slot("Lions", 20)), 0},
        session{"full_field_ends_by_itself", abbr, empty_file, "aABCDE\rx",
                good + top(abbr, 0) + "\n" + add_dialogue(abbr, "ABCDE") + "\n" + top(abbr, 1) +
                    "\n" + top(abbr, 1) + "\n",
                data_file(1, slot("ABCDE", 6)), 0},
        session{"backspace_erases", names, empty_file, "aPQR\b\b\rx",
                good + top(names, 0) + "\n" + add_dialogue(names, "PQR\b\b\r") + "\n" +
                    top(names, 1) + "\n",
                data_file(1, slot("P", 20)), 0},
        session{"backspace_at_first_position", abbr, empty_file, "a\bZ\nx",
                good + top(abbr, 0) + "\n" + add_dialogue(abbr, "\bZ\n") + "\n" + top(abbr, 1) +
                    "\n",
                data_file(1, slot("Z", 6)), 0},
        session{"enter_first_adds_empty_entry", abbr, pqr, "a\rx",
                good + top(abbr, 3) + "\n" + add_dialogue(abbr, "\r") + "\n" + top(abbr, 4) + "\n",
                data_file(4, slots(abbr, {"P", "Q", "R", ""})), 0},
        session{"esc_and_tab_are_stored", abbr, empty_file, "a\x1b\t\rx",
                good + top(abbr, 0) + "\n" + add_dialogue(abbr, "\x1b\t\r") + "\n" + top(abbr, 1) +
                    "\n",
                data_file(1, slot("\x1b\t", 6)), 0},
        session{"add_overwrites_stale_tail", abbr, data_file(2, slots(abbr, {"R", "Q", "R"})),
                "aS\rx",
                good + top(abbr, 2) + "\n" + add_dialogue(abbr, "S\r") + "\n" + top(abbr, 3) + "\n",
                data_file(3, slots(abbr, {"R", "Q", "S"})), 0},
        session{"add_to_short_file_makes_it_valid", abbr, std::string("\0", 1), "aP\rx",
                good + top(abbr, 0) + "\n" + add_dialogue(abbr, "P\r") + "\n" + top(abbr, 1) + "\n",
                data_file(1, slot("P", 6)), 0},
        session{"input_ends_in_the_field", names, lions, "aNew",
                good + top(names, 4) + "\n" + add_dialogue(names, "New"), lions, 0},
        session{"edit_last_entry", names, lions, "e4\nPumas\rx",
                good + top(names, 4) + "\n" + edit_ask + "\n" + "Input the league team name \n" +
                    field(names) + "Pumas\r\n" + top(names, 4) + "\n",
                data_file(4, slots(names, {"Lions", "Tigers", "Bears", "Pumas"})), 0},
        session{"edit_prompt_of_abbrtool_and_text_behind_number", abbr, pqr, "e2x\nZ\rx",
                good + top(abbr, 3) + "\n" + edit_ask + "\n" +
                    "Input the ZOL team name abbreviation\n" + field(abbr) + "Z\r\n" +
                    top(abbr, 3) + "\n",
                data_file(3, slots(abbr, {"P", "Z", "R"})), 0},
        session{"edit_enter_first_empties_entry", abbr, pqr, "e\n\n 0x1\n\rx",
                good + top(abbr, 3) + "\n" + edit_ask + "\n" +
                    "Input the ZOL team name abbreviation\n" + field(abbr) + "\r\n" + top(abbr, 3) +
                    "\n",
                data_file(3, slots(abbr, {"", "Q", "R"})), 0},
        session{"edit_beyond_count_refused", names, lions, "e5\nx",
                good + top(names, 4) + "\n" + edit_ask + "\n" + refuse_edit + top(names, 4) + "\n",
                lions, 0},
        session{"edit_zero_negative_and_octal_08_exit", abbr, pqr, "e0\ne-2\ne08\nx",
                good + top(abbr, 3) + "\n" + edit_ask + "\nExiting\n" + top(abbr, 3) + "\n" +
                    edit_ask + "\nExiting\n" + top(abbr, 3) + "\n" + edit_ask + "\nExiting\n" +
                    top(abbr, 3) + "\n",
                pqr, 0},
        session{"edit_without_number_never_reuses_the_last", abbr, pqr, "e1\nZ\rex\n\rx",
                good + top(abbr, 3) + "\n" + edit_ask + "\n" +
                    "Input the ZOL team name abbreviation\n" + field(abbr) + "Z\r\n" +
                    top(abbr, 3) + "\n" + edit_ask + "\nExiting\n" + top(abbr, 3) + "\n" +
                    top(abbr, 3) + "\n",
                data_file(3, slots(abbr, {"Z", "Q", "R"})), 0},
        session{"edit_huge_number_refused", abbr, pqr, "e99999\nx",
                good + top(abbr, 3) + "\n" + edit_ask + "\n" + refuse_edit + top(abbr, 3) + "\n",
                pqr, 0},
        session{"input_ends_at_the_edit_number", abbr, pqr, "e\n\n",
                good + top(abbr, 3) + "\n" + edit_ask, pqr, 0},
        session{"edit_number_after_1100_blanks", abbr, pqr,
                "e" + std::string(1100, ' ') + "1\nZ\rx",
                good + top(abbr, 3) + "\n" + edit_ask + "\n" +
                    "Input the ZOL team name abbreviation\n" + field(abbr) + "Z\r\n" +
                    top(abbr, 3) + "\n",
                data_file(3, slots(abbr, {"Z", "Q", "R"})), 0},
        session{"edit_number_after_1030_zeros_is_octal", names, lions,
                "e" + std::string(1030, '0') + "3\nPumas\rx",
                good + top(names, 4) + "\n" + edit_ask + "\n" + "Input the league team name \n" +
                    field(names) + "Pumas\r\n" + top(names, 4) + "\n",
                data_file(4, slots(names, {"Lions", "Tigers", "Pumas", "Lionesses of Lyon"})), 0},
        session{"edit_number_of_2000_digits_is_clamped", abbr, pqr,
                "e1" + std::string(2000, '0') + "\nx",
                good + top(abbr, 3) + "\n" + edit_ask + "\n" + refuse_edit + top(abbr, 3) + "\n",
                pqr, 0},
        // The rest of a long line is never read as keys: 'a' would add.
        session{"edit_number_line_of_5000_bytes_is_taken_whole", abbr, pqr,
                "e2 " + std::string(5000, 'a') + "\nZ\rx",
                good + top(abbr, 3) + "\n" + edit_ask + "\n" +
                    "Input the ZOL team name abbreviation\n" + field(abbr) + "Z\r\n" +
                    top(abbr, 3) + "\n",
                data_file(3, slots(abbr, {"P", "Z", "R"})), 0},
        session{"input_ends_in_the_edit_field", abbr, pqr, "e1\nZZ",
                good + top(abbr, 3) + "\n" + edit_ask + "\n" +
                    "Input the ZOL team name abbreviation\n" + field(abbr) + "ZZ",
                pqr, 0}),
    session_name);

// The count says 4 but five slots are there. The fifth lies behind the count and must be neither
// offered by a search nor altered by a delete.
const std::string teams =
    data_file(4, slots(names, {"Lions", "Tigers", "Sea Lions", "Bears"}) + slot("stale", 20));

// Delete copies the last counted slot over the confirmed one and lowers the count, leaving the old
// last slot's bytes behind: P, Q, R without P becomes count 2 with R, Q, R. Matches are offered in
// slot order, and the word ends at the first blank after it. Looking for AB in AAB checks that a
// failed partial match starts again at the second A instead of behind it.
INSTANTIATE_TEST_SUITE_P(
    search_and_delete, program_session,
    ::testing::Values(
        session{"first_entry_confirmed_last_takes_its_place", abbr, pqr, "dP\nyx",
                good + top(abbr, 3) + "\n" + search_ask + is_it("P") + "y\n" + top(abbr, 2) + "\n",
                data_file(2, slots(abbr, {"R", "Q", "R"})), 0},
        session{"candidates_in_slot_order_refused_then_confirmed", names, teams, "dLion\nnYx",
                good + top(names, 4) + "\n" + search_ask + is_it("Lions") + "n\n" +
                    is_it("Sea Lions") + "Y\n" + top(names, 3) + "\n",
                data_file(3, slots(names, {"Lions", "Tigers", "Bears", "Bears", "stale"})), 0},
        session{"all_refused_waits_for_a_key", names, teams, "dLion\n\rNkx",
                good + top(names, 4) + "\n" + search_ask + is_it("Lions") + "\r\n" +
                    is_it("Sea Lions") + "N\n" + not_found + top(names, 4) + "\n",
                teams, 0},
        session{"case_matters", abbr, data_file(1, slot("AB", 6)), "dab\nkx",
                good + top(abbr, 1) + "\n" + search_ask + not_found + top(abbr, 1) + "\n",
                data_file(1, slot("AB", 6)), 0},
        session{"match_inside_a_failed_partial_match", abbr,
                data_file(3, slots(abbr, {"AAB", "XAB", "AABAB"})), "dAB rest\nnnnkx",
                good + top(abbr, 3) + "\n" + search_ask + is_it("AAB") + "n\n" + is_it("XAB") +
                    "n\n" + is_it("AABAB") + "n\n" + not_found + top(abbr, 3) + "\n",
                data_file(3, slots(abbr, {"AAB", "XAB", "AABAB"})), 0},
        session{"word_longer_than_an_entry_never_matches", abbr, data_file(1, slot("ABCDE", 6)),
                "dABCDEF\nkx",
                good + top(abbr, 1) + "\n" + search_ask + not_found + top(abbr, 1) + "\n",
                data_file(1, slot("ABCDE", 6)), 0},
        session{"stale_tail_is_never_offered", names, teams, "dstale\nkx",
                good + top(names, 4) + "\n" + search_ask + not_found + top(names, 4) + "\n", teams,
                0},
        session{"last_entry_only_lowers_count", abbr, pqr, "dR\nyx",
                good + top(abbr, 3) + "\n" + search_ask + is_it("R") + "y\n" + top(abbr, 2) + "\n",
                data_file(2, slots(abbr, {"P", "Q", "R"})), 0},
        session{"only_entry_leaves_it_as_stale_tail", abbr, data_file(1, slot("P", 6)), "dP\nyx",
                good + top(abbr, 1) + "\n" + search_ask + is_it("P") + "y\n" + top(abbr, 0) + "\n",
                data_file(0, slot("P", 6)), 0},
        session{"empty_file_reads_the_word_and_says_nothing", abbr, empty_file, "d\n\nAB\nx",
                good + top(abbr, 0) + "\n" + search_ask + top(abbr, 0) + "\n", empty_file, 0},
        session{"word_after_1030_blanks", abbr, pqr, "d" + std::string(1030, ' ') + "Q\nyx",
                good + top(abbr, 3) + "\n" + search_ask + is_it("Q") + "y\n" + top(abbr, 2) + "\n",
                data_file(2, slots(abbr, {"P", "R", "R"})), 0},
        session{"word_line_of_5000_bytes_is_taken_whole", names, lions,
                "dBears " + std::string(5000, 'y') + "\nnkx",
                good + top(names, 4) + "\n" + search_ask + is_it("Bears") + "n\n" + not_found +
                    top(names, 4) + "\n",
                lions, 0},
        session{"word_of_5000_bytes_never_matches", abbr, pqr,
                "d" + std::string(5000, 'P') + "\nkx",
                good + top(abbr, 3) + "\n" + search_ask + not_found + top(abbr, 3) + "\n", pqr, 0},
        // A text that starts with a NUL is empty: it finds nothing.
        session{"word_starting_with_nul_matches_nothing", abbr, pqr, std::string("d\0P\nkx", 6),
                good + top(abbr, 3) + "\n" + search_ask + not_found + top(abbr, 3) + "\n", pqr, 0},
        session{"input_ends_before_the_word", abbr, pqr, "d\n",
                good + top(abbr, 3) + "\n" + search_ask, pqr, 0},
        session{"input_ends_at_the_confirmation", abbr, pqr, "dP\n",
                good + top(abbr, 3) + "\n" + search_ask + is_it("P"), pqr, 0}),
    session_name);

// The a is refused without opening a field, so Z and Enter are read as menu keys and each shows
// the menu again. That makes four menus before x leaves.
TEST(program_limits, add_to_a_full_file_is_refused) {
    for (const tool* t : {&abbr, &names}) {
        test::scratch_dir dir;
        const std::string path = dir.file(t->prof.data_file);
        // 10923 entries for abbrtool and 3277 for nametool, the upper limits named in the damage
        // messages above.
        const int full = capacity(t->prof);
        // The file has to be as long as its count claims, or it would be taken for a damaged one
        // instead of a full one.
        const std::string before =
            data_file(full, std::string(static_cast<std::size_t>(full * t->prof.slot_width), 'x'));
        test::write_file(path, before);
        test::tool_result r = test::run_tool(t->path, dir.path(), "aZ\rx");
        EXPECT_EQ(r.output, good + top(*t, full) + "\n" + add_intro +
                                "Cannot add an entry, the data file is full\n" + top(*t, full) +
                                "\n" + top(*t, full) + "\n" + top(*t, full) + "\n");
        // Compares the whole file, so a raised count or a stray slot at the end would both be
        // noticed.
        EXPECT_EQ(test::read_file(path), before);
        EXPECT_EQ(r.status, 0);
    }
}

// The last slot begins at 2 + 10922 * 6 = 65534 and ends at byte 65539, so it crosses the 64 KiB
// mark. An offset held in 16 bits would wrap within it and put the end of the name at the start of
// the file.
TEST(program_limits, last_entry_of_a_full_file_is_edited_in_place) {
    test::scratch_dir dir;
    const std::string path = dir.file("ZOL.DAT");
    std::string before = data_file(10923, std::string(std::size_t{10923} * 6, 'y'));
    test::write_file(path, before);
    test::tool_result r = test::run_tool(ABBRTOOL_PATH, dir.path(), "e10923\nLAST\rx");
    EXPECT_EQ(r.status, 0);
    std::string after = test::read_file(path);
    // Stops the test here if the length is wrong, since substr(65534) throws on a shorter string.
    // 2 + 10923 * 6 = 65540, so the edit must not lengthen the file either.
    ASSERT_EQ(after.size(), 65540U);
    EXPECT_EQ(after.substr(65534), slot("LAST", 6));
    // Covers the count and all the other slots, including the first bytes, where a wrapped write
    // would land.
    EXPECT_EQ(after.substr(0, 65534), before.substr(0, 65534));
}

// A directory where the data file should be: also fails for root.
TEST(creation_failure, abbrtool_waits_for_a_key_nametool_ends) {
    // Has its own row type because a folder stands in the file's place, so there are no bytes to
    // compare before and after.
    struct failure_case {
        const tool& t;
        std::string input;
        std::string output;
    };
    // The two programs differ here: abbrtool indents its message and waits for a key, the k in
    // "ck", while nametool ends directly after the c.
    const failure_case cases[] = {
        {abbr, "ck",
         missing + ask + "              Cannot create data file.\n\n" +
             "              Hit any Key to Continue\n"},
        {names, "c", missing + ask + "Cannot create data file.\n"},
    };
    for (const failure_case& c : cases) {
        test::scratch_dir dir;
        // Opening the folder as a data file fails first, which brings up the question; the c then
        // tries to create a file under the same name and fails too.
        std::filesystem::create_directory(dir.file(c.t.prof.data_file));
        test::tool_result r = test::run_tool(c.t.path, dir.path(), c.input);
        EXPECT_EQ(r.output, c.output);
        EXPECT_EQ(r.status, 255);
        // A failed creation must not remove or replace what already stands at that name.
        EXPECT_TRUE(std::filesystem::is_directory(dir.file(c.t.prof.data_file)));
    }
}

}  // namespace
}  // namespace league
