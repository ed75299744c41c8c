#include "tessel/Log.h"

#include "tessel/LogSink.h"

namespace tessel::commkit {

void CBLog::WriteLog(int type, const std::wstring& message)
{
    const log::Level level = log::LevelOfNumber(type);
    if (log::Wanted(level))
        log::Write(level, L"CBLog", message);
}

} // namespace tessel::commkit
