#pragma once

// The warning box of the user template classes: the host's message box over the active
// shell, style YES | OK | ICON_WARNING; the answer is not used.

#include "rcp/widgets/Display.h"
#include "rcp/widgets/MessageBoxW.h"
#include "rcp/widgets/Style.h"

#include <string>

namespace usertemplates {

inline void Warn(const std::wstring& title, const std::wstring& text)
{
    using namespace rcp::widgets;
    Display* display = Display::getCurrent();
    MessageBoxW box(display ? display->getActiveShell() : nullptr, YES | OK | ICON_WARNING);
    box.setTitle(title);
    box.setMessage(text);
    box.open();
}

} // namespace usertemplates
