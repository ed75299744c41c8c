#include "vemo/common/FileOperate.h"

#include "corvid/HostPaths.h"

std::wstring CFileOperate::GetFilePath(const std::wstring& name)
{
    return corvid::HostPaths::Get(name);
}
