#pragma once

// How the framework's loggers write a line. Platform code only.

#include "sof/framework/Export.h"
#include "tessel/LogSink.h"

#include <string>

namespace corvid {

// Fills "%1" and "%2" in one pass, so an argument that itself contains "%2" is kept
// as it is. Any other "%" stays.
CORVID_API std::wstring FillPlaceholders(const std::wstring& message, const std::wstring& arg1,
                                         const std::wstring& arg2);

// The log level of a line of the named logger: LevelOfNumber of its level, and debug
// for every line of the object registry's logger "ObjectCreation".
CORVID_API tessel::log::Level LoggerLevel(const std::wstring& loggerName, int level);

} // namespace corvid
