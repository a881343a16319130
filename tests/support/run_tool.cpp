#include "tests/support/run_tool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace league::test {

tool_result run_tool(const std::string& program, const std::string& directory,
                     const std::string& input) {
    return run_command({program}, directory, input);
}

tool_result run_command(const std::vector<std::string>& argv, const std::string& directory,
                        const std::string& input) {
    // Files rather than pipes: the script can be any size and nothing blocks.
    scratch_dir io;
    write_file(io.file("in"), input);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int in = ::open(io.file("in").c_str(), O_RDONLY);
        int out = ::open(io.file("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(io.file("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::chdir(directory.c_str()) != 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0) {
    }
    tool_result result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.output = read_file(io.file("out"));
    result.errors = read_file(io.file("err"));
    return result;
}

}  // namespace league::test
