#pragma once

#include "vemo/Export.h"

#include <string>

// The version of the running software, as the build stamped it (major.minor.patch).
class VEMO_API CFileVersionInfo {
public:
    // module null or empty: the running application. False for any other module.
    bool Create(const wchar_t* module = nullptr);
    // "" before a successful Create.
    std::wstring GetFileVersion() const;

private:
    std::wstring m_version;
};
