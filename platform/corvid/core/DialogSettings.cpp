#include "rcp/wizard/DialogSettings.h"

#include "tessel/DataConvert.h"

namespace rcp::wizard {

DialogSettings::DialogSettings(const std::wstring& sectionName) : m_name(sectionName) {}
DialogSettings::~DialogSettings() = default;

const std::wstring& DialogSettings::getName() const
{
    return m_name;
}

std::wstring DialogSettings::get(const std::wstring& key) const
{
    auto it = m_texts.find(key);
    return it == m_texts.end() ? std::wstring() : it->second;
}

void DialogSettings::put(const std::wstring& key, const std::wstring& value)
{
    m_texts[key] = value;
}

std::vector<std::wstring> DialogSettings::getArray(const std::wstring& key) const
{
    auto it = m_arrays.find(key);
    return it == m_arrays.end() ? std::vector<std::wstring>() : it->second;
}

void DialogSettings::put(const std::wstring& key, const std::vector<std::wstring>& values)
{
    m_arrays[key] = values;
}

double DialogSettings::getDouble(const std::wstring& key) const
{
    return tessel::commkit::Wtof(get(key));
}

bool DialogSettings::hasKey(const std::wstring& key) const
{
    return m_texts.count(key) != 0;
}

std::vector<std::wstring> DialogSettings::keys() const
{
    std::vector<std::wstring> result;
    result.reserve(m_texts.size());
    for (const auto& entry : m_texts)
        result.push_back(entry.first);
    return result;
}

} // namespace rcp::wizard
