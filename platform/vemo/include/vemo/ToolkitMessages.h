#pragma once

// The toolkit libraries' own warnings (platform code only): written to the host log
// and shown in the host's warning message box (which, without a window system, prints
// "title: text" to standard error). Tests read them from the log or answer the box.

#include "vemo/Export.h"

#include <string>

namespace vemo {

VEMO_API void ShowToolkitWarning(const std::wstring& title, const std::wstring& text);

} // namespace vemo
