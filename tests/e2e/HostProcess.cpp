#include "HostProcess.h"

#include "TestEnv.h"

#include <cstdlib>
#include <sys/wait.h>

namespace qxtest {

namespace {

std::string Quote(const std::string& word)
{
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment, const std::string* input)
{
    TempDir dir;
    if (input)
        WriteFile(dir.file("in"), *input);
    std::string command = "env";
    for (const std::string& assignment : environment)
        command += " " + Quote(assignment);
    command += " " + Quote(program);
    for (const std::string& arg : args)
        command += " " + Quote(arg);
    command += " <" + (input ? Quote(dir.file("in")) : std::string("/dev/null")) + " >" + Quote(dir.file("out")) + " 2>" + Quote(dir.file("err"));
    int status = std::system(command.c_str());
    ProcessResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(dir.file("out"));
    result.err = ReadFile(dir.file("err"));
    return result;
}

ProcessResult RunHost(const std::string& userFolder, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment)
{
    std::vector<std::string> all = {"--user", userFolder};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(QXHOST_PATH, all, environment);
}

} // namespace qxtest
