#include "vemo/ToolkitMessages.h"

#include "tessel/Log.h"
#include "tessel/Utf8.h"

#include <cstdio>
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
    std::fprintf(stderr, "%s: %s\n", tessel::text::ToUtf8(title).c_str(), tessel::text::ToUtf8(text).c_str());
}

} // namespace vemo
