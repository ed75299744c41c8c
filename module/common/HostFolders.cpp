#include "common/HostFolders.h"

#include "tessel/LibToolkit.h"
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

tessel::share_ptr<rcp::widgets::Image> GetWarningImage()
{
    return rcp::widgets::Image::win32_new(tessel::commkit::CLibToolkit::GetAppModulePath() +
                                          L"resource\\toolicon16\\warning.png");
}
