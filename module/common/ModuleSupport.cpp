#include "common/ModuleSupport.h"

#include "common/PluginAccess.h"
#include "rcp/widgets/Display.h"
#include "rcp/widgets/MessageBoxW.h"
#include "rcp/workbench/WorkbenchPlugin.h"
#include "tessel/FileToolkit.h"
#include "tessel/LibToolkit.h"
#include "tessel/Log.h"
#include "vemo/model/BillApi.h"

#include <algorithm>

namespace common {

CServiceLocator* Locator()
{
    IPluginAccess* plugin = DefaultPlugin();
    return plugin ? plugin->getServiceLocator() : nullptr;
}

tessel::share_ptr<rcp::ImageDescriptor> PageImage(const std::wstring& pageClassKey)
{
    IPluginAccess* plugin = DefaultPlugin();
    return plugin ? plugin->GetPageImageDescriptor(pageClassKey) : rcp::WorkbenchPlugin::getImageDescriptor(L"");
}

void ShowWarning(const std::wstring& title, const std::wstring& text, int style)
{
    using namespace rcp::widgets;
    Display* display = Display::getCurrent();
    MessageBoxW box(display ? display->getActiveShell() : nullptr, style);
    box.setTitle(title);
    box.setMessage(text);
    box.open();
}

std::wstring WithCopyReason(const std::wstring& message)
{
    const std::wstring reason = tessel::commkit::CFileToolkit::GetLastErrorReason();
    return reason.empty() ? message : message + L"（" + reason + L"）";
}

bool Recalculate(VemoProjectLib::IBillProject* project, const std::wstring& label)
{
    CServiceLocator* locator = Locator();
    auto service = locator && project ? locator->GetProjectCalcService() : nullptr;
    if (!service)
        return true;
    auto calculator = service->GetProjectCalculator(project->GetProjectKey(), 1);
    if (auto extended = tessel::dynamic_share_cast<bll::calc::IProjectCalculatorEx>(calculator)) {
        if (!extended->Recalculate()) {
            tessel::commkit::CBLog::WriteLog(0, label + L"：工程计算未全部完成");
            return false;
        }
    }
    return true;
}

void ReplaceAll(std::wstring& text, const std::wstring& what, const std::wstring& with)
{
    if (what.empty())
        return;
    for (std::size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

bool LeavesFolder(const std::wstring& value)
{
    return std::any_of(value.begin(), value.end(), [](wchar_t c) {
        return c == L'\\' || c == L'/' || c == L':' || c < 0x20 || (c >= 0x7F && c <= 0x9F);
    });
}

std::wstring FormatDate(const tessel::commkit::CDate& date)
{
    return std::to_wstring(date.year) + L"-" + std::to_wstring(date.month) + L"-" + std::to_wstring(date.day);
}

VemoProjectLib::IBillProjectInfo* ProjectInfoOf(VemoProjectLib::IBillProject* project)
{
    VemoProjectLib::IBillCommonPart* common = project ? project->GetCommonPart() : nullptr;
    return common ? common->GetProjectInfo() : nullptr;
}

std::wstring MakeWorkingCopyPath(const std::wstring& folder)
{
    return folder + tessel::commkit::CLibToolkit::CreateGuid() + L".trpt";
}

std::wstring NewWorkingCopyPathIn(const std::wstring& folder)
{
    using tessel::commkit::CFileToolkit;
    try {
        const std::wstring formatted = CFileToolkit::FormatDirectory(folder);
        if (formatted.empty())
            return {};
        if (!CFileToolkit::DirectoryExist(formatted))
            CFileToolkit::CreateDirectory(formatted);
        return MakeWorkingCopyPath(formatted);
    } catch (...) {
        return {};
    }
}

void ProjectCloser::operator()(VemoProjectLib::IBillProject* project) const noexcept
{
    if (!project)
        return;
    try {
        project->Close();
    } catch (...) {
        // Release closes too; nothing else can be done here.
    }
    project->Release();
}

ProjectHandle NewProject()
{
    return ProjectHandle(VemoProjectLib::BILLAPI_NewBillProject());
}

ProjectHandle OpenProject(OpenOperation open, const std::wstring& path, int mode)
{
    try {
        ProjectHandle project = NewProject();
        if (project && ((*project).*open)(path, L"", mode))
            return project;
        if (project)
            tessel::commkit::CBLog::WriteLog(0, path + L"：" + project->GetLastError());
    } catch (...) {
    }
    return nullptr;
}

FileRemover::~FileRemover()
{
    using tessel::commkit::CFileToolkit;
    if (m_path.empty() || !CFileToolkit::FileExist(m_path))
        return;
    if (!CFileToolkit::DeleteFile(m_path))
        tessel::commkit::CBLog::WriteLog(0, L"无法删除临时文件：" + m_path);
}

} // namespace common
