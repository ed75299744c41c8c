// From a program's start to its first window drawn: qxhost new --gui (the new-project
// dialog) and qxhost new --gui --wizard (an entry's wizard) beside the floor, a bare Qt
// Widgets program showing a QWizard (bare_wizard). Each iteration is a whole process on
// a private X server (Xvfb, started by the bench; Qt's offscreen platform when there is
// none), ended by the bench's Qt plug-in (bench/drawn) the moment its first window has
// been drawn, so the product and the floor are timed to the same event with no hook of
// their own. The processes run as Google Benchmark repetitions in random interleaving,
// then each is counted by callgrind.
//
//   taskset -c 10,11 build/bin/launch_bench [--offscreen] [google benchmark options]

#include "BenchProcess.h"
#include "BenchSummary.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::string g_folder;

struct Launch {
    const char* name;
    std::vector<std::string> args;
};
std::vector<Launch> g_launches;

// Spawns args with its output to /dev/null and waits for it at most timeoutMs; answers
// the milliseconds from the spawn to its exit with 0, or -1 (failed, or killed when it
// took too long: a window that is never drawn).
double RunTimed(const std::vector<std::string>& args, int timeoutMs)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    bool ended = true;
    if (handle >= 0) {
        pollfd wait{handle, POLLIN, 0};
        ended = ::poll(&wait, 1, timeoutMs) == 1;
        ::close(handle);
    }
    if (!ended)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

void BM_Launch(benchmark::State& state, const Launch* launch)
{
    for (auto _ : state) {
        const double ms = RunTimed(launch->args, 20000);
        if (ms < 0) {
            state.SkipWithError("the program failed or drew no window");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}

// Starts Xvfb on a display it chooses (-displayfd) and answers its process, or 0.
pid_t StartXvfb(std::string& display)
{
    if (::access("/usr/bin/Xvfb", X_OK) != 0)
        return 0;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return 0;
    // The write end goes to the server as a descriptor of its own (dup2 clears
    // close-on-exec), one that is not the pipe's.
    const int serverEnd = pipe[1] == 3 ? 4 : 3;
    std::vector<std::string> args{"/usr/bin/Xvfb", "-displayfd", std::to_string(serverEnd), "-screen", "0",
                                  "1280x1024x24", "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], serverEnd);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        return 0;
    }
    std::string number;
    char c;
    pollfd wait{pipe[0], POLLIN, 0};
    while (::poll(&wait, 1, 10000) == 1 && ::read(pipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(pipe[0]);
    if (number.empty()) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return 0;
    }
    display = ":" + number;
    return pid;
}

} // namespace

int main(int argc, char** argv)
{
    bool offscreen = false;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--offscreen") == 0)
            offscreen = true;
        else
            rest.push_back(argv[i]);
    }
    char pattern[] = "/tmp/qx-launch-bench-XXXXXX";
    if (!::mkdtemp(pattern))
        return 1;
    g_folder = pattern;
    std::filesystem::create_directories(g_folder + "/runtime");
    std::filesystem::permissions(g_folder + "/runtime", std::filesystem::perms::owner_all);
    std::filesystem::create_directories(g_folder + "/projects");

    std::string display;
    const pid_t server = offscreen ? 0 : StartXvfb(display);
    if (server) {
        ::setenv("DISPLAY", display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        std::printf("launch_bench: windows drawn on Xvfb %s\n", display.c_str());
    } else {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::printf("launch_bench: windows drawn offscreen%s\n", offscreen ? "" : " (no Xvfb)");
    }
    ::setenv("QT_PLUGIN_PATH", QX_BENCH_DRAWN_DIR, 1);
    ::setenv("QT_QPA_GENERIC_PLUGINS", "qxdrawn", 1);
    ::setenv("XDG_RUNTIME_DIR", (g_folder + "/runtime").c_str(), 1);
    ::unsetenv("QX_NONINTERACTIVE");

    const std::string qxhost = QXHOST_PATH;
    g_launches = {
        {"bare", {BARE_WIZARD_PATH}},
        {"dialog", {qxhost, "--user", g_folder + "/user-dialog", "new", "--gui", "--dir", g_folder + "/projects"}},
        {"wizard",
         {qxhost, "--user", g_folder + "/user-wizard", "new", "--gui", "--wizard", "qd.newwizard.tb", "--name",
          "新建工程", "--dir", g_folder + "/projects"}},
    };
    int status = 0;
    // Each drawn once first: a program that never draws would hang every repetition.
    for (const Launch& launch : g_launches)
        if (RunTimed(launch.args, 60000) < 0) {
            std::fprintf(stderr, "launch_bench: %s: the program failed or drew no window\n", launch.name);
            status = 1;
        }
    if (status == 0) {
        for (const Launch& launch : g_launches)
            benchmark::RegisterBenchmark((std::string("BM_Launch/") + launch.name).c_str(),
                                         [&launch](benchmark::State& state) { BM_Launch(state, &launch); })
                ->UseManualTime()
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
        const std::vector<benchproc::Figure> figures = {
            {"launch to the new-project dialog drawn (qxhost new --gui) vs a bare QWizard", "BM_Launch/dialog",
             "BM_Launch/bare", 1.15},
            {"launch to the wizard drawn (qxhost new --gui --wizard) vs a bare QWizard", "BM_Launch/wizard",
             "BM_Launch/bare", 1.15},
        };
        const std::vector<benchproc::InstructionFigure> instructions = {
            {"launch to the new-project dialog drawn vs a bare QWizard", g_launches[1].args, g_launches[0].args, 0},
            {"launch to the wizard drawn vs a bare QWizard", g_launches[2].args, g_launches[0].args, 0},
        };
        int count = static_cast<int>(rest.size());
        if (benchproc::RunWithSummary(count, rest.data(), figures, 15, instructions) == 0)
            status = 1;
    }
    if (server) {
        ::kill(server, SIGTERM);
        ::waitpid(server, nullptr, 0);
    }
    std::filesystem::remove_all(g_folder);
    return status;
}
