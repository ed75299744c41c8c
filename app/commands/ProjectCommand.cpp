// qxhost project ...: authoring of project files for product data and tests
// (docs/project-format.md). Nobody writes verifiers, version stamps or locks by hand.

#include "../Command.h"

#include "vemo/ProjectAuthoring.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"

#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <iostream>
#include <memory>

namespace qxhost {

namespace {

using VemoProjectLib::IBillProject;
using ProjectPtr = std::unique_ptr<IBillProject, void (*)(IBillProject*)>;

ProjectPtr NewProject()
{
    return ProjectPtr(VemoProjectLib::BILLAPI_NewBillProject(), [](IBillProject* p) {
        if (p)
            p->Release();
    });
}

std::wstring W(const std::string& text)
{
    return tessel::text::FromUtf8(text);
}

int Fail(const std::wstring& message)
{
    std::cerr << "qxhost: " << tessel::text::ToUtf8(message) << "\n";
    return ExitFailure;
}

int Usage(const std::string& message)
{
    std::cerr << "qxhost: project: " << message << "\n";
    return ExitUsage;
}

// "K=V" words into SetInfo calls; false (usage) for a word without '='.
bool ApplySettings(IBillProject& project, const std::vector<std::string>& words, std::size_t from)
{
    for (std::size_t i = from; i < words.size(); ++i) {
        const std::size_t eq = words[i].find('=');
        if (eq == std::string::npos || eq == 0)
            return false;
        project.GetCommonPart()->GetProjectInfo()->SetInfo(W(words[i].substr(0, eq)), W(words[i].substr(eq + 1)),
                                                           std::wstring());
    }
    return true;
}

int Save(IBillProject& project, const std::wstring& path)
{
    if (!project.SaveAs(path))
        return Fail(project.GetLastError());
    return ExitOk;
}

int RunProject(CommandArgs& args)
{
    const std::vector<std::string>& w = args.words;
    if (w.size() < 2)
        return Usage("usage: project new|set|password|version|restricted FILE ...");
    const std::string& action = w[0];
    const std::wstring path = tessel::path::FromPosix(w[1]);
    ProjectPtr project = NewProject();
    if (!project)
        return Fail(L"内存不足");

    if (action == "new") {
        // qxhost project new FILE [--item-type T] [K=V ...]
        std::vector<std::string> settings;
        for (std::size_t i = 2; i < w.size(); ++i) {
            if (w[i] == "--item-type" && i + 1 < w.size())
                vemo::SetRootAttribute(project.get(), L"ItemTpye", W(w[++i]));
            else
                settings.push_back(w[i]);
        }
        if (!ApplySettings(*project, settings, 0))
            return Usage("settings are written KEY=VALUE");
        return Save(*project, path);
    }
    if (!project->LoadProject(path, L"", 1))
        return Fail(project->GetLastError());
    if (action == "set") {
        if (!ApplySettings(*project, w, 2))
            return Usage("settings are written KEY=VALUE");
        return Save(*project, L"");
    }
    if (action == "password") {
        // qxhost project password FILE [--project PW] [--readonly PW]; "" removes one, and
        // "-" reads it from a line of standard input (a password on the command line is
        // visible to every user of the machine).
        if (w.size() < 4)
            return Usage("usage: project password FILE [--project PW] [--readonly PW]");
        for (std::size_t i = 2; i < w.size(); i += 2) {
            if (i + 1 >= w.size() || (w[i] != "--project" && w[i] != "--readonly"))
                return Usage("usage: project password FILE [--project PW] [--readonly PW]");
            const int item = w[i] == "--project" ? 117 : 118;
            std::string password = w[i + 1];
            if (password == "-" && !std::getline(std::cin, password))
                return Fail(L"没有从标准输入读到密码");
            if (!project->GetCommonPart()->GetProjectInfo()->SetInfo(VemoProjectLib::ProjectInfoEnumToText(item),
                                                                     W(password), std::wstring()))
                return Fail(L"无法生成密码校验值");
        }
        return Save(*project, L"");
    }
    if (action == "version") {
        // qxhost project version FILE VERSION: the file then claims to be saved by VERSION.
        if (w.size() != 3)
            return Usage("usage: project version FILE VERSION");
        project->GetCommonPart()->GetProjectInfo()->SetInfo(VemoProjectLib::ProjectInfoEnumToText(98), W(w[2]),
                                                            std::wstring());
        vemo::SetStampVersionOnSave(project.get(), false);
        return Save(*project, L"");
    }
    if (action == "restricted") {
        if (w.size() != 3 || (w[2] != "on" && w[2] != "off"))
            return Usage("usage: project restricted FILE on|off");
        vemo::SetRestricted(project.get(), w[2] == "on");
        return Save(*project, L"");
    }
    return Usage("unknown action '" + action + "'");
}

} // namespace

QX_COMMAND("project", "new|set|password|version|restricted FILE [ARGS...]",
           "author project files: create one, set information items, set passwords, stamp a version", false, false,
           RunProject);

} // namespace qxhost
