#include "create/CProjectProgressDialog.h"

#include "create/CProjectProgressDialogThread.h"

void CProjectProgressDialog::ReportError(const std::wstring& text)
{
    std::lock_guard lock(m_mutex);
    m_errors.push_back(text);
}

std::vector<std::wstring> CProjectProgressDialog::GetErrors() const
{
    std::lock_guard lock(m_mutex);
    return m_errors;
}

void CProjectProgressDialog::ProgressStart(const wchar_t* text, int range)
{
    PostMessage(MarkerMessage);
    SetProgressRange(BarId, 0, range);
    if (text)
        SetDlgItemText(TextId, text);
    PumpMessages(MarkerMessage);
}

void CProjectProgressDialog::ProgressFinish()
{
    PostMessage(MarkerMessage);
    SetProgressPos(BarId, GetProgressMax(BarId));
    PumpMessages(MarkerMessage);
}

void CProjectProgressDialog::ProgressStep(const wchar_t* text)
{
    PostMessage(MarkerMessage);
    Step(text);
    PumpMessages(MarkerMessage);
}

void CProjectProgressDialog::Step(const wchar_t* text)
{
    const int next = GetProgressPos(BarId) + 1;
    if (next < GetProgressMax(BarId))
        SetProgressPos(BarId, next);
    if (text)
        SetDlgItemText(TextId, text);
}

void CProjectProgressDialog::OnInitDialog()
{
    {
        std::lock_guard lock(m_mutex);
        m_errors.clear();
    }
    if (m_workers.empty()) {
        EndDialog(2);
        return;
    }
    CenterOnOwner();
    SetDlgItemText(TextId, L"请稍候...");
    for (CProjectProgressDialogThread* worker : m_workers) {
        if (!worker) {
            EndDialog(2);
            return;
        }
        worker->SetDialog(this);
        worker->Resume();
    }
    SetTimer(WatchTimer, 500);
}

void CProjectProgressDialog::OnTimer(int timerId)
{
    // The handlers change the controls without pumping messages, so that one timer's
    // handler never runs inside another's.
    if (timerId == StepTimer)
        Step(nullptr);
    else if (timerId == WatchTimer)
        Watch();
}

void CProjectProgressDialog::Watch()
{
    if (!IsWindowVisible())
        return;
    for (CProjectProgressDialogThread* worker : m_workers)
        if (!worker || !worker->HasExit())
            return;
    KillTimer(StepTimer);
    KillTimer(WatchTimer);
    SetProgressPos(BarId, GetProgressMax(BarId));
    EndDialog(GetErrors().empty() ? 1 : 2);
}

bool CProjectProgressDialog::OnCommand(int id)
{
    if (id == 1 || id == 2)
        return true;
    return ModuleDialog::OnCommand(id);
}
