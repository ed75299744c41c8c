// qxhost: a small desktop host for the new-project module, with a command line for
// scripted, headless use. See docs/cli.md.

#include "Command.h"
#include "GuiApplication.h"
#include "HostSession.h"
#include "UserText.h"

#include "corvid/BundleContext.h"
#include "corvid/GuiEnvironment.h"
#include "corvid/HostPaths.h"
#include "corvid/OldLayout.h"
#include "tessel/LogSink.h"
#include "tessel/PrivateFolder.h"
#include "tessel/Utf8.h"

#include <QApplication>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace qxhost {

namespace {

std::vector<CommandInfo>& Registry()
{
    static std::vector<CommandInfo> commands;
    return commands;
}

// Where a document the help names ("docs/host-folders.md") is: the installed copy
// (share/doc/qxhost/docs/ beside the program's bin/), else the source tree's for a
// program of the build tree, else the manual page, which every installation has.
std::string DocumentPath(const std::string& relative)
{
    struct stat st {};
#ifdef QX_INSTALLED_DOC_DIR
    const std::string installed =
        std::filesystem::path(ProgramFolder() + "/" + QX_INSTALLED_DOC_DIR + "/" + relative).lexically_normal().string();
    if (::stat(installed.c_str(), &st) == 0)
        return installed;
#endif
#ifdef QX_SOURCE_DIR
    const std::string source = std::string(QX_SOURCE_DIR) + "/" + relative;
    if (::stat(source.c_str(), &st) == 0)
        return source;
#endif
    return "man qxhost";
}

// The text with each "docs/NAME.md" it names replaced by where that document is.
std::string WithDocumentPaths(std::string text)
{
    const std::string folder = "docs/";
    for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at)) {
        std::size_t end = at + folder.size();
        while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-'))
            ++end;
        if (text.compare(end, 3, ".md") != 0) {
            at = end;
            continue;
        }
        const std::string path = DocumentPath(text.substr(at, end + 3 - at));
        text.replace(at, end + 3 - at, path);
        at += path.size();
    }
    return text;
}

const char* const UsageLine = "用法：qxhost [--home DIR] [--user DIR] [-q|-v] COMMAND [ARGS...]";

void PrintUsage(std::ostream& out)
{
    std::ostringstream text;
    text << UsageLine << "\n\n"
           "  --home DIR      安装目录（系统目录与模板目录）；默认取 QX_HOME，或随程序安装的产品数据\n"
           "  --user DIR      把用户的全部文件（配置、日志、临时文件、用户模板、工程）放在 DIR 下；\n"
           "                  默认取 QX_USER，不给时按 XDG 目录存放（见 docs/host-folders.md）\n"
           "  -q, --quiet     不显示警告、进度与完成的说明，只显示错误\n"
           "  -v, --verbose   日志中也写调试行（对象创建等），结束时显示日志文件的位置\n"
           "  -V, --version   显示版本\n"
           "  -h, --help      显示本说明；qxhost COMMAND --help 显示一个命令的说明\n"
           "选项的值可写在等号后：--user=DIR、--target=PATH。\n\n"
           "命令：\n";
    for (const CommandInfo& command : Commands())
        text << "  " << command.name << " " << command.usage << "\n      " << command.summary << "\n";
    text << "\n退出码：0 成功；1 失败（标准错误输出一行原因）；2 用法错误（不改动任何文件）。\n"
            "完整的说明：man qxhost。\n";
    out << WithDocumentPaths(text.str());
}

// A usage error of the global words: the reason, then the usage line.
int Misuse(const std::string& sentence)
{
    std::cerr << "qxhost: " << sentence << "\n" << UsageLine << "（详见 qxhost --help）\n";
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
        std::cout << "\n" << WithDocumentPaths(command.help);
}

std::vector<std::string> Split(const char* names)
{
    std::vector<std::string> words;
    std::string word;
    for (const char* c = names; c && *c; ++c) {
        if (*c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += *c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

bool IsOneOf(const std::string& word, const std::vector<std::string>& names)
{
    return std::find(names.begin(), names.end(), word) != names.end();
}

struct Verbosity {
    bool quiet = false;
    bool verbose = false;
};

// Takes -q/--quiet and -v/--verbose; false for a word that is neither.
bool TakeVerbosity(const std::string& word, Verbosity& verbosity)
{
    if (word == "-q" || word == "--quiet")
        verbosity.quiet = true;
    else if (word == "-v" || word == "--verbose")
        verbosity.verbose = true;
    else
        return false;
    return true;
}

// The command's words as its parser reads them: "--option=value" split into "--option"
// and "value" for an option that takes a value, and -q/-v taken out (they may stand
// after the command too). Values of options and everything after "--" stay as they
// are. A flag written with a value is a usage error.
int NormalizeWords(const CommandInfo& command, std::vector<std::string>& words, Verbosity& verbosity)
{
    const std::vector<std::string> valued = Split(command.valuedOptions);
    const std::vector<std::string> flags = Split(command.flagOptions);
    std::vector<std::string> out;
    bool options = true;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!options || word.size() < 2 || word[0] != '-') {
            out.push_back(word);
            continue;
        }
        if (word == "--") {
            options = false;
            out.push_back(word);
            continue;
        }
        if (TakeVerbosity(word, verbosity))
            continue;
        const std::size_t equals = word.find('=');
        if (word.rfind("--", 0) == 0 && equals != std::string::npos) {
            const std::string name = word.substr(0, equals);
            if (IsOneOf(name, flags))
                return Usage(command.name, L"选项 " + tessel::text::FromUtf8(name) + L" 不带值：" +
                                               tessel::text::FromUtf8(Printable(word)));
            if (IsOneOf(name, valued)) {
                out.push_back(name);
                out.push_back(word.substr(equals + 1));
                continue;
            }
        }
        out.push_back(word);
        if (IsOneOf(word, valued) && i + 1 < words.size())
            out.push_back(words[++i]);
    }
    words = std::move(out);
    return ExitOk;
}

// Says once where the files of the old layout went (they are also in the log and in
// the note beside the user templates).
void ReportMovedFiles(const corvid::MovedFiles& files)
{
    if (files.moved.empty() && files.left.empty())
        return;
    Warn(L"用户文件现在按 XDG 目录存放，旧版位置的文件移到新位置：");
    for (const auto& [from, to] : files.moved)
        Warn(L"  " + tessel::text::FromUtf8(from) + L" → " + tessel::text::FromUtf8(to));
    for (const auto& [path, reason] : files.left)
        Warn(L"  未移动：" + tessel::text::FromUtf8(path) + L"（" + reason + L"）");
    if (!files.note.empty())
        Warn(L"（这份清单也记在 " + tessel::text::FromUtf8(files.note) + L"）");
    else if (!files.left.empty())
        Warn(L"（没有移动的文件在下次启动时再移动）");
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
    Verbosity verbosity;
    int at = 1;
    for (; at < argc && argv[at][0] == '-'; ++at) {
        std::string arg = argv[at];
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (name == "--home" || name == "--user") {
            std::string value;
            if (equals != std::string::npos)
                value = arg.substr(equals + 1);
            else if (at + 1 < argc)
                value = argv[++at];
            if (value.empty())
                return Misuse("选项 " + name + " 需要一个目录");
            (name == "--home" ? home : user) = value;
        } else if (arg == "-h" || arg == "--help") {
            PrintUsage(std::cout);
            return HelpWritten();
        } else if (arg == "-V" || arg == "--version") {
            std::cout << "qxhost " << QX_VERSION << "\n";
            return HelpWritten();
        } else if (!TakeVerbosity(arg, verbosity)) {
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
    if (int misuse = NormalizeWords(*command, words, verbosity); misuse != ExitOk)
        return misuse;
    if (verbosity.quiet && verbosity.verbose)
        return Misuse("-q（--quiet）与 -v（--verbose）不能同用");
    if (command->check)
        if (int misuse = command->check(words); misuse != ExitOk)
            return misuse;
    SetQuiet(verbosity.quiet);
    if (verbosity.verbose)
        tessel::log::SetDebug(true);
    corvid::HostPaths::Configure(home, user);
    // The log's folder made private, or why nothing is logged.
    if (const std::wstring note = tessel::log::LogFileNote(); !note.empty())
        Warn(note);
    // A user of the single-folder layout of earlier versions finds their files where
    // they belong now, once.
    ReportMovedFiles(corvid::MoveOldLayout());
    // The folders of working copies are the user's alone: nobody else can put a link or
    // a file where a working copy of the user's project goes.
    if (command->needsModule)
        for (const auto& [folder, what] : {std::pair{corvid::HostPaths::TempFolder(), L"临时文件夹"},
                                           std::pair{corvid::HostPaths::ShareDataFolder(), L"共享数据文件夹"}}) {
            const tessel::file::FolderState state = tessel::file::PreparePrivateFolder(folder, what);
            if (state.check == tessel::file::FolderState::Check::Refused)
                return Fail(state.message);
            if (state.check == tessel::file::FolderState::Check::MadePrivate)
                Warn(state.message);
        }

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
        std::wstring error;
        // A start that fails ends the run as every run ends, below: the plug-ins that did
        // start release their services while they are still there.
        if (command->needsModule &&
            (!session.StartHostServices(error) || !session.LoadPlugins(error) || !session.StartPlugins(error))) {
            result = Fail(error);
        } else {
            CommandArgs args{words, &session, verbosity.verbose};
            result = command->run(args);
        }
        // Writing the user's configuration at the end is part of the command.
        if (!session.Stop() && result == ExitOk)
            result = ExitFailure;
    }
    // Services registered by plug-ins run plug-in code in their destructors: release
    // them while everything is still alive.
    corvid::BundleContext::Host().clear();
    // Only a log that was written is named.
    if (verbosity.verbose) {
        if (tessel::log::LogWritable())
            std::cerr << "qxhost: 日志文件：" << Printable(tessel::log::GetLogFile()) << "\n";
        else
            std::cerr << "qxhost: 没有写日志："
                      << Printable(tessel::text::ToUtf8(tessel::log::LogFileNote().empty() ? L"日志文件无法打开"
                                                                                            : tessel::log::LogFileNote()))
                      << "\n";
    }
    return result;
}

} // namespace qxhost

int main(int argc, char** argv)
{
    // A reader that went away (qxhost … | head) and the file size limit (ulimit -f) end
    // a write with an error the command reports (EPIPE, EFBIG: "文件太大"), never the
    // process with a signal and no word.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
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
