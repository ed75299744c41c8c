#include "tessel/Log.h"

#include "tessel/LogSink.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace tessel::commkit {

namespace {

// "2025-03-01T14:05:09.123+08:00", local time with its offset.
std::wstring LocalTimestamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    const long offset = local.tm_gmtoff / 60;
    const long absOffset = offset < 0 ? -offset : offset;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis < 0 ? millis + 1000 : millis), offset < 0 ? '-' : '+', absOffset / 60,
                  absOffset % 60);
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

} // namespace

void CBLog::WriteLog(int type, const std::wstring& message)
{
    tessel::log::Write(LocalTimestamp() + L" [" + std::to_wstring(type) + L"] " + message);
}

} // namespace tessel::commkit
