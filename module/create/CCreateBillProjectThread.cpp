#include "create/CCreateBillProjectThread.h"

#include "create/CCreateBillProject.h"
#include "tessel/Exception.h"

namespace {

const wchar_t* const kCreatingText = L"正在新建工程，请稍候...";
const wchar_t* const kUnknownFailure = L"新建清单工程过程中发生异常";

} // namespace

CCreateBillProjectThread::CCreateBillProjectThread(std::wstring projectInfoList)
    : m_projectInfoList(std::move(projectInfoList))
{
}

CCreateBillProjectThread::~CCreateBillProjectThread()
{
    Wait();
}

unsigned long CCreateBillProjectThread::ThreadRun()
{
    ProgressStart(kCreatingText, 30);
    ProgressStep(kCreatingText);
    StartStepTimer();
    try {
        m_result = Create(m_projectInfoList);
    } catch (const tessel::Exception& exception) {
        // An empty message would make an empty warning: say at least that it failed.
        ReportError(exception.GetMessage().empty() ? std::wstring(kUnknownFailure) : exception.GetMessage());
    } catch (...) {
        ReportError(kUnknownFailure);
    }
    if (GetDialog())
        StopStepTimer();
    ProgressFinish();
    return 0;
}

std::wstring CCreateBillProjectThread::Create(const std::wstring& projectInfoList)
{
    CCreateBillProject creation;
    std::wstring result;
    return creation.RunCreation(result, projectInfoList);
}
