#include "create/CProjectProgressDialogThread.h"

#include "create/CCreateBillProject.h"
#include "create/CProjectProgressDialog.h"
#include "tessel/Exception.h"

namespace {

const wchar_t* const CreatingText = L"正在新建工程，请稍候...";

} // namespace

CProjectProgressDialogThread::~CProjectProgressDialogThread()
{
    Wait();
}

void CProjectProgressDialogThread::OnThreadStart()
{
    tessel::CSehException::initialize_seh_trans_to_ce();
}

void CProjectProgressDialogThread::ProgressStart(const wchar_t* text, int range)
{
    if (m_dialog)
        m_dialog->ProgressStart(text, range);
}

void CProjectProgressDialogThread::ProgressFinish()
{
    if (m_dialog)
        m_dialog->ProgressFinish();
}

void CProjectProgressDialogThread::ProgressStep(const wchar_t* text)
{
    if (m_dialog)
        m_dialog->ProgressStep(text);
}

void CProjectProgressDialogThread::ReportError(const std::wstring& text)
{
    if (m_dialog)
        m_dialog->ReportError(text);
}

CCreateBillProjectThread::~CCreateBillProjectThread()
{
    // The body uses this object's parts: wait for it before they go.
    Wait();
}

std::wstring CCreateBillProjectThread::CreateProjectFile(const std::wstring& projectInfoList)
{
    CCreateBillProject creation;
    std::wstring result;
    return creation.RunCreation(result, projectInfoList);
}

unsigned long CCreateBillProjectThread::ThreadRun()
{
    ProgressStart(CreatingText, 30);
    ProgressStep(CreatingText);
    if (m_dialog)
        m_dialog->StartStepTimer();
    try {
        m_result = CreateProjectFile(m_projectInfoList);
    } catch (const tessel::Exception& exception) {
        ReportError(exception.GetMessage());
    } catch (...) {
        ReportError(L"新建清单工程过程中发生异常");
    }
    if (m_dialog)
        m_dialog->StopStepTimer();
    ProgressFinish();
    return 0;
}
