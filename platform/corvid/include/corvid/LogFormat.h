#pragma once

// How the framework's loggers write a line. Platform code only.

#include "sof/framework/Export.h"

#include <string>

namespace corvid {

// Fills "%1" and "%2" in one pass, so an argument that itself contains "%2" is kept
// as it is. Any other "%" stays.
CORVID_API std::wstring FillPlaceholders(const std::wstring& message, const std::wstring& arg1,
                                         const std::wstring& arg2);

// "L<level> <logger name>: <message>", the line the host log receives.
CORVID_API std::wstring FormatLogLine(int level, const std::wstring& loggerName, const std::wstring& message);

} // namespace corvid
