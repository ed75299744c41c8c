#pragma once

// qxhost new, in its parts: the options (NewOptions.cpp), the headless run that drives
// the wizard through the platform's driver (NewHeadless.cpp), what the command writes
// and remembers (NewOutput.cpp), and the command itself (NewCommand.cpp).

#include "rcp/wizard/DialogSettings.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class IUserConfigService;

namespace corvid {
class WizardDialog;
struct TemplateActions;
}

namespace qxhost::newcmd {

// What qxhost new was asked for.
struct NewRequest {
    std::string wizardId;
    std::string name;
    std::string dir;
    std::optional<std::wstring> stage;
    std::optional<std::string> import;
    std::vector<std::pair<std::wstring, std::wstring>> sets;
    std::optional<std::string> password;
    std::optional<std::string> screenshots;
    bool gui = false;
    bool force = false;
};

// Reads the words into the request; ExitOk, or ExitUsage after the usage error.
int Parse(const std::vector<std::string>& words, NewRequest& request);
// A usage error of qxhost new: prints it, answers ExitUsage.
int Misuse(const std::wstring& sentence);
// The path made absolute against the working folder.
std::string Absolute(const std::string& path);

// Drives the wizard shown in the dialog from its first page to Finish, as the request
// asks (stage, import file, list values, pictures); the modal windows are answered
// meanwhile (the password typed in). False after printing why it stopped.
bool RunHeadless(NewRequest& request, corvid::WizardDialog& dialog, rcp::wizard::DialogSettings& settings,
                 const std::string& typedTarget, const std::optional<std::wstring>& password);
// The sentence for a target that exists, and is not replaced without --force.
std::wstring ExistsSentence(const std::string& target);

// The host's store of the new-project dialog ("service_userconfigservice"); may be null.
IUserConfigService* HostStore();
// What the new-project dialog remembers between runs: the folder of the last project
// made in a window ("新建工程路径", the key the wizard's summary page writes as well) and
// the entry it was made with.
extern const std::wstring RememberedFolderKey;
extern const std::wstring RememberedEntryKey;
// The entries used last in the dialog, the most recent first ("最近新建向导1" … "5").
std::vector<std::wstring> RecentEntries(IUserConfigService& store);
void RememberRecentEntries(IUserConfigService& store, const std::vector<std::wstring>& recent);
// What the dialog's user-template menu does: the user template folder's operations
// (qxservices/UserTemplates.h), the folder opened through Qt's desktop services.
corvid::TemplateActions TemplateActions();
// Opens a folder in the desktop's file manager (Qt's desktop services: xdg-open on an X
// desktop); false when none took it.
bool OpenFolder(const std::string& folder);

// The folder the dialog starts with: the one named, else the one used last time (when
// it is still a folder); "" for neither (the host's default then).
std::string StartingFolder(const std::string& named, IUserConfigService* store);

// A headless run that names no folder leaves the folder the new-project dialog
// remembers as it was: the wizard's finish page remembers the folder of every project
// it makes, here the default one the run used.
class KeepRememberedFolder {
public:
    explicit KeepRememberedFolder(IUserConfigService* store);
    ~KeepRememberedFolder();
    KeepRememberedFolder(const KeepRememberedFolder&) = delete;
    KeepRememberedFolder& operator=(const KeepRememberedFolder&) = delete;

private:
    IUserConfigService* m_store;
    std::wstring m_folder;
};

// Prints the created project's path (as the user typed it) on standard output; ExitOk,
// or a failure when standard output is closed or full.
int PrintCreated(const std::string& path);
// Where the new project was saved and what it holds (every choice of the pages, with
// units, and the bill of quantities it was made from), in a message over nothing (the
// dialog has ended); qxhost inspect --summary behind "显示详情...". Printed when nobody
// answers. A priced project on a plateau without an altitude is said to be priced at
// ≤2000m.
void ShowCreated(const std::string& created);
// The same warning of a plateau without an altitude, as a warning line (headless runs).
void WarnOfCreated(const std::string& created);

} // namespace qxhost::newcmd
