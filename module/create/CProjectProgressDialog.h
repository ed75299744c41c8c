#pragma once

// The small modal progress dialog (template 253) shown while workers create a project.
// The user cannot close it: it ends by itself once every worker's thread has exited,
// with 1 when none reported an error, else 2 (also 2 with no worker, or a null one).
//
// Threads: the handlers run on the user-interface thread; the progress operations may
// be called from either thread and reach the controls only through the platform's
// any-thread operations. The error texts are appended under a lock by the workers and
// read once every worker has exited.

#include "create/IProgressEvent.h"
#include "rcp/dialogs/ModuleDialog.h"

#include <mutex>
#include <string>
#include <vector>

class CProjectProgressDialogThread;

class CProjectProgressDialog : public rcp::dialogs::ModuleDialog, public IProgressEvent {
public:
    static constexpr int TemplateId = 253;
    static constexpr int TextId = 1061;
    static constexpr int BarId = 1081;
    static constexpr unsigned MarkerMessage = 1024 + 123;
    static constexpr int WatchTimer = 1;
    static constexpr int StepTimer = 2;

    // Not owned; resumed by the dialog when it starts.
    void AddWorker(CProjectProgressDialogThread* worker) { m_workers.push_back(worker); }
    void ReportError(const std::wstring& text);
    std::vector<std::wstring> GetErrors() const;

    // The step timer (100 ms), started and stopped at a worker's request on the
    // user-interface thread. Any thread.
    void StartStepTimer() { SetTimer(StepTimer, 100); }
    void StopStepTimer() { KillTimer(StepTimer); }

    void ProgressStart(const wchar_t* text, int range) override;
    void ProgressFinish() override;
    void ProgressStep(const wchar_t* text) override;

    void OnInitDialog() override;
    void OnTimer(int timerId) override;
    // Enter, Escape and the close box are swallowed.
    bool OnCommand(int id) override;

    // One tick of the step timer: the bar advances by one, never to its upper end.
    void Step(const wchar_t* text);
    // One tick of the watch timer: ends the dialog once every worker has exited. Only
    // while the window is visible.
    void Watch();

private:
    mutable std::mutex m_mutex;
    std::vector<std::wstring> m_errors;
    std::vector<CProjectProgressDialogThread*> m_workers;
};
