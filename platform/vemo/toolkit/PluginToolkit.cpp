#include "vemo/toolkit/PluginToolkit.h"

#include "corvid/HostPaths.h"
#include "tessel/HostPath.h"

#include <sys/stat.h>

namespace {

bool Exists(const std::wstring& hostPath)
{
    struct stat st {};
    return ::stat(tessel::path::ToPosix(hostPath).c_str(), &st) == 0;
}

} // namespace

std::wstring CPluginToolkit::GetPluginPath(const std::wstring& systemPath, const std::wstring& pluginName)
{
    if (pluginName.empty() || pluginName.find_first_of(L"\\/") != std::wstring::npos || pluginName == L"..")
        return systemPath;
    const std::wstring home = tessel::path::FromPosix(corvid::HostPaths::Home()) + L"\\";
    if (systemPath.compare(0, home.size(), home) != 0)
        return systemPath;
    const std::wstring own = home + L"plugins\\" + pluginName + L"\\" + systemPath.substr(home.size());
    return Exists(own) ? own : systemPath;
}
