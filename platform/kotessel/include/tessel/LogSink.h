#pragma once

// The host log file (platform code only). Every line written here, by CBLog or by the
// framework's logger, is appended as one line with O_APPEND, under a lock. Line breaks
// inside a line become blanks. Before a log file is set (and without a capture) lines
// are dropped. While a capture is set, lines go to the capture only, not to the file.

#include "tessel/Export.h"

#include <functional>
#include <string>

namespace tessel::log {

// Opens (creates) the log file for appending, creating its folder. False, with the
// previous file kept, when it cannot be opened. An empty path closes the log file.
TESSEL_API bool SetLogFile(const std::string& posixPath);
// The current log file; "" when none.
TESSEL_API std::string GetLogFile();
TESSEL_API void Write(const std::wstring& line);

// The capture is called under the sink's lock, one line at a time (without the line
// break); it must not call Write.
TESSEL_API void SetCapture(std::function<void(const std::wstring&)> capture);
TESSEL_API void ClearCapture();

} // namespace tessel::log
