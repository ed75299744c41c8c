#include "BenchProcess.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace benchproc {

long OwnPeakKiB()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long peak = -1;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            peak = std::strtol(line + 6, nullptr, 10);
    std::fclose(status);
    return peak;
}

bool RunSelf(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    static char name[] = "bench";
    argv.push_back(name);
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    return ::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) == 0 &&
           ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool RunCapture(const std::vector<std::string>& args, std::string& output)
{
    output.clear();
    if (args.empty())
        return false;
    char name[] = "/tmp/qx-bench-output-XXXXXX";
    const int file = ::mkstemp(name);
    if (file < 0)
        return false;
    ::unlink(name);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, file, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, file, STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int status = 0;
    const bool ran = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0 &&
                     ::waitpid(pid, &status, 0) == pid;
    posix_spawn_file_actions_destroy(&actions);
    char buffer[4096];
    ::lseek(file, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(file, buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    ::close(file);
    return ran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

long long CountInstructions(const std::vector<std::string>& args)
{
    std::vector<std::string> run{"/usr/bin/valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"};
    if (::access(run.front().c_str(), X_OK) != 0)
        return -1;
    run.insert(run.end(), args.begin(), args.end());
    std::string output;
    if (!RunCapture(run, output))
        return -1;
    // "==123== Collected : 1416880747". A child the program forks (Qt starting a helper)
    // reports its own count when it runs another program: the one wanted is the
    // process's whose id opens valgrind's output.
    if (output.compare(0, 2, "==") != 0)
        return -1;
    const std::size_t end = output.find("==", 2);
    if (end == std::string::npos)
        return -1;
    const std::string line = output.substr(0, end + 2) + " Collected : ";
    const std::size_t at = output.rfind(line);
    if (at == std::string::npos)
        return -1;
    return std::strtoll(output.c_str() + at + line.size(), nullptr, 10);
}

std::string OwnPath()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

} // namespace benchproc
