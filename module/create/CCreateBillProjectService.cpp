#include "create/CCreateBillProjectService.h"

#include "create/CCreateBillProject.h"
#include "create/CProjectProgressDialog.h"
#include "create/CProjectProgressDialogThread.h"
#include "create/CreationSupport.h"
#include "plugin/DllModule.h"
#include "tessel/Log.h"

std::wstring CCreateBillProjectService::CreateProject(const std::wstring& projectInfoList)
{
    CCreateBillProject creation;
    std::wstring result;
    return creation.RunCreation(result, projectInfoList);
}

std::wstring CCreateBillProjectService::CreateProjectWithProgress(const std::wstring& projectInfoList)
{
    std::wstring result;
    std::vector<std::wstring> errors;
    {
        // The dialog is destroyed after the thread object, whose body has ended by then
        // (or never started).
        CProjectProgressDialog dialog;
        CCreateBillProjectThread thread(projectInfoList);
        if (!thread.Create()) {
            tessel::commkit::CBLog::WriteLog(0, L"新建清单工程：无法创建工作线程");
            return result;
        }
        dialog.AddWorker(&thread);
        const int end = dialog.DoModal(CDllModule::Get().GetModuleInstance(), CProjectProgressDialog::TemplateId);
        if (end == 1)
            result = thread.GetResult();
        else if (end == -1)
            tessel::commkit::CBLog::WriteLog(0, L"新建清单工程：进度对话框无法显示，未新建工程");
        errors = dialog.GetErrors();
    }
    // A creation that failed by an exception is never silent.
    std::wstring text;
    for (const std::wstring& error : errors)
        text += (text.empty() ? L"" : L"\n") + error;
    if (!text.empty())
        creation::ShowMessage(text);
    return result;
}
