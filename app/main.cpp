// qxhost: a small desktop host for the new-project module, with a command line for
// scripted, headless use. See docs/cli.md.

#include "Command.h"
#include "GuiApplication.h"
#include "HostSession.h"
#include "UserText.h"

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
    out << "用法：qxhost [--home DIR] [--user DIR] COMMAND [ARGS...]\n\n"
           "  --home DIR   安装目录（系统目录与模板目录）；默认取 QX_HOME，或随程序附带的产品数据\n"
           "  --user DIR   用户数据目录（配置、工程、临时文件、日志）；默认取 QX_USER，或 ~/.local/share/qxhost\n"
           "  --help       显示本说明；qxhost COMMAND --help 显示一个命令的说明\n\n"
           "命令：\n";
    for (const CommandInfo& command : Commands())
        out << "  " << command.name << " " << command.usage << "\n      " << command.summary << "\n";
    out << "\n退出码：0 成功；1 失败（标准错误输出一行原因）；2 用法错误（不改动任何文件）。\n";
}

// A usage error of the global words: the reason, then the usage line.
int Misuse(const std::string& sentence)
{
    std::cerr << "qxhost: " << sentence << "\n"
              << "用法：qxhost [--home DIR] [--user DIR] COMMAND [ARGS...]（详见 qxhost --help）\n";
    return ExitUsage;
}

// Help goes to standard output; a help nobody can read is a failure too.
int HelpWritten()
{
    std::cout.flush();
    return std::cout.good() ? ExitOk : Fail(L"无法写出说明（标准输出已关闭或已满）");
}

void PrintHelp(const CommandInfo& command)
{
    std::cout << "用法：qxhost [--home DIR] [--user DIR] " << command.name << " " << command.usage << "\n\n"
              << command.summary << "\n";
    if (command.help && *command.help)
        std::cout << "\n" << command.help;
}

const CommandInfo* FindCommand(const std::string& name)
{
    for (const CommandInfo& command : Commands())
        if (name == command.name)
            return &command;
    return nullptr;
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
    // Global options come before the command; every word after it is the command's.
    std::string home;
    std::string user;
    int at = 1;
    for (; at < argc && argv[at][0] == '-'; ++at) {
        const std::string arg = argv[at];
        if (arg == "--home" || arg == "--user") {
            if (at + 1 >= argc || !*argv[at + 1])
                return Misuse("选项 " + arg + " 需要一个目录");
            (arg == "--home" ? home : user) = argv[++at];
        } else if (arg == "-h" || arg == "--help") {
            PrintUsage(std::cout);
            return HelpWritten();
        } else {
            return Misuse("未知选项 " + Printable(arg));
        }
    }
    std::vector<std::string> words(argv + at, argv + argc);
    if (!words.empty() && words.front() == "help") {
        if (words.size() == 1) {
            PrintUsage(std::cout);
            return HelpWritten();
        }
        words = {words[1], "--help"};
    }

    std::string name = words.empty() ? std::string("gui") : words.front();
    const CommandInfo* command = FindCommand(name);
    if (!command && words.empty()) {
        PrintUsage(std::cerr);
        return ExitUsage;
    }
    if (!command)
        return Misuse("未知命令 " + Printable(name));
    if (!words.empty())
        words.erase(words.begin());
    if (AsksForHelp(words)) {
        PrintHelp(*command);
        return HelpWritten();
    }
    if (command->check)
        if (int misuse = command->check(words); misuse != ExitOk)
            return misuse;
    corvid::HostPaths::Configure(home, user);

    int result = ExitOk;
    {
        std::unique_ptr<QApplication> application;
        // Whether a person answers the message boxes is decided each time one opens,
        // from the application then running (corvid::IsNonInteractive).
        if (command->needsGui) {
            EnsureRuntimeFolder();
            // Such a command draws into files (render): the same pictures with a
            // display or without.
            ChoosePlatform(true);
            application = std::make_unique<QApplication>(argc, argv);
            corvid::PinGuiLook();
        }

        HostSession session;
        if (command->needsModule) {
            std::wstring error;
            if (!session.StartHostServices(error) || !session.LoadPlugins(error) || !session.StartPlugins(error))
                return Fail(error);
        }
        CommandArgs args{words, &session};
        result = command->run(args);
        // Writing the user's configuration at the end is part of the command.
        if (!session.Stop() && result == ExitOk)
            result = ExitFailure;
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
