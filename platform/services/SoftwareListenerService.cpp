#include "qxservices/SoftwareListenerService.h"

#include "sof/framework/Logger.h"

namespace qxservices {

void SoftwareListenerService::NotifyEvent(const std::wstring& event, int value)
{
    {
        std::lock_guard lock(m_mutex);
        m_events.emplace_back(event, value);
    }
    sof::framework::LoggerFactory::getLogger(L"SoftwareListener")
        ->log(3, L"事件：%1，%2", event, std::to_wstring(value));
}

std::vector<std::pair<std::wstring, int>> SoftwareListenerService::Events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

} // namespace qxservices
