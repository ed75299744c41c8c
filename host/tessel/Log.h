#pragma once

#include "tessel/Export.h"

#include <string>

namespace tessel::commkit {

class TESSEL_API CBLog {
public:
    // Appends one line to the host log: the time, the level of the type (0 info,
    // 1 error, 2 warning, 3 and above debug), the source "CBLog" and the message, whose
    // line breaks become blanks.
    static void WriteLog(int type, const std::wstring& message);
};

} // namespace tessel::commkit
