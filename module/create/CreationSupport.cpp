#include "create/CreationSupport.h"

#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"
#include "rcp/widgets/Display.h"
#include "rcp/widgets/MessageBoxW.h"
#include "rcp/widgets/Style.h"
#include "tessel/FileToolkit.h"
#include "tessel/Log.h"
#include "vemo/model/BillApi.h"

#include <cwchar>

namespace creation {

void ShowMessage(const std::wstring& text)
{
    using namespace rcp::widgets;
    Display* display = Display::getCurrent();
    MessageBoxW box(display ? display->getActiveShell() : nullptr, ICON_WARNING | OK);
    box.setTitle(L"新建工程");
    box.setMessage(text);
    box.open();
}

CServiceLocator* Locator()
{
    CQxBillNewZBTBProjectRCPPlugin* plugin = getDefaultPlugin();
    return plugin ? plugin->getServiceLocator() : nullptr;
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

bool StartsWithNumber(const std::wstring& text)
{
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    std::wcstod(begin, &end);
    return end != begin;
}

void Recalculate(VemoProjectLib::IBillProject* project, const std::wstring& label)
{
    CServiceLocator* locator = Locator();
    auto service = locator && project ? locator->GetProjectCalcService() : nullptr;
    if (!service)
        return;
    auto calculator = service->GetProjectCalculator(project->GetProjectKey(), 1);
    if (auto extended = tessel::dynamic_share_cast<bll::calc::IProjectCalculatorEx>(calculator))
        if (!extended->Recalculate())
            tessel::commkit::CBLog::WriteLog(0, label + L"：工程计算未全部完成");
}

FileRemover::~FileRemover()
{
    using tessel::commkit::CFileToolkit;
    if (m_path.empty() || !CFileToolkit::FileExist(m_path))
        return;
    if (!CFileToolkit::DeleteFile(m_path))
        tessel::commkit::CBLog::WriteLog(0, L"无法删除临时文件：" + m_path);
}

} // namespace creation
