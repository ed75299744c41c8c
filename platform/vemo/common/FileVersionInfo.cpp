#include "vemo/common/FileVersionInfo.h"

#include "tessel/Utf8.h"

#ifndef QX_VERSION
#error "QX_VERSION (the project version) must be defined by the build"
#endif

bool CFileVersionInfo::Create(const wchar_t* module)
{
    if (module && *module) {
        m_version.clear();
        return false;
    }
    m_version = tessel::text::FromUtf8(QX_VERSION);
    return true;
}

std::wstring CFileVersionInfo::GetFileVersion() const
{
    return m_version;
}
