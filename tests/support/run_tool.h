// Runs a built program as a user would through a pipe: in a given directory,
// with a script of keys on standard input.
#pragma once

#include <string>
#include <vector>

namespace league::test {

struct tool_result {
    int status = -1;  // exit status, or 128 + signal
    std::string output;
    std::string errors;
};

tool_result run_tool(const std::string& program, const std::string& directory,
                     const std::string& input);
// The same for any command line; argv[0] is the program's path.
tool_result run_command(const std::vector<std::string>& argv, const std::string& directory,
                        const std::string& input);

}  // namespace league::test
