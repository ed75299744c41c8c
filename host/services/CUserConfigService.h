#pragma once

#include "sof/framework/IService.h"

#include <string>
#include <utility>
#include <vector>

namespace Bill_Rcp::Service_Rcp {

// The user's configuration: (key, value) entries in insertion order, kept by the host
// between sessions. The host creates the instance and persists Entries(); Get and Set
// are the module's own operations.
class CORVID_API CUserConfigService : public sof::framework::IService {
public:
    using Entry = std::pair<std::wstring, std::wstring>;

    // The value of the first entry whose key equals the key exactly; "" when none.
    std::wstring Get(const std::wstring& key) const;
    // Replaces the value of an existing key in place, or appends a new entry.
    void Set(const std::wstring& key, const std::wstring& value);

    const std::vector<Entry>& Entries() const { return m_entries; }
    void SetEntries(std::vector<Entry> entries) { m_entries = std::move(entries); }

private:
    std::vector<Entry> m_entries;
};

} // namespace Bill_Rcp::Service_Rcp
