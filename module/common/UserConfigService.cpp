#include "services/CUserConfigService.h"

namespace Bill_Rcp::Service_Rcp {

std::wstring CUserConfigService::Get(const std::wstring& key) const
{
    for (const Entry& entry : m_entries)
        if (entry.first == key)
            return entry.second;
    return {};
}

void CUserConfigService::Set(const std::wstring& key, const std::wstring& value)
{
    for (Entry& entry : m_entries) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    m_entries.emplace_back(key, value);
}

} // namespace Bill_Rcp::Service_Rcp
