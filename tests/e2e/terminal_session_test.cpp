// SPDX-License-Identifier: MIT
// Both programs end to end on a pseudo-terminal, as a person meets them in a
// terminal window: real key codes, the terminal's own line editing, signals
// from the keyboard, hang-up, and the settings found given back.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/named_cases.h"
#include "tests/support/pty_session.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

// What the program prints as it reaches the screen: the terminal starts a
// line for every "\n".
std::string on_screen(const std::string& printed) {
    // Only "\n" is widened, so a text that already holds "\r\n" becomes "\r\r\n". That matches a
    // program that writes both bytes itself while the terminal adds a carriage return of its own.
    std::string shown;
    for (char c : printed) shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return shown;
}

// Turns bytes into text that can be read in a failure message. Comparisons run both sides through
// it, so a mismatch prints "\x1b" or "\x07" instead of moving the cursor or ringing the bell of
// whoever reads the log.
std::string visible(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        // Where char is signed, a byte such as 0xc3 is negative: it would pass as less than 32 and
        // be printed by "%02x" as ffffffc3. The cast keeps it at 195.
        auto b = static_cast<unsigned char>(c);
        if (b == '\n') {
            // The escape is followed by a real line break, so long screens are compared and
            // printed line by line.
            out += "\\n\n";
        } else if (b < 32 || b >= 127) {
            // One escaped byte takes four characters and the terminator, so eight is ample.
            char hex[8];
            static_cast<void>(std::snprintf(hex, sizeof hex, "\\x%02x", b));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

// One move of a scripted dialogue: something done to the program or something checked about it.
// The member what decides which other member is read: sig for send_signal, neither for hang_up,
// stopped and resumed, and text for the rest. The small functions below build the steps, so that a
// script reads like the dialogue itself.
struct step {
    enum { type, shows, shows_next, hang_up, send_signal, mode, stopped, resumed, paste } what;
    std::string text;  // keys typed, text printed (before the terminal's "\r\n"), or a mode
    // Read for send_signal alone; the other steps leave it at 0.
    int sig = 0;
};

// The bytes go out as given, without on_screen: Enter has to be written "\r" and Ctrl-C "\x03". A
// plain literal ends at its first NUL byte, so keys that include NUL need a std::string built with
// an explicit length.
step keys(std::string k) {
    return {step::type, std::move(k)};
}
// Shows somewhere after what was seen before, or right after it.
step shows(const std::string& printed) {
    // The loose form: other output may come before the text, for example a menu or prompt the
    // script does not care about.
    return {step::shows, on_screen(printed)};
}
// The strict form: the runner compares everything that came since the last match, so an extra bell
// or a menu drawn twice fails the case. Scripts use it to show that a key had no other effect.
step then(const std::string& printed) {
    return {step::shows_next, on_screen(printed)};
}
// The mode is the word test::mode_of gives for the terminal's settings. The scripts use "keys",
// where each key reaches the program at once, and "lines", where the terminal edits a line and
// hands it over at Enter.
step in_mode(std::string m) {
    return {step::mode, std::move(m)};
}
// Whether the terminal was last told to mark pastes ("on") or not ("off").
step pastes_marked(std::string on_or_off) {
    // Like in_mode, this is checked once without waiting, so each script puts a shows in front of
    // it to be sure that the program has got that far.
    return {step::paste, std::move(on_or_off)};
}
// Finds the last of the two switches for bracketed paste in all the output so far, "\x1b[?2004h"
// for on and "\x1b[?2004l" for off. Output with "h" at 10 and "l" at 50 gives "off"; a further "h"
// at 90 gives "on". Output with neither gives "never", which the checks at a stop and at the end
// accept as well as "off".
std::string paste_marking(const std::string& screen) {
    const std::size_t on = screen.rfind("\x1b[?2004h");
    const std::size_t off = screen.rfind("\x1b[?2004l");
    if (on == std::string::npos) return off == std::string::npos ? "never" : "off";
    // The test against npos has to come first: npos is the largest size_t, so off > on would hold
    // for a program that had never switched marking off.
    return off != std::string::npos && off > on ? "off" : "on";
}
// The cases with this step end their script with it and set settings_given_back to false, so the
// runner does not look at the terminal's settings afterwards.
step hang_up() {
    return {step::hang_up, ""};
}
// As a job: the program has stopped, with the settings found at start-up.
step is_stopped() {
    return {step::stopped, ""};
}
// Follows is_stopped in the scripts, in cases that run with as_job set. What the program draws on
// waking is then checked with shows, since other output may stand before it.
step fg() {
    return {step::resumed, ""};
}
// Sends the signal to the program itself, whereas keys("\x03") leaves it to the terminal to turn
// the key into one. Inside this namespace the name hides the C library's signal, so an unqualified
// call here builds a step and installs no handler.
step signal(int sig) {
    return {step::send_signal, "", sig};
}

// One row of the tables below. The rows are filled by position, the first string going to the name
// in the base, so the order of the members is part of every row. A new member belongs at the end
// and needs a default, or the existing rows change meaning or stop compiling.
struct terminal_case : test::named_case {
    // A reference, not a copy: the tool described has to outlive the case.
    const tool& t;
    // The data file's content before the start. With nullopt no file is written, and the program
    // opens with its question about creating one. That differs from empty_file, which is a file
    // that exists and counts no entries.
    std::optional<std::string> before;
    // Run strictly in order, and each wait goes on from where the last one ended on the screen.
    std::vector<step> steps;
    // The whole content expected at the end. With nullopt the file must not exist, which proves
    // that the program did not create one.
    std::optional<std::string> after;
    // The exit code, or 128 plus the signal's number when a signal ended the program, as a shell
    // reports it. Leaving at the question about creating a file is expected to give 255.
    int status;
    // A set of single bytes, not a sequence: "\x1b\t" forbids every ESC and every tab. To forbid
    // NUL the string has to be built with its length.
    std::string never_shown{};  // bytes that must not reach the screen
    bool settings_given_back = true;
    // Rows fill this with designated initialisers, which C++ requires in the order of declaration:
    // .arguments before .environment, .as_job before .lang.
    test::session_options options = {};
    // How long the program may take to end after the last step. The lone Esc case lowers it to
    // 2000, so that a program that waits long for the rest of a key sequence fails.
    int ends_within_ms = 5000;
};

// GoogleTest builds the test's name from this, so a case's name may hold only letters, digits and
// underscores and has to be unique within its suite.
std::string case_name(const ::testing::TestParamInfo<terminal_case>& info) {
    return info.param.name;
}

// Holds no state: each case builds its own directory and session in the test body, so cases cannot
// affect one another through the fixture.
class terminal_session : public ::testing::TestWithParam<terminal_case> {};

// Plays one case: prepares the directory and the file, starts the program on a pseudo-terminal,
// walks through the steps and then checks what is left behind, namely the status, the terminal's
// settings, the bytes shown, the file and the errors. ASSERT is used where going on would make no
// sense, because the script has lost its place; EXPECT lets the remaining checks report too.
TEST_P(terminal_session, behaves_as_at_a_real_terminal) {
    const terminal_case& c = GetParam();
    for (const std::string& setting : c.options.environment) {
        // Preloading is done by the dynamic loader, which a statically linked program does not
        // use. The shim's signal would then never come, and the case would fail for a reason that
        // has nothing to do with the program. Calling rfind with position 0 tests for the prefix
        // alone.
        if (setting.rfind("LD_PRELOAD=", 0) == 0 && !test::loads_preloaded_libraries(c.t.path)) {
            GTEST_SKIP() << c.t.path << " is statically linked: the shim cannot be preloaded";
        }
    }
    // Declared before the session, so it is destroyed after it: the directory outlasts the program
    // that works in it.
    test::scratch_dir dir;
    const std::string path = dir.file(c.t.prof.data_file);
    // Has to happen before the session starts, since the program decides at start-up between the
    // menu and the question about creating a file.
    if (c.before) test::write_file(path, *c.before);
    // The transcripts are the dialogue's own: the line on taking a change
    // back has tests of its own.
    test::session_options options = c.options;
    // Added to a copy, because the case itself is const and shared by its suite.
    options.environment.emplace_back("LEAGUE_UNDO=off");
    test::pty_session s(c.t.path, dir.path(), options);
    test::pseudo_terminal& tty = s.tty();
    // The settings from before the program changed anything. They are the yardstick both at a stop
    // and at the end.
    const termios& before = s.settings_at_start();

    for (const step& st : c.steps) {
        switch (st.what) {
            case step::type: tty.type(st.text); break;
            case step::shows:
            case step::shows_next: {
                // Where the last match ended. It must be taken before wait_for, which moves the
                // position past the text it finds.
                std::size_t from = tty.seen();
                // Stops the case at once: keys sent to a program that is not where the script
                // expects it would only produce misleading failures further on.
                ASSERT_TRUE(tty.wait_for(st.text)) << "waited for:\n"
                                                   << visible(st.text) << "\nscreen:\n"
                                                   << visible(tty.screen());
                if (st.what == step::shows_next) {
                    // Compares the whole stretch between the two positions. If seen() was 100 and
                    // a text of 4 bytes follows directly, it becomes 104 and the two are equal.
                    // With a stray bell in between it becomes 105, and the bell shows up in the
                    // difference.
                    EXPECT_EQ(visible(tty.screen().substr(from, tty.seen() - from)),
                              visible(st.text));
                }
                break;
            }
            // Read once, with no waiting. The shows in front of this step in the scripts is what
            // makes sure that the program has reached its prompt.
            case step::mode: EXPECT_EQ(test::mode_of(tty.settings()), st.text); break;
            case step::paste: EXPECT_EQ(paste_marking(tty.screen()), st.text); break;
            case step::hang_up: tty.hang_up(); break;
            case step::send_signal: s.send_signal(st.sig); break;
            case step::stopped:
                // Without a stop there is nothing to resume, and the settings read below would be
                // those of a program still running.
                ASSERT_TRUE(s.wait_stopped()) << "screen:\n" << visible(tty.screen());
                // Both sides are compared as descriptions, so that a failure names the settings
                // that differ.
                EXPECT_EQ(test::describe(tty.settings()), test::describe(before));
                // The stop can be noticed before the program's last output has been read, so the
                // switch gets up to 5 seconds to arrive. The result of the wait is not used, as
                // the next line judges the outcome.
                if (paste_marking(tty.screen()) == "on") tty.wait_for("\x1b[?2004l", 5000);
                EXPECT_NE(paste_marking(tty.screen()), "on") << "pastes still marked when stopped";
                break;
            case step::resumed: s.resume(); break;
        }
    }
    // Comes before the checks below, which look at what the program leaves behind and mean
    // something only once it has ended.
    EXPECT_EQ(s.wait_end(c.ends_within_ms), c.status) << "screen:\n" << visible(tty.screen());
    if (c.settings_given_back) {
        EXPECT_EQ(test::describe(tty.settings()), test::describe(before));
        // The wait lets the last output in before the terminal is read.
        if (paste_marking(tty.screen()) == "on") tty.wait_for("\x1b[?2004l", 5000);
        EXPECT_NE(paste_marking(tty.screen()), "on") << "pastes still marked at the end";
    }
    // The paste switches begin with ESC themselves, so without this step every case that forbids
    // "\x1b" would fail on a program that marks pastes.
    const std::string screen = without_paste_switches(tty.screen());
    for (char b : c.never_shown) {
        EXPECT_EQ(screen.find(b), std::string::npos) << "byte " << int(b) << " shown";
    }
    // Checks both directions: a file that should be there, and one that should not have been made.
    EXPECT_EQ(std::filesystem::exists(path), c.after.has_value());
    if (c.after) {
        // Compares the whole file and not just its entries, so the count and the slots behind the
        // last counted entry matter too.
        EXPECT_EQ(visible(test::read_file(path)), visible(*c.after));
    }
    // Holds for all cases, including those ended by a signal: nothing may be reported as an error.
    EXPECT_EQ(s.errors(), "");
}

const std::string empty_file = data_file(0, "");
// One letter for each entry, so that a changed, moved or removed slot is easy to tell in a
// failure.
const std::string pqr = data_file(3, slots(abbr, {"P", "Q", "R"}));
const std::string lions = data_file(2, slots(names, {"Lions", "Tigers"}));
// Three entries that a terminal would not show as plain text: the sequence that clears the screen,
// a tab, and a byte 0xe9 that is not valid UTF-8 on its own.
const std::string controls = data_file(3, slots(names, {"\x1b[2J", "Tab\there", "Caf\xe9"}));

// Has no newline at the end, because the answer is echoed on the same line: scripts go on with
// then("y\n...") or then("n\n...").
std::string is_it(const std::string& text) {
    return "Is " + text + " the team you're looking for?: ";
}
// The underscores for the bytes still free, the line cleared behind them,
// the cursor back at their start.
std::string room(std::size_t free) {
    // For 3 free bytes this is three underscores, the sequence that clears to the end of the line,
    // and three backspaces. For 0 only the clearing sequence is left.
    return std::string(free, '_') + "\x1b[K" + std::string(free, '\b');
}

// Both tools print this when adding. The names tool prints it when editing as well.
const std::string add_prompt = "Input the league team name \n";
const std::string edit_ask = "Enter the number of the entry to change, 0 to quit\n";
// Printed by the abbreviations tool when it edits; when it adds, it prints add_prompt.
const std::string abbr_edit_prompt = "Input the ZOL team name abbreviation\n";

// A slot of 20 bytes takes 19 typed ones, so erasing R from PQR leaves room(17) and erasing Q
// leaves room(18). In "lines" mode the terminal does the editing: "3", erase, "2" hands over 2,
// and "RR", kill, "Q" hands over Q. Deleting moves later entries down and lowers the count but
// keeps the last slot, so P Q R without Q is stored as P R R with a count of 2. Literals are split
// after a hex escape when a hex digit follows, as "\x7f2" would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    keys_and_lines, terminal_session,
    ::testing::Values(
        terminal_case{
            "create_with_one_key_and_backspace_sent_as_del",
            names,
            std::nullopt,
            {shows("Enter 'C' to create a new file or 'X' to exit\n"), in_mode("keys"), keys("c"),
             shows(top(names, 0)), keys("a"), shows(add_prompt + field(names)),
             keys("PQR\x7f\x7f\r"),
             then("PQR\b" + room(17) + "\b" + room(18) + "\r\n" + top(names, 1)), keys("x")},
            data_file(1, slot("P", 20)),
            0,
            "\x7f"},
        terminal_case{"enter_and_cursor_and_function_keys_at_the_menu",
                      abbr,
                      pqr,
                      {shows(top(abbr, 3)), keys("\r"), then("\n" + top(abbr, 3)),
                       keys("\x1b[A\x1bOP\x1b[15~\x1b[1;5D\x1b[[A"), keys("l"),
                       then("\n 1 P   2 Q   3 R  \n\n" + top(abbr, 3)), keys("x")},
                      pqr,
                      0},
        terminal_case{"cursor_keys_in_the_field_store_nothing",
                      abbr,
                      empty_file,
                      {shows(top(abbr, 0)), keys("a"), shows(add_prompt + field(abbr)),
                       keys("A\x1b[D\x1bOP\x1b[3~\x1b[1;5C"
                            "B\r"),
                       then("AB\r\n" + top(abbr, 1)), keys("x")},
                      data_file(1, slot("AB", 6)),
                      0,
                      "\x1b"},
        terminal_case{"lone_esc_ends_promptly",
                      names,
                      lions,
                      {shows(top(names, 2)), keys("\x1b")},
                      lions,
                      0,
                      "",
                      true,
                      {},
                      2000},
        terminal_case{"edit_number_as_a_line_with_the_erase_key",
                      abbr,
                      pqr,
                      {shows(top(abbr, 3)), keys("e"), shows(edit_ask), in_mode("lines"),
                       keys("3\x7f"
                            "2\r"),
                       shows(abbr_edit_prompt + field(abbr)), in_mode("keys"), keys("Z\r"),
                       shows(top(abbr, 3)), keys("x")},
                      data_file(3, slots(abbr, {"P", "Z", "R"})),
                      0},
        // The number's line takes what was typed ahead behind it along.
        terminal_case{"edit_typed_ahead_in_one_go_keeps_the_number_only",
                      abbr,
                      pqr,
                      {shows(top(abbr, 3)), keys("e3\rZ\r"), shows(abbr_edit_prompt + field(abbr)),
                       keys("Y\r"), then("Y\r\n" + top(abbr, 3)), keys("x")},
                      data_file(3, slots(abbr, {"P", "Q", "Y"})),
                      0},
        terminal_case{
            "delete_word_as_a_line_with_the_kill_key",
            abbr,
            pqr,
            {shows(top(abbr, 3)), keys("d"), shows("search the database for"), in_mode("lines"),
             keys("RR\x18Q\r"), shows("Is Q the team you're looking for?: "), in_mode("keys"),
             keys("y"), then("y\nRemoved Q. Entry 3, R, is now number 2.\n" + top(abbr, 2)),
             keys("x")},
            data_file(2, slots(abbr, {"P", "R", "R"})),
            0}),
    case_name);

// Keys such as "\x03", "\x1c" and "\x1a" become signals in the terminal, while SIGTERM and SIGPIPE
// are sent directly. In the interrupted delete the signal comes from the shim, so the script ends
// at "y". AddressSanitizer refuses by default to start behind another preloaded library, hence its
// option there. With hang-up ignored, the input simply ends: the status is 0 and the unfinished
// "Lynx" is not stored. In the Ctrl-Z case P is typed before the stop and Q after it, and "PQ" in
// the file shows that the field's content survived.
INSTANTIATE_TEST_SUITE_P(
    ways_out, terminal_session,
    ::testing::Values(
        terminal_case{"ctrl_c_in_the_field",
                      abbr,
                      pqr,
                      {shows(top(abbr, 3)), keys("a"), shows(field(abbr)), keys("PQ"), then("PQ"),
                       keys("\x03")},
                      pqr,
                      128 + SIGINT},
        terminal_case{
            "ctrl_backslash_at_the_confirmation",
            names,
            lions,
            {shows(top(names, 2)), keys("d"), shows("search the database for"), keys("Lions\r"),
             shows("Is Lions the team you're looking for?: "), in_mode("keys"), keys("\x1c")},
            lions,
            128 + SIGQUIT},
        // Ctrl-C while Delete holds the lock, between its slot and its count:
        // the Delete is made whole first, then the settings go back.
        terminal_case{
            "interrupt_inside_a_delete",
            names,
            lions,
            {shows(top(names, 2)), keys("d"), shows("search the database for"), keys("Lions\r"),
             shows("Is Lions the team you're looking for?: "), keys("y")},
            data_file(1, slots(names, {"Tigers", "Tigers"})),
            128 + SIGINT,
            "",
            true,
            {.environment = {std::string("LD_PRELOAD=") + WRITE_SHIM_PATH,
                             "ASAN_OPTIONS=verify_asan_link_order=0", "LEAGUE_SHIM_SIGNAL_AT=2",
                             "LEAGUE_SHIM_SIGNAL=" + std::to_string(SIGINT)}}},
        terminal_case{"terminated_at_the_menu",
                      abbr,
                      pqr,
                      {shows(top(abbr, 3)), signal(SIGTERM)},
                      pqr,
                      128 + SIGTERM},
        // Output into a pipe whose reader has gone, while the keys come from
        // the terminal.
        terminal_case{"broken_pipe_in_the_field",
                      names,
                      lions,
                      {shows(top(names, 2)), keys("a"), shows(field(names)), signal(SIGPIPE)},
                      lions,
                      128 + SIGPIPE},
        terminal_case{"x_at_the_menu", names, lions, {shows(top(names, 2)), keys("X")}, lions, 0},
        terminal_case{
            "hang_up_in_the_field",
            abbr,
            pqr,
            {shows(top(abbr, 3)), keys("a"), shows(field(abbr)), keys("P"), then("P"), hang_up()},
            pqr,
            128 + SIGHUP,
            "",
            false},
        terminal_case{"hang_up_ignored_is_end_of_input",
                      names,
                      lions,
                      {shows(top(names, 2)), keys("a"), shows(field(names)), keys("Lynx"),
                       then("Lynx"), hang_up()},
                      lions,
                      0,
                      "",
                      false,
                      {.ignore_hang_up = true}},
        terminal_case{"ctrl_z_gives_back_and_fg_takes_keys_again",
                      abbr,
                      pqr,
                      {shows(top(abbr, 3)), keys("a"), shows(field(abbr)), keys("P"), then("P"),
                       keys("\x1a"), is_stopped(), fg(), keys("Q"), shows("Q"), keys("\r"),
                       shows(top(abbr, 4)), in_mode("keys"), keys("x")},
                      data_file(4, slots(abbr, {"P", "Q", "R", "PQ"})),
                      0,
                      "",
                      true,
                      {.as_job = true}}),
    test::case_name{});

// Controls appear in caret notation and the stray byte as <E9>, and columns are padded by what is
// shown, not by what is stored: "^[[2J" is 5 characters and gets 15 spaces, "Tab^Ihere" is 9 and
// gets 11, "Caf<E9>" is 7 and gets 13, each making 20. Searching for "[2J" still finds the entry
// by its stored bytes. The tab typed as an answer is echoed as "^I" and counts as a no; the "k"
// then merely ends the wait.
INSTANTIATE_TEST_SUITE_P(
    safe_output, terminal_session,
    ::testing::Values(terminal_case{
        "entry_texts_cannot_drive_the_terminal",
        names,
        controls,
        {shows(top(names, 3)), keys("l"),
         then("\n 1 ^[[2J" + std::string(15, ' ') + "   2 Tab^Ihere" + std::string(11, ' ') +
              "   3 Caf<E9>" + std::string(13, ' ') + "  \n\n\n" + top(names, 3)),
         keys("d"), shows("search the database for"), keys("[2J\r"),
         shows("Is ^[[2J the team you're looking for?: "), keys("\t"), then("^I\n"),
         shows("Your entry wasn't found\n"), keys("k"), then(top(names, 3)), keys("x")},
        controls,
        0,
        "\x1b\t"}),
    test::case_name{});

// The first entry is five characters in nine bytes, so anything that mixes up bytes and characters
// in the search or in the echo shows.
const std::string accented =
    data_file(2, slots(names, {"X\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", "Lions"}));
// The erase case further down spells out its own options, because it also starts with IUTF8 off.
// With that flag off, Linux erases one byte at a time: of "\xc3\xa9" the first byte would stay in
// front of the 2, and the line would no longer be a number.
const test::session_options in_utf8 = {.lang = "C.UTF-8"};
// A cell is 20 characters wide with two spaces behind it: Lions has 5 letters and gets 17 spaces
// in all, Tigers has 6 and gets 16.
const std::string lions_listed = "\n 1 Lions" + std::string(17, ' ') + " 2 Tigers" +
                                 std::string(16, ' ') + "\n\n" + top(names, 2);

// Every case lists after the key in question: a character taken as more than
// one key would show the count line and menu once more before the listing.
INSTANTIATE_TEST_SUITE_P(
    utf8_keys, terminal_session,
    ::testing::Values(
        terminal_case{"character_at_the_menu_is_one_key_and_no_command",
                      names,
                      lions,
                      {shows(top(names, 2)), keys("\xc3\xb6"), then("\n" + top(names, 2)),
                       keys("l"), then(lions_listed), keys("x")},
                      lions,
                      0,
                      "",
                      true,
                      in_utf8},
        terminal_case{
            "character_at_the_start_up_question_is_one_key",
            abbr,
            std::nullopt,
            {shows("Enter 'C' to create a new file or 'X' to exit\n"), keys("\xe6\x9d\xb1"),
             then("Enter 'C' to create a new file or 'X' to exit\n"), keys("c"),
             then("File opened and checked out good\n" + top(abbr, 0)), keys("x")},
            empty_file,
            0,
            "",
            true,
            in_utf8},
        terminal_case{
            "fullwidth_y_is_no_yes_and_one_key_ends_the_wait",
            names,
            lions,
            {shows(top(names, 2)), keys("d"), shows("search the database for"), keys("Lions\r"),
             shows("Is Lions the team you're looking for?: "), keys("\xef\xbc\xb9"),
             then("\xef\xbc\xb9\n"), shows("Your entry wasn't found\n"), keys("\xc3\xb6"),
             then(top(names, 2)), keys("l"), then(lions_listed), keys("x")},
            lions,
            0,
            "",
            true,
            in_utf8},
        terminal_case{
            "erase_in_the_edit_number_takes_a_whole_character",
            abbr,
            pqr,
            {shows(top(abbr, 3)), keys("e"), shows(edit_ask), in_mode("lines"),
             keys("\xc3\xa9\x7f"
                  "2\r"),
             shows(abbr_edit_prompt + field(abbr)), keys("Z\r"), shows(top(abbr, 3)), keys("x")},
            data_file(3, slots(abbr, {"P", "Z", "R"})),
            0,
            "",
            true,
            {.lang = "C.UTF-8", .without_iutf8 = true}},
        terminal_case{"delete_text_of_two_byte_characters",
                      names,
                      accented,
                      {shows(top(names, 2)), keys("d"), shows("search the database for"),
                       keys("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\r"),
                       shows("Is X\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 the team you're looking for?: "),
                       keys("y"),
                       then("y\nRemoved X\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9. Entry 2, Lions, is now "
                            "number 1.\n" +
                            top(names, 1)),
                       keys("x")},
                      data_file(1, slots(names, {"Lions", "Lions"})),
                      0,
                      "",
                      true,
                      in_utf8}),
    test::case_name{});

// With a code page, a UTF-8 terminal shows and takes the file's texts as
// characters, one byte each in the file.
const std::string old_names = data_file(1, slot("M\x81lr", 20));
// LC_ALL takes precedence over LANG and the other LC_ variables, so the locale is UTF-8 whatever
// else is set.
const test::session_options cp437_at_utf8 = {.arguments = {"--encoding=cp437"},
                                             .environment = {"LC_ALL=C.UTF-8"}};
// The list command holds no dialogue: it prints and ends by itself, so its case has a single step
// and sends no keys.
const test::session_options cp437_at_utf8_list = {.arguments = {"--encoding=cp437", "list"},
                                                  .environment = {"LC_ALL=C.UTF-8"}};

// In code page 437 the byte 0x81 is ü and 0x82 is é. Typing "Zé€!" stores "Z\x82!": é turns into
// one byte, and the euro sign, which the page lacks, rings once and is dropped. Under LC_ALL=C the
// two bytes of Ö ring twice. In the last case the file holds the very bytes that are typed, and
// still nothing is found. The first "x" there only ends the wait after the message, which is why
// the menu comes again before the second "x" leaves.
INSTANTIATE_TEST_SUITE_P(
    code_page, terminal_session,
    ::testing::Values(
        terminal_case{
            "listed_and_typed_as_utf8_with_a_bell_for_what_the_page_lacks",
            names,
            old_names,
            {shows(top(names, 1)), keys("l"),
             then("\n 1 M\xc3\xbclr" + std::string(16, ' ') + "  \n\n" + top(names, 1)), keys("a"),
             shows(add_prompt + field(names)), keys("Z\xc3\xa9\xe2\x82\xac!\r"),
             then("Z\xc3\xa9\a!\r\n" + top(names, 2)), keys("x")},
            data_file(2, slot("M\x81lr", 20) + slot("Z\x82!", 20)),
            0,
            "",
            true,
            cp437_at_utf8},
        terminal_case{"search_word_converted",
                      names,
                      old_names,
                      {shows(top(names, 1)), keys("d"), shows("search the database for"),
                       keys("\xc3\xbclr\r"), shows("Is M\xc3\xbclr the team you're looking for?: "),
                       keys("y"), shows(top(names, 0)), keys("x")},
                      data_file(0, slot("M\x81lr", 20)),
                      0,
                      "",
                      true,
                      cp437_at_utf8},
        // In either case as find -i finds it: the page's letters fold too.
        terminal_case{
            "search_in_either_case_folds_the_page_letters",
            names,
            old_names,
            {shows(top(names, 1)), keys("d"), shows("search the database for"),
             keys("m\xc3\x9cLR\r"), shows("Is M\xc3\xbclr the team you're looking for?: "),
             keys("y"), shows(top(names, 0)), keys("x")},
            data_file(0, slot("M\x81lr", 20)),
            0,
            "",
            true,
            cp437_at_utf8},
        terminal_case{"list_command_shows_controls_in_caret_notation",
                      names,
                      controls,
                      {shows("1 ^[[2J\n2 Tab^Ihere\n3 Caf<E9>\n")},
                      controls,
                      0,
                      "\x1b\t",
                      true,
                      {.arguments = {"list"}}},
        terminal_case{"list_command_with_a_code_page",
                      names,
                      old_names,
                      {shows("1 M\xc3\xbclr\n")},
                      old_names,
                      0,
                      "",
                      true,
                      cp437_at_utf8_list},
        // Outside a UTF-8 locale a byte beyond ASCII is no character the code
        // page can be told: each rings the bell and nothing of it is stored.
        terminal_case{"only_ascii_typed_outside_a_utf8_locale",
                      names,
                      old_names,
                      {shows(top(names, 1)), keys("a"), shows(add_prompt + field(names)),
                       keys("\xc3\x96Z\r"), then("\a\aZ\r\n" + top(names, 2)), keys("x")},
                      data_file(2, slot("M\x81lr", 20) + slot("Z", 20)),
                      0,
                      "",
                      true,
                      {.arguments = {"--encoding=cp437"}, .environment = {"LC_ALL=C"}}},
        terminal_case{
            "search_word_beyond_ascii_outside_a_utf8_locale_finds_nothing",
            names,
            data_file(1, slot("\xc3\xbc", 20)),
            {shows(top(names, 1)), keys("d"), shows("search the database for"), keys("\xc3\xbc\r"),
             shows("Your entry wasn't found\n"), keys("x"), shows(top(names, 1)), keys("x")},
            data_file(1, slot("\xc3\xbc", 20)),
            0,
            "",
            true,
            {.arguments = {"--encoding=cp437"}, .environment = {"LANG=C"}}}),
    test::case_name{});

// Keyboard habits at a terminal: a paste, a full field, Esc, Alt and Ctrl
// keys add no junk, remove no team and do not leave the program.
const std::string clubs =
    data_file(2, slots(names, {"Borussia Dortmund", "Bayern M\xc3\xbcnchen"}));
const std::string clubs_abbr = data_file(2, slots(abbr, {"BVB", "FCB"}));
// All three share a word, so a search for "Borussia" has further matches to offer after a no.
const std::string three_borussias =
    data_file(3, slots(names, {"Borussia Dortmund", "Borussia Neunkirchen", "Borussia Fulda"}));
// "BVB" occurs in each entry, so Esc at the first question leaves two matches that must not be
// asked about.
const std::string three_bvbs = data_file(3, slots(abbr, {"BVB", "BVB2", "BVBX"}));
const test::session_options utf8 = {.lang = "C.UTF-8"};

// Wraps the text as a terminal does while pastes are marked. The wrapping is sent whatever the
// program has switched on, so the script itself has to paste at a point where marking is on.
std::string pasted(const std::string& text) {
    return "\x1b[200~" + text + "\x1b[201~";
}
// A list pasted and dropped: in place of the cursor's line, the way to add
// many names.
std::string many_names_hint(const tool& t) {
    // Starts by returning to the first column and clearing the line, since the hint takes the
    // place of a half-filled field. It ends in a newline, so a script expects the field to be
    // drawn again below it.
    return std::string("\r\x1b[KTo add many names at once: ") + t.prof.program_name +
           " add - < names.txt\n";
}
// The first line has 10 bytes. It fits the names field with 9 to spare, but the abbreviations
// field takes only its first 5, "Schal".
const std::string three_lines = pasted("Schalke 04\nDortmund\nYoung Boys");
// The carriage return is the program's own output; on_screen adds the terminal's, so the screen is
// expected to show "\r\r\n" here.
const std::string search_ask =
    "Type in a string of characters for the system to search the database for\r\n";
// After this message the program waits for one key, which is not echoed and runs no command. The
// scripts send "k" or similar for it.
const std::string not_found = "Your entry wasn't found\n";
const std::string create_ask = "Enter 'C' to create a new file or 'X' to exit\n";

// A paste never stands for an Enter: "Schalke 04" is put into the field, the bell and the hint
// follow, and the field is drawn again with room(9) until a real "\r" comes. At the menu the
// pasted "d\ry\rx\r" would delete and leave if taken as keys, so a following Enter has to bring up
// the unchanged menu. The one-line "dyx" gets a bell and no hint. Forbidding "~" proves that the
// paste markers are not echoed in cases where the program's own "\x1b[K" rules out forbidding ESC.
INSTANTIATE_TEST_SUITE_P(
    pastes, terminal_session,
    ::testing::Values(
        terminal_case{"paste_in_the_field_types_its_first_line",
                      names,
                      clubs,
                      {shows(top(names, 2)), keys("a"), shows(add_prompt + field(names)),
                       pastes_marked("on"), keys(three_lines),
                       then("Schalke 04\a" + many_names_hint(names) + "Schalke 04" + room(9)),
                       keys("\r"), then("\r\n" + top(names, 3)), keys("x")},
                      data_file(3, slots(names, {"Borussia Dortmund", "Bayern M\xc3\xbcnchen",
                                                 "Schalke 04"})),
                      0,
                      "~",
                      true,
                      utf8},
        terminal_case{"paste_with_carriage_returns_in_the_field",
                      names,
                      clubs,
                      {shows(top(names, 2)), keys("a"), shows(add_prompt + field(names)),
                       keys(pasted("Schalke 04\rDortmund\rYoung Boys")),
                       then("Schalke 04\a" + many_names_hint(names) + "Schalke 04" + room(9)),
                       keys("\r"), then("\r\n" + top(names, 3)), keys("x")},
                      data_file(3, slots(names, {"Borussia Dortmund", "Bayern M\xc3\xbcnchen",
                                                 "Schalke 04"})),
                      0,
                      "~",
                      true,
                      utf8},
        terminal_case{"paste_longer_than_the_field",
                      abbr,
                      clubs_abbr,
                      {shows(top(abbr, 2)), keys("a"), shows(field(abbr)), keys(three_lines),
                       then("Schal\a" + many_names_hint(abbr) + "Schal" + room(0)), keys("\r"),
                       then("\r\n" + top(abbr, 3)), keys("x")},
                      data_file(3, slots(abbr, {"BVB", "FCB", "Schal"})),
                      0,
                      "~",
                      true,
                      utf8},
        terminal_case{
            "paste_at_the_menu_is_dropped_whole",
            names,
            clubs,
            {shows(top(names, 2)), keys(pasted("d\ry\rx\r")), then("\a" + many_names_hint(names)),
             keys("\r"), then("\n" + top(names, 2)), keys("x")},
            clubs,
            0,
            "~",
            true,
            utf8},
        terminal_case{"paste_at_the_menu_is_dropped_whole_abbr",
                      abbr,
                      clubs_abbr,
                      {shows(top(abbr, 2)), keys(pasted("dyx")), then("\a"), keys("\r"),
                       then("\n" + top(abbr, 2)), keys("x")},
                      clubs_abbr,
                      0,
                      "\x1b"},
        terminal_case{"paste_at_the_start_up_question",
                      names,
                      std::nullopt,
                      {shows(create_ask), keys(pasted("c")), then("\a"), keys("x")},
                      std::nullopt,
                      255,
                      "\x1b"},
        terminal_case{"paste_at_the_question_and_at_the_wait",
                      names,
                      clubs,
                      {shows(top(names, 2)), keys("d"), shows(search_ask), pastes_marked("off"),
                       keys("Dortmund\r"), shows(is_it("Borussia Dortmund")), pastes_marked("on"),
                       keys(pasted("y")), then("\a"), keys("n"), then("n\n" + not_found),
                       keys(pasted("x")), then("\a"), keys("k"), then(top(names, 2)), keys("x")},
                      clubs,
                      0,
                      "\x1b",
                      true,
                      utf8},
        // Pastes are not marked while a line is read: a pasted block is
        // lines, and only the first is used.
        terminal_case{"search_word_takes_the_first_line_of_a_block",
                      names,
                      clubs,
                      {shows(top(names, 2)), keys("d"), shows(search_ask), pastes_marked("off"),
                       keys("ortmund\ry\rx\r"), shows(is_it("Borussia Dortmund")), keys("n"),
                       then("n\n" + not_found), keys("k"), then(top(names, 2)), keys("x")},
                      clubs,
                      0,
                      "\x1b",
                      true,
                      utf8},
        terminal_case{"search_word_takes_the_first_line_of_a_block_abbr",
                      abbr,
                      clubs_abbr,
                      {shows(top(abbr, 2)), keys("d"), shows(search_ask), keys("VB\ry\rx\r"),
                       shows(is_it("BVB")), keys("n"), then("n\n" + not_found), keys("k"),
                       then(top(abbr, 2)), keys("x")},
                      clubs_abbr,
                      0,
                      "\x1b"}),
    test::case_name{});

// "Borussia Mö" is 12 bytes, which leaves 7 of 19. The redraw after ö is needed because it uses
// two bytes but covers one underscore: 9 were left after the M, so 8 would remain for 7 free
// bytes. "nchengl" then fills the field, and the six letters of "adbach" ring once each. Likewise
// "Eintracht Braunschw" is 19 bytes and "eig" rings three times. In the field of 5, 17 of the 22
// letters ring. Backspace still works when the field is full: one step back and "X" give "EintX".
INSTANTIATE_TEST_SUITE_P(
    full_field, terminal_session,
    ::testing::Values(
        terminal_case{"a_full_field_waits_for_enter",
                      names,
                      clubs,
                      {shows(top(names, 2)), keys("a"), shows(field(names)),
                       keys("Borussia M\xc3\xb6nchengladbach"),
                       then("Borussia M\xc3\xb6" + room(7) + "nchengl\a\a\a\a\a\a"), keys("\r"),
                       then("\r\n" + top(names, 3)), keys("x")},
                      data_file(3, slots(names, {"Borussia Dortmund", "Bayern M\xc3\xbcnchen",
                                                 "Borussia M\xc3\xb6nchengl"})),
                      0,
                      "",
                      true,
                      utf8},
        terminal_case{"keys_after_a_full_field_run_no_command",
                      names,
                      clubs,
                      {shows(top(names, 2)), keys("a"), shows(field(names)),
                       keys("Eintracht Braunschweig"), then("Eintracht Braunschw\a\a\a"),
                       keys("\r"), then("\r\n" + top(names, 3)), keys("x")},
                      data_file(3, slots(names, {"Borussia Dortmund", "Bayern M\xc3\xbcnchen",
                                                 "Eintracht Braunschw"})),
                      0,
                      "\x1b",
                      true,
                      utf8},
        terminal_case{"keys_after_a_full_field_run_no_command_abbr",
                      abbr,
                      clubs_abbr,
                      {shows(top(abbr, 2)), keys("a"), shows(field(abbr)),
                       keys("Eintracht Braunschweig"), then("Eintr" + std::string(17, '\a')),
                       keys("\x7fX\r"), then("\b" + room(1) + "X\r\n" + top(abbr, 3)), keys("x")},
                      // The erase after Backspace is the program's own
                      // escape sequence: no byte of the keys to look for.
                      data_file(3, slots(abbr, {"BVB", "FCB", "EintX"})),
                      0}),
    test::case_name{});

// Alt with a key arrives as ESC directly followed by that key, so both are sent in one step. After
// a lone "\x1b" each script waits for output before it types again; otherwise the next "x" could
// be taken as Alt-X. At the menu the proof that Alt did nothing is the "\r" after it, which must
// bring up the same menu with no output in between. At the question the two differ: Alt-Y counts
// as a no and leads to the message, while Esc ends the search at once, so "Borussia Fulda" is
// never offered.
INSTANTIATE_TEST_SUITE_P(
    esc_and_alt, terminal_session,
    ::testing::Values(
        terminal_case{"esc_leaves_add_with_nothing_written",
                      names,
                      clubs,
                      {shows(top(names, 2)), keys("a"), shows(field(names)), keys("PQ"), then("PQ"),
                       keys("\x1b"), then("\nNothing was written.\n" + top(names, 2)), keys("x")},
                      clubs,
                      0},
        terminal_case{"esc_leaves_add_with_nothing_written_abbr",
                      abbr,
                      clubs_abbr,
                      {shows(top(abbr, 2)), keys("a"), shows(field(abbr)), keys("PQ"), then("PQ"),
                       keys("\x1b"), then("\nNothing was written.\n" + top(abbr, 2)), keys("x")},
                      clubs_abbr,
                      0},
        terminal_case{"esc_leaves_edit_with_the_entry_as_it_was",
                      names,
                      clubs,
                      {shows(top(names, 2)), keys("e"), shows(edit_ask), keys("1\r"),
                       shows(add_prompt + field(names)), keys("Z"), then("Z"), keys("\x1b"),
                       then("\nNothing was written.\n" + top(names, 2)), keys("x")},
                      clubs,
                      0},
        terminal_case{"esc_leaves_edit_with_the_entry_as_it_was_abbr",
                      abbr,
                      clubs_abbr,
                      {shows(top(abbr, 2)), keys("e"), shows(edit_ask), keys("2\r"),
                       shows(abbr_edit_prompt + field(abbr)), keys("Z"), then("Z"), keys("\x1b"),
                       then("\nNothing was written.\n" + top(abbr, 2)), keys("x")},
                      clubs_abbr,
                      0},
        terminal_case{"alt_at_the_menu_does_nothing",
                      names,
                      clubs,
                      {shows(top(names, 2)), keys("\x1bx"),
                       keys("\x1b"
                            "d"),
                       keys("\x1b\xc3\xa9"), keys("\r"), then("\n" + top(names, 2)), keys("x")},
                      clubs,
                      0,
                      "",
                      true,
                      utf8},
        terminal_case{"alt_at_the_menu_does_nothing_abbr",
                      abbr,
                      clubs_abbr,
                      {shows(top(abbr, 2)), keys("\x1bX"),
                       keys("\x1b"
                            "a"),
                       keys("\r"), then("\n" + top(abbr, 2)), keys("x")},
                      clubs_abbr,
                      0},
        terminal_case{"alt_at_the_start_up_question_asks_again",
                      abbr,
                      std::nullopt,
                      {shows(create_ask),
                       keys("\x1b"
                            "c"),
                       then(create_ask), keys("\x1bx"), then(create_ask), keys("x")},
                      std::nullopt,
                      255},
        terminal_case{"alt_at_the_question_is_a_no",
                      names,
                      clubs,
                      {shows(top(names, 2)), keys("d"), shows(search_ask), keys("Dortmund\r"),
                       shows(is_it("Borussia Dortmund")), keys("\x1by"), then("\n" + not_found),
                       keys("k"), then(top(names, 2)), keys("x")},
                      clubs,
                      0},
        terminal_case{"esc_at_the_question_ends_the_search",
                      names,
                      three_borussias,
                      {shows(top(names, 3)), keys("d"), shows(search_ask), keys("Borussia\r"),
                       shows(is_it("Borussia Dortmund")), keys("n"),
                       then("n\n" + is_it("Borussia Neunkirchen")), keys("\x1b"),
                       then("\n" + top(names, 3)), keys("x")},
                      three_borussias,
                      0},
        terminal_case{"esc_at_the_question_ends_the_search_abbr",
                      abbr,
                      three_bvbs,
                      {shows(top(abbr, 3)), keys("d"), shows(search_ask), keys("BVB\r"),
                       shows(is_it("BVB")), keys("\x1b"), then("\n" + top(abbr, 3)), keys("x")},
                      three_bvbs,
                      0}),
    test::case_name{});

// The strings are built with a length because they contain NUL: the first has 15 bytes, 6 letters,
// 8 control bytes and the "\r", and so expects 8 bells and the entry "ABCDEF". The bytes to be
// kept off the screen need a length for the same reason. Under LANG=C the two bytes of é ring once
// each. "abcd" leaves one of the 5 places free, so those bells come from the bytes themselves and
// not from a full field.
INSTANTIATE_TEST_SUITE_P(
    control_keys, terminal_session,
    ::testing::Values(
        terminal_case{
            "control_bytes_in_the_field_ring",
            names,
            clubs,
            {shows(top(names, 2)), keys("a"), shows(field(names)),
             keys(std::string("A\tB\x04"
                              "C\x01"
                              "D\x0c\x15"
                              "E\0\x1d\x1f"
                              "F\r",
                              15)),
             then("A\aB\aC\aD\a\aE\a\a\aF\r\n" + top(names, 3)), keys("x")},
            data_file(3, slots(names, {"Borussia Dortmund", "Bayern M\xc3\xbcnchen", "ABCDEF"})),
            0,
            std::string("\t\x04\x01\x15\0", 5),
            true,
            utf8},
        terminal_case{"control_bytes_in_the_field_ring_abbr",
                      abbr,
                      clubs_abbr,
                      {shows(top(abbr, 2)), keys("a"), shows(field(abbr)),
                       keys(std::string("\t\x01"
                                        "ab\0c\x0b\r",
                                        8)),
                       then("\a\aab\ac\a\r\n" + top(abbr, 3)), keys("x")},
                      data_file(3, slots(abbr, {"BVB", "FCB", "abc"})),
                      0,
                      std::string("\t\x01\0\x0b", 4)},
        // A terminal under LANG=C speaks one byte a character: bytes from
        // 0x80 up are no characters to it.
        terminal_case{"high_bytes_under_c_ring",
                      abbr,
                      clubs_abbr,
                      {shows(top(abbr, 2)), keys("a"), shows(field(abbr)), keys("abcd\xc3\xa9\r"),
                       then("abcd\a\a\r\n" + top(abbr, 3)), keys("x")},
                      data_file(3, slots(abbr, {"BVB", "FCB", "abcd"})),
                      0,
                      "\xc3\xa9",
                      true,
                      {.lang = "C"}},
        terminal_case{"high_bytes_under_c_ring_names",
                      names,
                      lions,
                      {shows(top(names, 2)), keys("a"), shows(field(names)), keys("Caf\xc3\xa9!\r"),
                       then("Caf\a\a!\r\n" + top(names, 3)), keys("x")},
                      data_file(3, slots(names, {"Lions", "Tigers", "Caf!"})),
                      0,
                      "\xc3\xa9",
                      true,
                      {.lang = "C"}}),
    test::case_name{});

// While the program was stopped, other output may have reached the terminal, so on waking it
// prints its prompt again, and for a field the typed text and the remaining room as well: "Köln"
// is 5 bytes and leaves room(14). Keys typed afterwards carry on from there, as "PQ" and "R" give
// "PQR". These checks use shows, not then, to allow for what a stop leaves on the screen. The last
// case sets no UTF-8 locale, so ü appears as <C3><BC> in the message while the file keeps its
// bytes unchanged.
INSTANTIATE_TEST_SUITE_P(
    redraw, terminal_session,
    ::testing::Values(
        terminal_case{
            "ctrl_l_at_the_menu_clears_the_screen",
            names,
            clubs,
            {shows(top(names, 2)), keys("\x0c"), then("\x1b[H\x1b[2J" + top(names, 2)), keys("x")},
            clubs,
            0},
        terminal_case{
            "ctrl_l_at_the_menu_clears_the_screen_abbr",
            abbr,
            pqr,
            {shows(top(abbr, 3)), keys("\x0c"), then("\x1b[H\x1b[2J" + top(abbr, 3)), keys("x")},
            pqr,
            0},
        terminal_case{"fg_draws_the_field_again",
                      abbr,
                      pqr,
                      {shows(top(abbr, 3)), keys("a"), shows(field(abbr)), keys("PQ"), then("PQ"),
                       keys("\x1a"), is_stopped(), fg(), shows("\n" + add_prompt + "PQ" + room(3)),
                       keys("R\r"), then("R\r\n" + top(abbr, 4)), keys("x")},
                      data_file(4, slots(abbr, {"P", "Q", "R", "PQR"})),
                      0,
                      "",
                      true,
                      {.as_job = true}},
        terminal_case{"fg_draws_the_field_again_names",
                      names,
                      clubs,
                      {shows(top(names, 2)), keys("e"), shows(edit_ask), keys("2\r"),
                       shows(add_prompt + field(names)), keys("K\xc3\xb6ln"),
                       then("K\xc3\xb6" + room(16) + "ln"), keys("\x1a"), is_stopped(), fg(),
                       shows("\n" + add_prompt + "K\xc3\xb6ln" + room(14)), keys("\r"),
                       then("\r\n" + top(names, 2)), keys("x")},
                      data_file(2, slots(names, {"Borussia Dortmund", "K\xc3\xb6ln"})),
                      0,
                      "",
                      true,
                      {.as_job = true, .lang = "C.UTF-8"}},
        terminal_case{
            "fg_prints_the_prompt_of_the_number_again",
            abbr,
            pqr,
            {shows(top(abbr, 3)), keys("e"), shows(edit_ask), in_mode("lines"), keys("\x1a"),
             is_stopped(), fg(), shows("\n" + edit_ask), keys("2\r"),
             shows(abbr_edit_prompt + field(abbr)), keys("Z\r"), shows(top(abbr, 3)), keys("x")},
            data_file(3, slots(abbr, {"P", "Z", "R"})),
            0,
            "",
            true,
            {.as_job = true}},
        terminal_case{
            "fg_prints_the_prompt_of_the_word_again",
            names,
            clubs,
            {shows(top(names, 2)), keys("d"), shows(search_ask), keys("\x1a"), is_stopped(), fg(),
             shows("\n" + search_ask), keys("Dortmund\r"), shows(is_it("Borussia Dortmund")),
             keys("y"),
             then("y\nRemoved Borussia Dortmund. Entry 2, Bayern M<C3><BC>nchen, is now number "
                  "1.\n" +
                  top(names, 1)),
             keys("x")},
            data_file(1, slots(names, {"Bayern M\xc3\xbcnchen", "Bayern M\xc3\xbcnchen"})),
            0,
            "",
            true,
            {.as_job = true}}),
    test::case_name{});

}  // namespace
}  // namespace league
