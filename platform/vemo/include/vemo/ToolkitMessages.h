#pragma once

// Where the toolkit libraries' own warnings go (platform code only). By default a
// warning is written to the host log and shown in the host's warning message box
// (which, without a window system, prints "title: text" to standard error); tests
// may catch them instead.

#include "vemo/Export.h"

#include <functional>
#include <string>

namespace vemo {

using WarningPresenter = std::function<void(const std::wstring& title, const std::wstring& text)>;

// An empty presenter restores the default.
VEMO_API void SetWarningPresenter(WarningPresenter presenter);
VEMO_API void ShowToolkitWarning(const std::wstring& title, const std::wstring& text);

} // namespace vemo
