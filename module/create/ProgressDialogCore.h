#pragma once

// The working part of the creation's progress dialog, without any window system: it
// waits for its worker threads, advances the bar on their behalf and collects the
// errors they report. CProjectProgressDialog gives it a window; tests give it a fake.
//
// Threads: the handlers (HandleStart, HandleTimer, HandleMessage, HandleCommand) run on
// the thread of the window (the user-interface thread); the progress operations,
// ReportError, WorkerEnded and the step timer requests may come from any thread. The core keeps the bar's state in the
// window only, so a worker and the step timer never share anything else; the error
// texts are guarded, and are read once every worker has exited.

#include "create/IProgressEvent.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CProjectProgressDialogThread;

// The window the core drives. Operations marked "any thread" are carried out on the
// window's thread while the caller waits (as a sent window message would be); they do
// nothing once the window has ended.
class IProgressWindow {
public:
    virtual ~IProgressWindow() = default;
    // Any thread.
    virtual void SetText(const std::wstring& text) = 0;
    virtual void SetBarRange(int high) = 0;
    virtual int GetBarPos() const = 0;
    virtual int GetBarMax() const = 0;
    virtual void SetBarPos(int position) = 0;
    virtual void StartTimer(int timerId, int milliseconds) = 0;
    virtual void StopTimer(int timerId) = 0;
    // Queues the message for the dialog's HandleMessage on the window's thread.
    virtual void Post(unsigned message) = 0;
    virtual void End(int result) = 0;
    // The window's thread only.
    virtual void PumpUntilMarker(unsigned message) = 0;
    virtual bool IsVisible() const = 0;
    virtual void CenterOnOwner() = 0;
};

class CProgressDialogCore : public IProgressEvent {
public:
    static constexpr int kTextControl = 1061;
    static constexpr int kBarControl = 1081;
    // Posted before each progress operation; pumping stops once it has come through.
    static constexpr unsigned kMarkerMessage = 1024 + 123;
    // Posted by a worker whose body has ended: the workers are looked at once.
    static constexpr unsigned kWorkerEndedMessage = 1024 + 124;
    // Watches the workers.
    static constexpr int kWatchTimer = 1;
    static constexpr int kWatchPeriod = 500;
    // Advances the bar while a worker is busy.
    static constexpr int kStepTimer = 2;
    static constexpr int kStepPeriod = 100;

    explicit CProgressDialogCore(IProgressWindow& window);
    ~CProgressDialogCore() override = default;
    CProgressDialogCore(const CProgressDialogCore&) = delete;
    CProgressDialogCore& operator=(const CProgressDialogCore&) = delete;

    // A thread to wait for (not owned; it must outlive the dialog's run). Before start.
    void AddWorker(CProjectProgressDialogThread* worker);

    // The window has been built: clears the errors, shows "请稍候...", hands each worker
    // this dialog and resumes it, and starts the watch timer. No workers, a null one or
    // one that cannot be resumed end the dialog with 2 at once.
    void HandleStart();
    // Watch timer, only while the window is visible: once every worker has exited, the
    // timers stop, the bar goes to its end and the dialog ends with 1 (no error
    // reported) or 2. Step timer: one step without text.
    void HandleTimer(int timerId);
    // The worker-ended message: the same check as the watch timer's, at once, so the
    // dialog ends as soon as its workers are done rather than at the next tick. The
    // workers whose body has ended are joined first (they are past their last step).
    void HandleMessage(unsigned message);
    // Enter, Escape and the close box (commands 1 and 2) are swallowed: true.
    bool HandleCommand(int id);

    // Progress operations (any thread). Each posts the marker message first, and ends
    // by pumping the window's messages up to it when called on the window's thread
    // outside a timer handler (pumping there could run a timer handler inside another).
    void ProgressStart(const wchar_t* text, int range) override;
    void ProgressFinish() override;
    void ProgressStep(const wchar_t* text) override;

    // Any thread.
    void ReportError(const std::wstring& text);
    // A worker's body has ended (called on the worker, as the body's last step).
    void WorkerEnded();
    // The worker asks for the step timer; it runs on the window's thread.
    void StartStepTimer();
    void StopStepTimer();

    // True when every worker that this dialog resumed has exited (also when none was).
    bool ResumedWorkersExited() const;
    // The errors reported, in order. Meant to be read once the workers have exited.
    std::vector<std::wstring> GetErrorTexts() const;

private:
    // The watch: ends the dialog once every worker has exited. Window thread.
    void CheckWorkers();
    void Pump();
    bool OnWindowThread() const { return std::this_thread::get_id() == m_windowThread; }

    IProgressWindow& m_window;
    // Window thread only.
    std::vector<CProjectProgressDialogThread*> m_workers;
    std::vector<CProjectProgressDialogThread*> m_resumed;
    std::thread::id m_windowThread;
    // Inside a timer or message handler, where pumping could run another handler.
    int m_handlerDepth = 0;
    bool m_finished = false;

    mutable std::mutex m_errorsMutex;
    std::vector<std::wstring> m_errors;
};
