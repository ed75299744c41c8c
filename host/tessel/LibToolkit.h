#pragma once

#include "tessel/Export.h"

#include <string>

namespace tessel::commkit {

class TESSEL_API CLibToolkit {
public:
    // New random (version 4) GUID as "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", uppercase
    // hexadecimal. Throws tessel::Exception when the system has no random source.
    static std::wstring CreateGuid();
    // The application's folder as a host path ending in '\': the installation folder
    // the host set, or else the folder of the running executable.
    static std::wstring GetAppModulePath();
};

} // namespace tessel::commkit
