#include "vemo/common/ConfigToolkit.h"

#include "vemo/model/BillProject.h"
#include "vemo/toolkit/PluginToolkit.h"

#include "corvid/HostPaths.h"
#include "tessel/FileToolkit.h"
#include "tessel/HostPath.h"

#include <algorithm>

std::wstring CConfigToolkit::GetSystemDirectory()
{
    return corvid::HostPaths::Get(L"系统目录");
}

std::wstring CConfigToolkit::GetTemplatePath()
{
    const std::wstring system = GetSystemDirectory();
    return system.empty() ? std::wstring() : system + L"Template\\";
}

std::wstring CConfigToolkit::GetShareDataDirectory()
{
    const std::string shareData = corvid::HostPaths::ShareDataFolder();
    if (shareData.empty())
        return std::wstring();
    const std::wstring folder = tessel::path::FromPosix(shareData) + L"\\";
    return tessel::commkit::CFileToolkit::CreateDirectory(folder) ? folder : std::wstring();
}

std::wstring CConfigToolkit::GetProjectAssistantFile(VemoProjectLib::IBillCommonProject* project, const std::wstring& name)
{
    const std::wstring path = GetTemplatePath() + L"工程辅助文件\\" + name;
    if (!project || !project->GetCommonPart())
        return path;
    return CPluginToolkit::GetPluginPath(path, project->GetCommonPart()->GetPluginName());
}

std::wstring CConfigToolkit::GetGroupwareLibDirectory()
{
    return GetTemplatePath() + L"组件库\\";
}

int CConfigToolkit::GetNumByRcVersion(const std::wstring& version)
{
    static constexpr long long kCaps[3] = {1999, 999, 999};
    long long fields[3] = {0, 0, 0};
    std::size_t i = 0;
    while (i < version.size() && !(version[i] >= L'0' && version[i] <= L'9'))
        ++i;
    if (i == version.size())
        return 0;
    for (int field = 0; field < 3 && i < version.size(); ++field) {
        long long value = 0;
        while (i < version.size() && version[i] >= L'0' && version[i] <= L'9') {
            value = std::min<long long>(value * 10 + (version[i] - L'0'), 1000000000LL);
            ++i;
        }
        fields[field] = std::min(value, kCaps[field]);
        if (i >= version.size() || version[i] != L'.')
            break;
        ++i;
    }
    return static_cast<int>(fields[0] * 1000000 + fields[1] * 1000 + fields[2]);
}
