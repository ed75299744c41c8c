#include "create/CProjectProgressDialogThread.h"

#include "create/ProgressDialogCore.h"
#include "tessel/Exception.h"

CProjectProgressDialogThread::CProjectProgressDialogThread()
{
    Create();
}

CProjectProgressDialogThread::~CProjectProgressDialogThread()
{
    Wait();
}

void CProjectProgressDialogThread::OnThreadStart()
{
    tessel::CSehException::initialize_seh_trans_to_ce();
}

unsigned long CProjectProgressDialogThread::Execute()
{
    struct TellDialog {
        CProjectProgressDialogThread& thread;
        ~TellDialog()
        {
            thread.m_bodyEnded.store(true, std::memory_order_release);
            if (thread.m_dialog)
                thread.m_dialog->WorkerEnded();
        }
    } tell{*this};
    return CThreadImpl::Execute();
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

void CProjectProgressDialogThread::StartStepTimer()
{
    if (m_dialog)
        m_dialog->StartStepTimer();
}

void CProjectProgressDialogThread::StopStepTimer()
{
    if (m_dialog)
        m_dialog->StopStepTimer();
}
