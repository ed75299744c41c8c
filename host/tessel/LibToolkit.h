#pragma once

#include "tessel/Export.h"

#include <string>

namespace tessel::commkit {

// A calendar day: the year, the month 1 to 12 and the day of the month 1 to 31.
struct CDate {
    int year = 1970;
    int month = 1;
    int day = 1;
};

class TESSEL_API CLibToolkit {
public:
    // New random (version 4) GUID as "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", uppercase
    // hexadecimal. Throws tessel::Exception when the system has no random source.
    static std::wstring CreateGuid();
    // The application's folder as a host path ending in '\': the installation folder
    // the host set, or else the folder of the running executable.
    static std::wstring GetAppModulePath();
    // Today in the local time zone of the process; 1970-1-1 when the system cannot say.
    // Any thread.
    static CDate GetLocalDate();
};

} // namespace tessel::commkit
