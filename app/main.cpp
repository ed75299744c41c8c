// qxhost: a small desktop host for the new-project module, with a command line for
// scripted, headless use. See docs/cli.md.

#include "Command.h"
#include "HostSession.h"

#include "corvid/BundleContext.h"
#include "corvid/GuiEnvironment.h"
#include "corvid/HostPaths.h"
#include "tessel/Utf8.h"

#include <QApplication>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace qxhost {

namespace {

std::vector<CommandInfo>& Registry()
{
    static std::vector<CommandInfo> commands;
    return commands;
}

void PrintUsage(std::ostream& out)
{
    out << "usage: qxhost [--home DIR] [--user DIR] COMMAND [ARGS...]\n\n"
           "  --home DIR   the installation (system and template folders); default: QX_HOME or the bundled product\n"
           "  --user DIR   the user's data (configuration, projects, temp, log); default: QX_USER or ~/.local/share/qxhost\n\n"
           "commands:\n";
    for (const CommandInfo& command : Commands())
        out << "  " << command.name << " " << command.usage << "\n      " << command.summary << "\n";
}

const CommandInfo* FindCommand(const std::string& name)
{
    for (const CommandInfo& command : Commands())
        if (name == command.name)
            return &command;
    return nullptr;
}

bool NeedsOffscreen()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return false;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(display && *display) && !(wayland && *wayland);
}

// Qt wants a private runtime folder; give it one when the session has none.
void EnsureRuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return;
    std::string folder = "/tmp/qxhost-runtime-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 0077) == 0)
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

int Fail(const std::wstring& message)
{
    std::cerr << "qxhost: " << tessel::text::ToUtf8(message) << "\n";
    return ExitFailure;
}

} // namespace

void RegisterCommand(const CommandInfo& command)
{
    Registry().push_back(command);
}

const std::vector<CommandInfo>& Commands()
{
    return Registry();
}

int Main(int argc, char** argv)
{
    std::string home;
    std::string user;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--home" || arg == "--user") {
            if (i + 1 >= argc) {
                std::cerr << "qxhost: " << arg << " needs a folder\n";
                return ExitUsage;
            }
            (arg == "--home" ? home : user) = argv[++i];
        } else if (words.empty() && (arg == "-h" || arg == "--help" || arg == "help")) {
            PrintUsage(std::cout);
            return ExitOk;
        } else {
            words.push_back(arg);
        }
    }

    std::string name = words.empty() ? std::string("gui") : words.front();
    const CommandInfo* command = FindCommand(name);
    if (!command && words.empty()) {
        PrintUsage(std::cerr);
        return ExitUsage;
    }
    if (!command) {
        std::cerr << "qxhost: unknown command '" << name << "'\n";
        PrintUsage(std::cerr);
        return ExitUsage;
    }
    if (!words.empty())
        words.erase(words.begin());
    corvid::HostPaths::Configure(home, user);

    int result = ExitOk;
    {
        std::unique_ptr<QApplication> application;
        // Without a window system nobody can answer a message box: it prints its
        // title and text on standard error and answers OK.
        const bool headless = NeedsOffscreen();
        corvid::SetNonInteractive(headless || corvid::IsNonInteractive());
        if (command->needsGui) {
            EnsureRuntimeFolder();
            if (headless)
                ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            application = std::make_unique<QApplication>(argc, argv);
            corvid::PinGuiLook();
        }

        HostSession session;
        if (command->needsModule) {
            std::wstring error;
            if (!session.StartHostServices(error))
                return Fail(error);
            if (!session.LoadPlugins(error) || !session.StartPlugins(error))
                return Fail(error);
        }
        CommandArgs args{words, &session};
        result = command->run(args);
        session.Stop();
    }
    // Services registered by plug-ins run plug-in code in their destructors: release
    // them while everything is still alive.
    corvid::BundleContext::Host().clear();
    return result;
}

} // namespace qxhost

int main(int argc, char** argv)
{
    // Running out of memory anywhere is a failure with one line, never an abort.
    try {
        return qxhost::Main(argc, argv);
    } catch (const std::bad_alloc&) {
        static const char line[] = "qxhost: 内存不足，操作未完成\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, sizeof line - 1);
        // As at a normal end: plug-in services go while the plug-ins are still there.
        try {
            corvid::BundleContext::Host().clear();
        } catch (...) {
        }
        return qxhost::ExitFailure;
    }
}
