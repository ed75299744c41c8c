#pragma once

// Where CLibToolkit::GetAppModulePath points (platform code only).

#include "tessel/Export.h"

#include <string>

namespace tessel::app {

// Points the application folder at an installation (POSIX path, UTF-8); an empty
// text goes back to the folder of the running executable.
TESSEL_API void SetAppModulePath(const std::string& posixFolder);
// The application folder as a POSIX path ending in '/'.
TESSEL_API std::string GetAppModulePosixPath();

} // namespace tessel::app
