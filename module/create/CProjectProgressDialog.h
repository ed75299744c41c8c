#pragma once

// The small modal progress dialog of a creation (template 253: a text and a bar, no
// caption, a topmost tool window). It resumes its workers, advances the bar every
// 100 ms while they work (never onto its end before they are done), cannot be closed
// by the user and ends by itself once every worker has exited (looked at every 500 ms,
// and at once when a worker's body ends): with 1, or with 2 when
// a worker reported an error (or there was nothing to wait for). The working part is
// CProgressDialogCore; this class gives it the dialog window.

#include "create/ProgressDialogCore.h"
#include "rcp/dialogs/ModuleDialog.h"

class CProjectProgressDialog : public rcp::dialogs::ModuleDialog, private IProgressWindow, public CProgressDialogCore {
public:
    static constexpr int kTemplateId = 253;

    CProjectProgressDialog();
    ~CProjectProgressDialog() override;

    // Runs the dialog modally on template 253 of the module, over the active window,
    // and answers its result (-1 when it could not be shown). Before returning it keeps
    // the user-interface thread's events running until every worker it resumed has
    // exited (the dialog may have been ended from outside), so the caller may then
    // destroy the workers and read their results. User-interface thread.
    int RunModal(rcp::HINSTANCE instance);

protected:
    void OnInitDialog() override;
    bool OnCommand(int id) override;
    void OnTimer(int timerId) override;
    void OnMessage(unsigned message) override;

private:
    // IProgressWindow
    void SetText(const std::wstring& text) override;
    void SetBarRange(int high) override;
    int GetBarPos() const override;
    int GetBarMax() const override;
    void SetBarPos(int position) override;
    void StartTimer(int timerId, int milliseconds) override;
    void StopTimer(int timerId) override;
    void Post(unsigned message) override;
    void End(int result) override;
    void PumpUntilMarker(unsigned message) override;
    bool IsVisible() const override;
    void CenterOnOwner() override;
};
