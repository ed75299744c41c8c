#pragma once

#include "rcp/widgets/Shell.h"
#include "rcp/widgets/Style.h"

#include <string>

namespace rcp::widgets {

// A modal message box over a shell (null: over no window). Style: one icon bit and
// a button set: OK, OK|CANCEL, YES|NO, YES|NO|CANCEL, RETRY|CANCEL or
// ABORT|RETRY|IGNORE; any other set of button bits (YES|OK among them) shows OK only.
// open may be called from any thread: it shows the box on the user-interface thread
// and blocks the caller until the box is answered. An empty message still shows.
class CORVID_API MessageBoxW {
public:
    MessageBoxW(const tessel::share_ptr<Shell>& parent, int style);

    void setTitle(const std::wstring& title) { m_title = title; }
    void setMessage(const std::wstring& message) { m_message = message; }
    const std::wstring& getText() const { return m_title; }
    const std::wstring& getMessage() const { return m_message; }
    int getStyle() const { return m_style; }

    // The button bit of the button pressed; closing the box answers CANCEL, NO or OK,
    // the first of these that it shows.
    int open();

private:
    tessel::share_ptr<Shell> m_parent;
    int m_style;
    std::wstring m_title;
    std::wstring m_message;
};

} // namespace rcp::widgets
