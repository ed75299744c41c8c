#pragma once

#include "tessel/Export.h"

#include <string>

namespace tessel::commkit {

class TESSEL_API CBLog {
public:
    // Appends one line "<local time> [type] message" to the host log; line breaks in
    // the message become blanks.
    static void WriteLog(int type, const std::wstring& message);
};

} // namespace tessel::commkit
