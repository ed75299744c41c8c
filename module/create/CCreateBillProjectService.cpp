#include "create/CCreateBillProjectService.h"

#include "create/CCreateBillProject.h"
#include "tessel/Exception.h"
#include "tessel/Log.h"

using tessel::commkit::CBLog;

std::wstring CCreateBillProjectService::CreateProject(const std::wstring& projectInfoList)
{
    CCreateBillProject creation;
    std::wstring result;
    return creation.RunCreation(result, projectInfoList);
}

std::wstring CCreateBillProjectService::CreateProjectWithProgress(const std::wstring& projectInfoList)
{
    CBLog::WriteLog(0, L"新建清单工程：在调用线程上新建，不显示进度对话框");
    try {
        return CreateProject(projectInfoList);
    } catch (const tessel::Exception& exception) {
        CBLog::WriteLog(0, L"新建清单工程失败：" + exception.GetMessage());
    } catch (...) {
        CBLog::WriteLog(0, L"新建清单工程过程中发生异常");
    }
    return std::wstring();
}
