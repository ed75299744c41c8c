#include "vemo/toolkit/CommonToolkit.h"

#include "vemo/ToolkitMessages.h"

#include <cstdint>

bool CCommonToolkit::CheckProjectFileLength(const std::wstring& path, int maxLength)
{
    // Lengths count UTF-16 code units, as the host's file names do.
    long long units = 0;
    for (wchar_t c : path)
        units += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
    if (units <= maxLength)
        return true;
    vemo::ShowToolkitWarning(L"新建工程", L"工程文件路径过长（" + std::to_wstring(units) + L" 个字符），最多允许 "
                                              + std::to_wstring(maxLength)
                                              + L" 个字符，请缩短工程名称或选择层次较浅的文件夹。");
    return false;
}

std::wstring CCommonToolkit::ChangePrjPhaseTypeName(const std::wstring& billStandard, const std::wstring& projectType)
{
    if (billStandard.empty())
        return projectType;
    if (projectType.empty())
        return billStandard;
    return projectType + L"（" + billStandard + L"）";
}
