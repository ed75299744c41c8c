#pragma once

// Where the toolkit libraries' own warnings go (platform code only). The host points
// this at its message box; by default a warning is written to the host log and to
// standard error, and counts as answered.

#include "vemo/Export.h"

#include <functional>
#include <string>

namespace vemo {

using WarningPresenter = std::function<void(const std::wstring& title, const std::wstring& text)>;

// An empty presenter restores the default.
VEMO_API void SetWarningPresenter(WarningPresenter presenter);
VEMO_API void ShowToolkitWarning(const std::wstring& title, const std::wstring& text);

} // namespace vemo
