#pragma once

// Modal dialogs built from a module's dialog templates, in place of Windows dialog
// procedures. The module derives from ModuleDialog and overrides the handlers; the
// platform builds the template's controls, runs the dialog modally over the active
// window and calls the handlers on the user-interface thread.
//
// Commands: a click on a button sends its id; Enter sends the focused button's id,
// else the default button's id, else 1; Escape and the close box send 2. A command
// the handler does not consume ends the dialog with its id when it is 1 or 2.
//
// Operations marked "any thread" may be called from a worker thread: they run on the
// user-interface thread and the caller waits for them, as Windows SendMessage would;
// the user-interface thread must then be running the dialog (it is, while the dialog
// is modal). Once the dialog has ended they do nothing and answer defaults.

#include "rcp/dialogs/ModuleResources.h"
#include "rcp/widgets/Control.h"
#include "rcp/widgets/Shell.h"
#include "tessel/share_ptr.h"

#include <functional>
#include <memory>
#include <string>

namespace rcp::dialogs {

struct ModuleDialogPeer;

class CORVID_API ModuleDialog {
public:
    ModuleDialog();
    virtual ~ModuleDialog();
    ModuleDialog(const ModuleDialog&) = delete;
    ModuleDialog& operator=(const ModuleDialog&) = delete;

    // Builds the template, calls OnInitDialog and runs the dialog modally, owned by
    // the active window. Answers the EndDialog result; -1 when the template does not
    // exist, the dialog is already running or this is not the user-interface thread.
    // A dialog ended inside OnInitDialog is never shown.
    int DoModal(HINSTANCE instance, int templateId);

    // Handlers (user-interface thread).
    virtual void OnInitDialog() {}
    // True when the command is consumed.
    virtual bool OnCommand(int id);
    virtual void OnTimer(int /*timerId*/) {}
    // A message posted with PostMessage, in posting order.
    virtual void OnMessage(unsigned /*message*/) {}

    // Ends the dialog with the result once control returns to its loop. Any thread.
    void EndDialog(int result);
    bool IsRunning() const;

    // Starts (or restarts with the new period) a timer of that id; KillTimer stops it.
    // False when the dialog is not running. Any thread.
    bool SetTimer(int timerId, int milliseconds);
    bool KillTimer(int timerId);

    // Queues a message for OnMessage on the user-interface thread. Any thread.
    void PostMessage(unsigned message);
    // Delivers the calling thread's queued events one by one until none is left or
    // the posted message of that number has been delivered. On a worker thread, which
    // has no queue of its own, it returns at once.
    void PumpMessages(unsigned marker);

    // Texts of template controls by id ("" for an unknown id). Any thread.
    std::wstring GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const std::wstring& text);
    // The most UTF-16 code units an edit control takes (typed or pasted), as Windows'
    // EM_LIMITTEXT; other controls ignore it. Any thread.
    void SetDlgItemLimitText(int id, int units);
    // Progress bar controls by id. Any thread.
    void SetProgressRange(int id, int low, int high);
    void SetProgressPos(int id, int position);
    int GetProgressPos(int id) const;
    int GetProgressMax(int id) const;
    int GetProgressMin(int id) const;

    // Centres the dialog on its owner (on the screen without one).
    void CenterOnOwner();
    bool IsWindowVisible() const;

    // User-interface thread only; null while the dialog is not running.
    tessel::share_ptr<rcp::widgets::Control> GetDlgItem(int id) const;
    tessel::share_ptr<rcp::widgets::Shell> GetShell() const;

    ModuleDialogPeer* peer() const { return m_peer.get(); }

protected:
    // Runs after the controls are built and before OnInitDialog; the title chrome
    // installs itself here.
    virtual void OnCreateChrome() {}

private:
    friend struct ModuleDialogPeer;
    std::unique_ptr<ModuleDialogPeer> m_peer;
};

// Keeps the user-interface thread's events running until done() answers true (asked
// every few milliseconds), so that a worker waiting on that thread (a message box, a
// dialog operation) is served meanwhile; for example before joining a worker whose
// dialog has already ended. On another thread it only waits.
CORVID_API void PumpMessagesUntil(const std::function<bool()>& done);

// Windows-style system message box over the active window. Flags: MB_OK or
// MB_OKCANCEL or MB_YESNO, and one MB_ICON* flag. Answers IDOK, IDCANCEL, IDYES or
// IDNO. Any thread (runs on the user-interface thread, the caller waits).
inline constexpr unsigned MB_OK = 0x0u;
inline constexpr unsigned MB_OKCANCEL = 0x1u;
inline constexpr unsigned MB_YESNO = 0x4u;
inline constexpr unsigned MB_ICONERROR = 0x10u;
inline constexpr unsigned MB_ICONQUESTION = 0x20u;
inline constexpr unsigned MB_ICONWARNING = 0x30u;
inline constexpr unsigned MB_ICONINFORMATION = 0x40u;
// The bits of the button set and of the icon.
inline constexpr unsigned MB_TYPEMASK = 0xFu;
inline constexpr unsigned MB_ICONMASK = 0xF0u;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

CORVID_API int SystemMessageBox(const std::wstring& text, const std::wstring& caption, unsigned flags);

} // namespace rcp::dialogs
