#include "usertemplates/CLoadNewWizardService.h"

#include "common/HostFolders.h"
#include "common/ModuleSupport.h"
#include "rcp/workbench/WorkbenchPlugin.h"
#include "tessel/FileToolkit.h"
#include "tessel/Log.h"
#include "tessel/Xml.h"
#include "usertemplates/CNewUserProjectWizardDescriptor.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfoItems.h"
#include "vemo/toolkit/CommonToolkit.h"

namespace {

using tessel::commkit::CBLog;
using tessel::commkit::CFileToolkit;

const std::wstring UserProjectCategory = L"00corvid.category.UserProject";
constexpr int PhaseCode = 3;
const std::vector<int> SummaryCodes = {6, 5, 3, 7, 8, 88};

std::wstring SummaryText(VemoProjectLib::IBillProjectInfo& info, int code)
{
    using namespace VemoProjectLib;
    switch (code) {
    case 6: return info.GetInfo(L"工程性质", L"");
    case 5: return bpBillPrjStyleEnumToText(info.GetBillProjectStyle());
    case 3:
        return CCommonToolkit::ChangePrjPhaseTypeName(info.GetInfo(ProjectInfoEnumToText(kInfoBillStandard), L""),
                                                      bpProjectTypeToText(info.GetProjectType()));
    case 7:
        // A coal-fired plant has no voltage level of its own.
        if (bpBillPrjStyleEnumToText(info.GetBillProjectStyle()) == L"燃煤发电工程")
            return {};
        return bpProjectVoltageEnumToText(info.GetVoltageLevel());
    case 8: return info.GetInfo(L"地区类型", L"");
    case 88: return bpBillSpeTypeEnumToText(info.GetProfession());
    default: return {};
    }
}

} // namespace

void CLoadNewWizardService::LoadNewWizards()
{
    if (CServiceLocator* locator = common::Locator())
        if (auto listener = locator->GetSoftwareListenerService())
            listener->NotifyEvent(L"加载向导前", 0);
    m_codes.clear();
    m_registry = tessel::dynamic_share_cast<rcp::WizardRegistry>(rcp::WorkbenchPlugin::getDefault()->getWizardRegistry());
    if (!m_registry)
        return;
    RemoveUserTemplateWizards();
    ScanUserTemplates(GetUserTemplateExtension(), GetUserTemplateFolder());
}

std::wstring CLoadNewWizardService::GetUserTemplateFolder()
{
    return CFileToolkit::FormatDirectory(GetPluginTemplateFolder(L"")) + L"用户模板\\工程模板\\";
}

std::wstring CLoadNewWizardService::GetUserTemplateExtension()
{
    tessel::access::CXmlDocument document;
    (void)CFileToolkit::TakeReadError();
    if (!document.LoadFile(GetSystemFolder() + L"System.xmd", 1)) {
        // One that is there but cannot be read is said, as what it is.
        if (const std::wstring readError = CFileToolkit::TakeReadError(); !readError.empty())
            common::ShowWarning(L"用户工程模板", L"系统配置文件无法读取，用户模板按所有文件列出：\n" + readError);
        return {};
    }
    tessel::access::CXmlElement list = document.GetElementRoot().GetChildElement(L"TemplateExtendNameList");
    for (const auto& element : list.GetChildElements())
        if (element.GetElementName() == L"用户工程模板")
            return element.GetElementText();
    return {};
}

void CLoadNewWizardService::RemoveUserTemplateWizards()
{
    for (const auto& descriptor : m_registry->getWizards())
        if (descriptor && descriptor->getCategory() == UserProjectCategory)
            m_registry->RemoveWizardDescriptor(descriptor);
}

void CLoadNewWizardService::ScanUserTemplates(const std::wstring& extension, const std::wstring& folder)
{
    m_codes.insert(m_codes.end(), SummaryCodes.begin(), SummaryCodes.end());
    for (const auto& entry : CFileToolkit::FindFiles(folder + L"*" + extension)) {
        if (entry.isDirectory)
            continue;
        const std::wstring templatePath = folder + entry.name;
        std::vector<std::wstring> texts;
        if (!ReadTemplateSummary(templatePath, m_codes, texts) || texts.size() != m_codes.size()) {
            common::ShowWarning(L"用户工程模板", L"获取用户模板基本属性失败");
            continue;
        }
        const std::wstring profession = texts.back();
        texts.pop_back();
        if (profession == L"核电") {
            std::vector<std::wstring> phaseOnly;
            for (std::size_t i = 0; i < texts.size(); ++i)
                if (m_codes[i] == PhaseCode)
                    phaseOnly.push_back(texts[i]);
            texts = std::move(phaseOnly);
        }

        // The name part with its extension: the extension text starts with its dot and
        // the title ends before its first occurrence. A name without extension is its
        // own title.
        const std::wstring fileName = entry.name;
        const std::wstring extensionText = CFileToolkit::GetFileExtendName(fileName);
        const std::wstring title =
            extensionText.empty() ? fileName : fileName.substr(0, fileName.find(extensionText));
        auto descriptor = std::make_shared<CNewUserProjectWizardDescriptor>();
        if (auto* properties = descriptor->GetProperties()) {
            (*properties)[L"wizardid"] = templatePath;
            (*properties)[L"title"] = title;
            (*properties)[L"subtitle"] = JoinTexts(texts, L" ");
            (*properties)[L"category"] = UserProjectCategory;
            (*properties)[L"extension"] = extensionText.empty() ? std::wstring() : extensionText.substr(1);
            (*properties)[L"icon"] = L"toolicon16\\wizard.png";
            (*properties)[L"newfilepath"] = L"";
            (*properties)[L"newfilename"] = L"";
            (*properties)[L"TemplatePath"] = folder;
            (*properties)[L"templatename"] = fileName;
            (*properties)[L"startPageName"] = title;
        }
        m_registry->AddWizardDescriptor(descriptor);
    }
}

bool CLoadNewWizardService::ReadTemplateSummary(const std::wstring& templatePath, const std::vector<int>& codes,
                                                std::vector<std::wstring>& texts)
{
    if (!CFileToolkit::FileExist(templatePath))
        return false;
    const std::wstring copy = common::NewWorkingCopyPathIn(GetTempFolder());
    // Deleted on every path; the project is closed before (declared after it).
    common::FileRemover removeCopy(copy);
    if (copy.empty() || !CFileToolkit::CopyFile(templatePath, copy, true)) {
        CBLog::WriteLog(0, templatePath + L" -> " + copy + L"：用户模板的临时文件无法创建");
        return false;
    }
    {
        common::ProjectHandle project = common::OpenProject(&VemoProjectLib::IBillProject::Open, copy, 0);
        if (!project) {
            common::ShowWarning(L"新建工程", L"打开工程工程失败！");
            return false;
        }
        try {
            VemoProjectLib::IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
            for (int code : codes)
                texts.push_back(SummaryText(*info, code));
        } catch (...) {
            texts.clear();
            return false;
        }
    }
    return CFileToolkit::DeleteFile(copy);
}

std::wstring CLoadNewWizardService::JoinTexts(const std::vector<std::wstring>& texts, const std::wstring& separator)
{
    std::wstring joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += texts[i];
    }
    return joined;
}
