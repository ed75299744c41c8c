#pragma once

// Sub-commands of qxhost. Each lives in its own file under app/commands/ and
// registers itself with QX_COMMAND; main dispatches on the first word.

#include <string>
#include <vector>

namespace qxhost {

class HostSession;

// Exit codes: 0 success, 1 a failure the user caused or can fix (one clear line on
// standard error), 2 misuse (unknown option, missing or extra argument). A command
// never sees "--help": main answers it from CommandInfo::help without touching a file.
enum ExitCode { ExitOk = 0, ExitFailure = 1, ExitUsage = 2 };

struct CommandArgs {
    // Words after the command name (the global options come before it).
    std::vector<std::string> words;
    // The session: host paths configured; the GUI application exists when the
    // command asked for it; the module is loaded when the command asked for it.
    HostSession* session = nullptr;
    // -v/--verbose was given (before or after the command): a command may show more.
    bool verbose = false;
};

struct CommandInfo {
    const char* name;
    const char* usage;   // one line: arguments and options
    const char* summary; // one line: what it does
    const char* help;    // what "qxhost NAME --help" prints after the usage line
    bool needsGui;       // create the QApplication (offscreen) before running
    bool needsModule;    // load and start the module before running
    // Checks the words before anything starts (no folder, log or configuration is
    // touched); answers ExitOk, or prints a usage error and answers ExitUsage. May be null.
    int (*check)(const std::vector<std::string>& words);
    int (*run)(CommandArgs&);
    // The command's options that take a value and its flags, separated by blanks
    // ("--target", "--progress"): main accepts "--target=PATH" for "--target PATH"
    // before the command sees its words, and refuses "--progress=…".
    const char* valuedOptions = "";
    const char* flagOptions = "";
};

void RegisterCommand(const CommandInfo& command);
const std::vector<CommandInfo>& Commands();

struct CommandRegistrar {
    explicit CommandRegistrar(const CommandInfo& command) { RegisterCommand(command); }
};

} // namespace qxhost

#define QX_COMMAND_CONCAT2(a, b) a##b
#define QX_COMMAND_CONCAT(a, b) QX_COMMAND_CONCAT2(a, b)
#define QX_COMMAND(...) \
    static ::qxhost::CommandRegistrar QX_COMMAND_CONCAT(qxCommandRegistrar_, __LINE__){::qxhost::CommandInfo{__VA_ARGS__}}
