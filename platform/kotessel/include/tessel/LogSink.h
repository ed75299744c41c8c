#pragma once

// The host log file (platform code only; docs/host-folders.md, "The log"). Every line,
// from CBLog or from the framework's loggers, is one line of the form
//
//   2025-03-01T14:05:09.123+08:00 [12345] INFO  UserConfig: message
//
// (local time with its offset, the process id, the level, the source), appended with
// O_APPEND in one write under a lock, so lines of several processes stay whole. Line
// breaks inside a message become blanks. Debug lines are dropped unless debug lines are
// on (qxhost --verbose, or QX_LOG_LEVEL=debug in the environment). The file is created
// with mode 0600 (an existing one of the user's is set to 0600) in a folder created with
// mode 0700.
// When a line would make it larger than the rotation size (1 MiB), the file becomes
// qxhost.log.1 (.1 becomes .2, … up to the kept count, 3; the oldest goes), under an
// flock of the folder, so that concurrent processes rotate once. Before a log file is
// set (and without a capture) lines are dropped. While a capture is set, every line
// (debug lines too) goes to the capture only, not to the file.

#include "tessel/Export.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tessel::log {

enum class Level { Error, Warning, Info, Debug };

// The level of a log type or logger level number of the host's interfaces (CBLog's
// type, Logger::log's level): 0 info, 1 error, 2 warning, 3 and above debug.
TESSEL_API Level LevelOfNumber(int number);
// "ERROR", "WARN", "INFO", "DEBUG".
TESSEL_API const char* LevelName(Level level);

// Opens (creates) the log file for appending, creating its folder (mode 0700). The
// folder must be the user's alone (tessel::file::PreparePrivateFolder: one others may
// write is made 0700, another user's is refused), and the file a regular file of the
// user's with one name, never a symbolic link (O_NOFOLLOW). False, with the previous
// file kept, when it cannot be opened. An empty path closes the log file.
TESSEL_API bool SetLogFile(const std::string& posixPath);
// The current log file; "" when none.
TESSEL_API std::string GetLogFile();
// What the user should hear about the log of the last SetLogFile, as one Chinese
// sentence: its folder made private, why no log is written (a link, another user's
// folder, a read-only folder), or why a line could not be written; "" when all is well.
TESSEL_API std::wstring LogFileNote();
// True when a log file is open and no line has failed to be written.
TESSEL_API bool LogWritable();

// Debug lines on or off; at start, on when QX_LOG_LEVEL is "debug".
TESSEL_API void SetDebug(bool on);
TESSEL_API bool DebugEnabled();
// True when a line of this level goes anywhere (a caller may skip building it).
TESSEL_API bool Wanted(Level level);

// The rotation size in bytes and the number of old files kept (at least 1).
TESSEL_API void SetRotation(std::uint64_t maxBytes, int keptFiles);
constexpr std::uint64_t kDefaultRotationBytes = 1024 * 1024;
constexpr int kDefaultKeptFiles = 3;

TESSEL_API void Write(Level level, const std::wstring& source, const std::wstring& message);

// The capture is called under the sink's lock, one line at a time, as
// "<LEVEL> <source>: <message>" (without time and process id); it must not call Write.
TESSEL_API void SetCapture(std::function<void(const std::wstring&)> capture);
TESSEL_API void ClearCapture();

} // namespace tessel::log
