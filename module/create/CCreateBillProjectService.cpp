#include "create/CCreateBillProjectService.h"

#include "common/DllModule.h"
#include "create/CCreateBillProject.h"
#include "create/CCreateBillProjectThread.h"
#include "create/CProjectProgressDialog.h"
#include "create/CreationSupport.h"
#include "tessel/Log.h"

#include <vector>

using tessel::commkit::CBLog;

std::wstring CCreateBillProjectService::CreateProject(const std::wstring& projectInfoList)
{
    CCreateBillProject creation;
    std::wstring result;
    return creation.RunCreation(result, projectInfoList);
}

std::wstring CCreateBillProjectService::CreateProjectWithProgress(const std::wstring& projectInfoList)
{
    CCreateBillProjectThread worker(projectInfoList);
    return RunWithProgress(worker);
}

std::wstring CCreateBillProjectService::RunWithProgress(CCreateBillProjectThread& worker)
{
    if (!worker.IsCreated()) {
        CBLog::WriteLog(0, L"新建清单工程：无法创建工作线程，未新建工程");
        return std::wstring();
    }
    int result = -1;
    std::vector<std::wstring> errors;
    {
        CProjectProgressDialog dialog;
        dialog.AddWorker(&worker);
        result = dialog.RunModal(CDllModule::Get().GetModuleInstance());
        errors = dialog.GetErrorTexts();
    }
    if (result == -1)
        CBLog::WriteLog(0, L"新建清单工程：进度对话框无法显示，未新建工程");
    if (!errors.empty()) {
        std::wstring text;
        for (const std::wstring& error : errors)
            text += (text.empty() ? L"" : L"\n") + error;
        creation::ShowMessage(text);
    }
    return result == 1 ? worker.GetResult() : std::wstring();
}
