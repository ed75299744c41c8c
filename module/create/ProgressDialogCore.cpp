#include "create/ProgressDialogCore.h"

#include "create/CProjectProgressDialogThread.h"

#include <algorithm>

CProgressDialogCore::CProgressDialogCore(IProgressWindow& window)
    : m_window(window), m_windowThread(std::this_thread::get_id())
{
}

void CProgressDialogCore::AddWorker(CProjectProgressDialogThread* worker)
{
    m_workers.push_back(worker);
}

void CProgressDialogCore::HandleStart()
{
    m_windowThread = std::this_thread::get_id();
    m_finished = false;
    m_resumed.clear();
    {
        std::lock_guard lock(m_errorsMutex);
        m_errors.clear();
    }
    if (m_workers.empty()) {
        m_window.End(2);
        return;
    }
    m_window.CenterOnOwner();
    m_window.SetText(L"请稍候...");
    for (CProjectProgressDialogThread* worker : m_workers) {
        if (worker == nullptr) {
            m_window.End(2);
            return;
        }
        worker->SetDialog(this);
        if (!worker->Resume()) {
            // Never created, or already run: there would be nothing to wait for.
            m_window.End(2);
            return;
        }
        m_resumed.push_back(worker);
    }
    m_window.StartTimer(kWatchTimer, kWatchPeriod);
}

void CProgressDialogCore::HandleTimer(int timerId)
{
    ++m_handlerDepth;
    if (timerId == kStepTimer)
        ProgressStep(nullptr);
    else if (timerId == kWatchTimer)
        CheckWorkers();
    --m_handlerDepth;
}

void CProgressDialogCore::HandleMessage(unsigned message)
{
    if (message != kWorkerEndedMessage)
        return;
    ++m_handlerDepth;
    // A worker posts this as the last thing its body does; its thread ends right after.
    for (CProjectProgressDialogThread* worker : m_resumed)
        if (worker->BodyEnded())
            worker->Wait();
    CheckWorkers();
    --m_handlerDepth;
}

void CProgressDialogCore::CheckWorkers()
{
    if (m_finished || !m_window.IsVisible())
        return;
    const auto exited = std::count_if(m_workers.begin(), m_workers.end(),
                                      [](CProjectProgressDialogThread* w) { return w && w->HasExit(); });
    if (static_cast<std::size_t>(exited) != m_workers.size())
        return;
    m_finished = true;
    m_window.StopTimer(kStepTimer);
    m_window.StopTimer(kWatchTimer);
    ProgressFinish();
    bool failed = false;
    {
        std::lock_guard lock(m_errorsMutex);
        failed = !m_errors.empty();
    }
    m_window.End(failed ? 2 : 1);
}

bool CProgressDialogCore::HandleCommand(int id)
{
    return id == 1 || id == 2;
}

void CProgressDialogCore::ProgressStart(const wchar_t* text, int range)
{
    m_window.Post(kMarkerMessage);
    m_window.SetBarRange(range);
    if (text)
        m_window.SetText(text);
    Pump();
}

void CProgressDialogCore::ProgressFinish()
{
    m_window.Post(kMarkerMessage);
    m_window.SetBarPos(m_window.GetBarMax());
    Pump();
}

void CProgressDialogCore::ProgressStep(const wchar_t* text)
{
    m_window.Post(kMarkerMessage);
    const int next = m_window.GetBarPos() + 1;
    if (next < m_window.GetBarMax())
        m_window.SetBarPos(next);
    if (text)
        m_window.SetText(text);
    Pump();
}

void CProgressDialogCore::Pump()
{
    if (OnWindowThread() && m_handlerDepth == 0)
        m_window.PumpUntilMarker(kMarkerMessage);
}

void CProgressDialogCore::ReportError(const std::wstring& text)
{
    std::lock_guard lock(m_errorsMutex);
    m_errors.push_back(text);
}

void CProgressDialogCore::WorkerEnded()
{
    m_window.Post(kWorkerEndedMessage);
}

void CProgressDialogCore::StartStepTimer()
{
    m_window.StartTimer(kStepTimer, kStepPeriod);
}

void CProgressDialogCore::StopStepTimer()
{
    m_window.StopTimer(kStepTimer);
}

bool CProgressDialogCore::ResumedWorkersExited() const
{
    return std::all_of(m_resumed.begin(), m_resumed.end(), [](CProjectProgressDialogThread* w) { return w->HasExit(); });
}

std::vector<std::wstring> CProgressDialogCore::GetErrorTexts() const
{
    std::lock_guard lock(m_errorsMutex);
    return m_errors;
}
