#pragma once

// The module sees every path in the host's Windows form: '\' separators, folders
// ending in '\'. The platform maps them to POSIX at its file operations, and back
// when it hands a path to the module. A host path starting with '\' is absolute.
// Drive letters are not used on this platform; "C:\x" maps to "C:/x", a relative path.

#include "tessel/Export.h"

#include <string>
#include <string_view>

namespace tessel::path {

// Host path -> POSIX path in UTF-8 ('\' becomes '/').
TESSEL_API std::string ToPosix(std::wstring_view hostPath);
// POSIX path in UTF-8 -> host path ('/' becomes '\').
TESSEL_API std::wstring FromPosix(std::string_view posixPath);

} // namespace tessel::path
