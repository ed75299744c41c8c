#include "plugin/HostFolders.h"

#include "vemo/common/FileOperate.h"
#include "vemo/toolkit/PluginToolkit.h"

std::wstring GetSystemFolder()
{
    return CFileOperate::GetFilePath(L"系统目录");
}

std::wstring GetPluginTemplateFolder(const std::wstring& pluginName)
{
    return CPluginToolkit::GetPluginPath(CFileOperate::GetFilePath(L"系统模板"), pluginName);
}

std::wstring GetTempFolder()
{
    return CFileOperate::GetFilePath(L"临时目录");
}

std::wstring GetUserProjectFolder()
{
    return CFileOperate::GetFilePath(L"用户工程目录");
}
