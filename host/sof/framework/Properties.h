#pragma once

#include "sof/framework/Export.h"

#include <map>
#include <string>

namespace sof::framework {

// Properties of a service registration: text values by text key.
class CORVID_API Properties {
public:
    void put(const std::wstring& key, const std::wstring& value) { m_values[key] = value; }
    // "" when the key was never put.
    std::wstring get(const std::wstring& key) const
    {
        auto it = m_values.find(key);
        return it == m_values.end() ? std::wstring() : it->second;
    }
    std::size_t size() const { return m_values.size(); }
    const std::map<std::wstring, std::wstring>& values() const { return m_values; }

private:
    std::map<std::wstring, std::wstring> m_values;
};

} // namespace sof::framework
