#pragma once

// Drives modal windows without a person (offscreen tests, scripted runs). Platform
// code only; construct on the user-interface thread before the code that opens the
// windows runs.
//
// The driver polls for the active modal window. Each queued step runs once on a new
// modal window (one it has not handled yet, or one it handled before but that has been
// covered by another modal window since, such as a dialog coming back after its
// message box). A step answers false when the window is not ready for it; it is tried
// again on the next poll. Actions that may open another window (press, click) are
// queued, so a step never blocks.
//
// Watchdog: after the timeout the driver closes every modal window (and keeps doing so
// for the windows that follow) and reports timedOut(), so a test can never hang.

#include "sof/framework/Export.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvid {

// The modal window a step works on.
class CORVID_API ModalWindow {
public:
    // "messagebox", "filedialog", "wizard" or "dialog".
    std::wstring kind() const;
    std::wstring title() const;
    // A message box's message; "" for other windows.
    std::wstring text() const;
    // Texts of the push buttons (message box buttons in their order).
    std::vector<std::wstring> buttons() const;
    // The template id of a module dialog, -1 for other windows.
    int templateId() const;
    // True when the window was shown on the user-interface thread (always, so far).
    bool onGuiThread() const;

    // Presses the push button with that text (mnemonic '&' ignored) or object name.
    bool press(const std::wstring& button);
    // Presses a message box's button by its answer (rcp::widgets OK, YES, ... bits or
    // rcp::dialogs IDOK, ...).
    bool pressAnswer(int answer);
    // Controls of module dialogs by template id.
    bool click(int controlId);
    bool setText(int controlId, const std::wstring& text);
    std::wstring controlText(int controlId) const;
    // Chooses a file in a file dialog and accepts it.
    bool chooseFile(const std::string& posixPath);
    // Closes the window as Escape would.
    bool close();

    void* handle() const { return m_widget; }
    explicit ModalWindow(void* widget) : m_widget(widget) {}

private:
    void* m_widget;
};

class CORVID_API UiDriver {
public:
    using Step = std::function<bool(ModalWindow&)>;

    explicit UiDriver(int watchdogMilliseconds = 20000);
    ~UiDriver();
    UiDriver(const UiDriver&) = delete;
    UiDriver& operator=(const UiDriver&) = delete;

    UiDriver& then(Step step);
    // A step that records a message box's title and text and presses the button of
    // that answer; it refuses (keeps waiting) while the window is not a message box.
    UiDriver& answerMessageBox(int answer, std::wstring* title = nullptr, std::wstring* text = nullptr);

    int stepsDone() const;
    bool allDone() const;
    bool timedOut() const;
    // "kind: title: text" of every modal window a step ran on, in order.
    std::vector<std::wstring> seen() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace corvid
