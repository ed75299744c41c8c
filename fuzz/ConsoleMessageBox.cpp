// The message boxes of the fuzz tree, whose corvid carries no Qt: the system message box
// and the widgets' MessageBoxW print "title: text" on the error stream and answer with
// their first button, as the GUI platform does without a window system
// (platform/corvid/gui/GuiSupport.cpp). There is no display, so no active window.

#include "rcp/dialogs/ModuleDialog.h"
#include "rcp/widgets/Display.h"
#include "rcp/widgets/MessageBoxW.h"
#include "tessel/Utf8.h"

#include <cstdio>
#include <string>

namespace rcp::dialogs {

int SystemMessageBox(const std::wstring& text, const std::wstring& caption, unsigned flags)
{
    const std::string line = tessel::text::ToUtf8(caption) + ": " + tessel::text::ToUtf8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return (flags & 0xFu) == MB_YESNO ? IDYES : IDOK;
}

} // namespace rcp::dialogs

namespace rcp::widgets {

Display* Display::getCurrent()
{
    return nullptr;
}

tessel::share_ptr<Shell> Display::getActiveShell()
{
    return nullptr;
}

bool Display::isUserInterfaceThread() const
{
    return true;
}

MessageBoxW::MessageBoxW(const tessel::share_ptr<Shell>& parent, int style) : m_parent(parent), m_style(style) {}

int MessageBoxW::open()
{
    const unsigned flags = (m_style & YES) && (m_style & NO) ? dialogs::MB_YESNO : dialogs::MB_OK;
    return dialogs::SystemMessageBox(m_message, m_title, flags) == dialogs::IDYES ? YES : OK;
}

} // namespace rcp::widgets
