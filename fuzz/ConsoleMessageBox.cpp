// The system message box of the fuzz tree, whose corvid carries no Qt: it prints
// "title: text" on the error stream and answers with its first button, as the GUI
// platform does without a window system (platform/corvid/gui/GuiSupport.cpp).

#include "rcp/dialogs/ModuleDialog.h"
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
