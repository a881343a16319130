// SPDX-License-Identifier: MIT
// A symbolic link that another user planted at the data file's name in a
// shared folder (sticky, writable by all, as /tmp is) to a file only root
// may touch: no command and no dialogue follows it, whatever the kernel's
// fs.protected_symlinks says, and the file it leads to keeps every byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/built_tools.h"
#include "tests/support/run_tool.h"
#include "tests/support/scratch_dir.h"

namespace league {
namespace {

using namespace test;

constexpr const char* refusal =
    "a symbolic link in a shared folder, owned by another user; not followed";

// A drop folder like /tmp, the link in it made by nobody, and root's file.
class planted {
public:
    explicit planted(const tool& t)
        : drop_(dir_.file("drop")), secret_(dir_.file("secret")), name_(t.prof.data_file) {
        ::chmod(dir_.path().c_str(), 0755);
        // "Te" reads as a count inside both capacities' reach of a repair.
        write_file(secret_, "Team sheet: keep out\n");
        ::chmod(secret_.c_str(), 0600);
        ::mkdir(drop_.c_str(), 0700);
        ::chmod(drop_.c_str(), 01777);
        const tool_result r = run_command({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                           "--clear-groups", "/bin/ln", "-s", secret_, name_},
                                          drop_, "");
        made_ = r.status == 0;
        why_ = r.errors;
    }
    bool made() const { return made_; }
    const std::string& why() const { return why_; }
    const std::string& drop() const { return drop_; }
    std::string secret() const { return read_file(secret_); }

private:
    scratch_dir dir_;
    std::string drop_;
    std::string secret_;
    std::string name_;
    bool made_ = false;
    std::string why_;
};

bool can_plant() {
    return ::access("/usr/bin/setpriv", X_OK) == 0 && ::geteuid() == 0;
}

TEST(planted_link, is_refused_by_every_command) {
    if (!can_plant()) GTEST_SKIP() << "needs root and setpriv (util-linux) to act as nobody";
    for (const tool* t : {&abbr, &names}) {
        planted p(*t);
        ASSERT_TRUE(p.made()) << p.why();
        const std::string told =
            std::string(t->prof.program_name) + ": " + t->prof.data_file + ": " + refusal + "\n";
        const std::vector<std::vector<std::string>> commands = {
            {"check"},    {"repair"},         {"repair", "--force"}, {"list"},  {"find", "e"},
            {"add", "X"}, {"edit", "1", "X"}, {"delete", "1"},       {"create"}};
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(std::string(t->prof.program_name) + " " + command[0] +
                         (command.size() > 1 ? " " + command[1] : ""));
            std::vector<std::string> argv = {t->path};
            argv.insert(argv.end(), command.begin(), command.end());
            const tool_result r = run_command(argv, p.drop(), "");
            // find ends as grep does: 2 when it cannot tell.
            EXPECT_EQ(r.status, command[0] == "find" ? 2 : 1);
            EXPECT_EQ(r.output, "");
            EXPECT_EQ(r.errors, told);
            EXPECT_EQ(p.secret(), "Team sheet: keep out\n");
        }
    }
}

// Through a pipe the question stays, and C fails as a refused creation.
TEST(planted_link, is_refused_by_the_dialogue_through_a_pipe) {
    if (!can_plant()) GTEST_SKIP() << "needs root and setpriv (util-linux) to act as nobody";
    for (const tool* t : {&abbr, &names}) {
        SCOPED_TRACE(t->prof.program_name);
        planted p(*t);
        ASSERT_TRUE(p.made()) << p.why();
        const std::string told =
            std::string(t->prof.program_name) + ": " + t->prof.data_file + ": " + refusal + "\n";
        const tool_result left = run_tool(t->path, p.drop(), "x");
        EXPECT_EQ(left.status, 255);
        EXPECT_EQ(left.output,
                  "Cannot open data file.\nEnter 'C' to create a new file or 'X' to exit\n");
        EXPECT_EQ(left.errors, told);
        const tool_result created = run_tool(t->path, p.drop(), "c ");
        EXPECT_EQ(created.status, 255);
        EXPECT_EQ(created.output, std::string("Cannot open data file.\nEnter 'C' to create a new "
                                              "file or 'X' to exit\n") +
                                      t->prof.create_failure.text);
        EXPECT_EQ(created.errors, told + told);
        EXPECT_EQ(p.secret(), "Team sheet: keep out\n");
    }
}

}  // namespace
}  // namespace league
