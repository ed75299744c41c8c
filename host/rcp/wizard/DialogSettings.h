#pragma once

#include "sof/framework/Export.h"

#include <map>
#include <string>
#include <vector>

namespace rcp::wizard {

// Values by text key: each key holds a text and, apart, a string array. Reading a key
// never put gives "" or an empty array; writing replaces. Keys compare exactly.
class CORVID_API DialogSettings {
public:
    explicit DialogSettings(const std::wstring& sectionName);
    virtual ~DialogSettings();

    const std::wstring& getName() const;

    std::wstring get(const std::wstring& key) const;
    void put(const std::wstring& key, const std::wstring& value);

    std::vector<std::wstring> getArray(const std::wstring& key) const;
    void put(const std::wstring& key, const std::vector<std::wstring>& values);

    // The text of the key read as a number the way _wtof reads it: 0 when empty or not numeric.
    double getDouble(const std::wstring& key) const;

    bool hasKey(const std::wstring& key) const;
    // Every key that holds a text, in key order.
    std::vector<std::wstring> keys() const;

private:
    std::wstring m_name;
    std::map<std::wstring, std::wstring> m_texts;
    std::map<std::wstring, std::vector<std::wstring>> m_arrays;
};

} // namespace rcp::wizard
