#pragma once

// Lets the host watch what one named logger writes, for example the module's
// "ObjectCreation" logger while the module loads. Platform code only.

#include "sof/framework/Export.h"

#include <functional>
#include <string>

namespace corvid {

using LogObserverFn = std::function<void(int level, const std::wstring& message)>;

// Observes the logger of that name until the returned object is destroyed. One
// observer per logger name; a new one replaces the old. The observer runs on the
// logging thread, with the message's placeholders already filled.
class CORVID_API ScopedLogObserver {
public:
    ScopedLogObserver(std::wstring loggerName, LogObserverFn observer);
    ~ScopedLogObserver();
    ScopedLogObserver(const ScopedLogObserver&) = delete;
    ScopedLogObserver& operator=(const ScopedLogObserver&) = delete;

private:
    std::wstring m_name;
};

} // namespace corvid
