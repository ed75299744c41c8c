#include "vemo/ToolkitMessages.h"

#include "rcp/dialogs/ModuleDialog.h"
#include "tessel/Log.h"

namespace vemo {

void ShowToolkitWarning(const std::wstring& title, const std::wstring& text)
{
    tessel::commkit::CBLog::WriteLog(1, title + L"：" + text);
    // The host's message box; without a window system it prints "title: text".
    rcp::dialogs::SystemMessageBox(text, title, rcp::dialogs::MB_OK | rcp::dialogs::MB_ICONWARNING);
}

} // namespace vemo
