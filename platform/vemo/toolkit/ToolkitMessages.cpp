#include "vemo/ToolkitMessages.h"

#include "rcp/dialogs/ModuleDialog.h"
#include "tessel/Log.h"

#include <mutex>

namespace vemo {

namespace {

std::mutex& PresenterMutex()
{
    static std::mutex mutex;
    return mutex;
}

WarningPresenter& Presenter()
{
    static WarningPresenter presenter;
    return presenter;
}

} // namespace

void SetWarningPresenter(WarningPresenter presenter)
{
    std::lock_guard<std::mutex> lock(PresenterMutex());
    Presenter() = std::move(presenter);
}

void ShowToolkitWarning(const std::wstring& title, const std::wstring& text)
{
    WarningPresenter presenter;
    {
        std::lock_guard<std::mutex> lock(PresenterMutex());
        presenter = Presenter();
    }
    if (presenter) {
        presenter(title, text);
        return;
    }
    tessel::commkit::CBLog::WriteLog(1, title + L"：" + text);
    // The host's message box; without a window system it prints "title: text".
    rcp::dialogs::SystemMessageBox(text, title, rcp::dialogs::MB_OK | rcp::dialogs::MB_ICONWARNING);
}

} // namespace vemo
