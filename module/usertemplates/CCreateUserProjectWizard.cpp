#include "usertemplates/CCreateUserProjectWizard.h"

#include "common/HostFolders.h"
#include "common/ModuleSupport.h"
#include "tessel/FileToolkit.h"
#include "tessel/Log.h"
#include "vemo/common/FileMonopolize.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfoItems.h"

#include <algorithm>

namespace {

using tessel::commkit::CBLog;
using tessel::commkit::CFileToolkit;

const std::wstring NameKey = L"工程名称";

std::wstring Property(const std::map<std::wstring, std::wstring>* properties, const std::wstring& key)
{
    if (!properties)
        return {};
    auto it = properties->find(key);
    return it == properties->end() ? std::wstring() : it->second;
}

// The message with its one "%s" replaced by the value.
std::wstring Fill(const std::wstring& message, const std::wstring& value)
{
    std::wstring out = message;
    if (auto at = out.find(L"%s"); at != std::wstring::npos)
        out.replace(at, 2, value);
    return out;
}

// Host paths compare by their text, with either separator.
bool SamePathText(std::wstring a, std::wstring b)
{
    std::replace(a.begin(), a.end(), L'/', L'\\');
    std::replace(b.begin(), b.end(), L'/', L'\\');
    return a == b;
}

} // namespace

CCreateUserProjectWizard::CCreateUserProjectWizard(const std::map<std::wstring, std::wstring>* properties)
{
    if (auto settings = getDialogSettings())
        for (const wchar_t* key : {L"TemplatePath", L"templatename", L"extension"})
            settings->put(key, Property(properties, key));
}

void CCreateUserProjectWizard::createPageControls(rcp::widgets::Composite*)
{
}

bool CCreateUserProjectWizard::finishWizard()
{
    auto settings = getDialogSettings();
    if (!settings)
        return false;
    const std::wstring target =
        settings->get(L"RealProPath") + settings->get(L"ProName") + L"." + settings->get(L"extension");
    if (!CreateFromUserTemplate(target))
        return false;
    // Where the host finds the new project, as after the standard wizard.
    settings->put(L"工程文件路径", target);
    return true;
}

bool CCreateUserProjectWizard::CreateFromUserTemplate(const std::wstring& target)
{
    auto settings = getDialogSettings();
    const std::wstring templatePath =
        settings ? settings->get(L"TemplatePath") + settings->get(L"templatename") : std::wstring();
    if (!CFileToolkit::FileExist(templatePath)) {
        common::ShowWarning(L"新建工程", Fill(L"模板工程文件：%s 不存在，请重新选择。", CFileToolkit::GetDisplayPath(templatePath)));
        return false;
    }
    if (SamePathText(target, templatePath)) {
        common::ShowWarning(L"新建工程", Fill(L"新建工程文件不能是用户工程模板本身：%s，请选择其他名称或目录。", CFileToolkit::GetDisplayPath(target)));
        return false;
    }
    const std::wstring copyFailed = L"新建时拷贝用户工程模板发生错误。";
    // Held while the copy goes over the target, so a target that names the template by
    // another path (a link, the user folder the installation's is mapped to) is refused
    // as a file in use. A template someone else holds is still copied.
    CFileMonopolize heldTemplate;
    heldTemplate.reset(templatePath);

    const std::wstring workingCopy = common::NewWorkingCopyPathIn(GetTempFolder());
    common::FileRemover removeWorkingCopy(workingCopy);
    if (workingCopy.empty() || !CFileToolkit::CopyFile(templatePath, workingCopy, true)) {
        CBLog::WriteLog(0, templatePath + L" -> " + workingCopy + L"：" + copyFailed + L"（" +
                               CFileToolkit::GetLastErrorText() + L"）");
        common::ShowWarning(L"新建工程", common::WithCopyReason(copyFailed));
        return false;
    }
    if (!StampNewProject(workingCopy, NameKey, CFileToolkit::GetFileBaseName(target)))
        return false;
    const std::wstring targetFolder = CFileToolkit::GetFileDirectory(target);
    if (!targetFolder.empty() && !CFileToolkit::DirectoryExist(targetFolder))
        CFileToolkit::CreateDirectory(targetFolder);
    // Atomic: an existing project at the target stays whole when this fails, and one that
    // is open (its lock held) is refused.
    if (!CFileToolkit::CopyFile(workingCopy, target, true)) {
        CBLog::WriteLog(0, workingCopy + L" -> " + target + L"：" + copyFailed + L"（" +
                               CFileToolkit::GetLastErrorText() + L"）");
        common::ShowWarning(L"新建工程", common::WithCopyReason(copyFailed));
        return false;
    }
    return true;
}

bool CCreateUserProjectWizard::StampNewProject(const std::wstring& projectPath, const std::wstring& nameKey,
                                               const std::wstring& nameValue)
{
    const std::wstring failed = Fill(L"\n警告：新建工程：%s 失败。", nameValue);
    try {
        common::ProjectHandle project =
            common::OpenProject(&VemoProjectLib::IBillProject::LoadProject, projectPath, 1);
        if (!project) {
            common::ShowWarning(L"新建工程", failed);
            return false;
        }
        VemoProjectLib::IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
        info->SetInfo(nameKey, nameValue, L"");
        info->SetInfo(VemoProjectLib::ProjectInfoEnumToText(VemoProjectLib::kInfoCreationDate), common::FormatDate(Today()), L"");
        // A new project's amounts are its own items' under its own formulas, as after
        // every other creation: a template's stored amounts may be anything.
        const bool calculated = common::Recalculate(project.get(), projectPath);
        // A stamp that was not saved is no stamp: the copy would carry the template's name.
        if (!project->SaveAs(L"")) {
            CBLog::WriteLog(0, projectPath + L"：" + project->GetLastError());
            common::ShowWarning(L"新建工程", failed);
            return false;
        }
        if (!calculated)
            common::ShowWarning(L"新建工程", common::UncalculatedMessage);
        return true;
    } catch (...) {
        CBLog::WriteLog(0, projectPath + L"：盖章时发生异常");
        common::ShowWarning(L"新建工程", failed);
        return false;
    }
}

CCreateUserProjectWizard::Date CCreateUserProjectWizard::Today() const
{
    return tessel::commkit::CLibToolkit::GetLocalDate();
}
