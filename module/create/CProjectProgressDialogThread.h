#pragma once

// A worker thread that a CProjectProgressDialog waits for. Created suspended; the
// dialog hands it the dialog and resumes it. Its progress operations go to the dialog
// once it has one and do nothing before. The body (ThreadRun) runs on the worker, after
// the translation of operating-system exceptions has been installed there.
//
// A most-derived class whose body uses its own members calls Wait() in its destructor
// (see tessel/Thread.h); this class waits too, for the bodies that use only it.

#include "create/IProgressEvent.h"
#include "tessel/Thread.h"

#include <atomic>
#include <string>

class CProgressDialogCore;

class CProjectProgressDialogThread : public tessel::commkit::CThreadImpl<CProjectProgressDialogThread>,
                                     public IProgressEvent {
public:
    // Creates the operating-system thread, suspended.
    CProjectProgressDialogThread();
    ~CProjectProgressDialogThread() override;

    // The body; this one does nothing and answers 0.
    unsigned long ThreadRun() override { return 0; }

    // Set by the dialog before it resumes the thread.
    void SetDialog(CProgressDialogCore* dialog) { m_dialog = dialog; }
    CProgressDialogCore* GetDialog() const { return m_dialog; }

    void ProgressStart(const wchar_t* text, int range) override;
    void ProgressFinish() override;
    void ProgressStep(const wchar_t* text) override;
    // Adds the text to the dialog's error texts (nothing without a dialog).
    void ReportError(const std::wstring& text);
    // Asks the dialog to start or stop the timer that advances its bar.
    void StartStepTimer();
    void StopStepTimer();
    // True once the body has ended (its thread ends right after); any thread.
    bool BodyEnded() const { return m_bodyEnded.load(std::memory_order_acquire); }

protected:
    void OnThreadStart() override;
    // The body, then, however it ends, the dialog is told (WorkerEnded).
    unsigned long Execute() override;

private:
    CProgressDialogCore* m_dialog = nullptr;
    std::atomic<bool> m_bodyEnded{false};
};
