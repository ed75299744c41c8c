#pragma once

// The host's standard folders, as host paths ending in a separator.

#include "rcp/widgets/Image.h"

#include <string>

// The installation's system folder ("系统目录").
std::wstring GetSystemFolder();
// The template folder of a product plug-in: its own copy of the system template folder
// ("系统模板") when it ships one, otherwise the system template folder.
std::wstring GetPluginTemplateFolder(const std::wstring& pluginName);
// The user's temporary folder ("临时目录").
std::wstring GetTempFolder();
// The user's project folder ("用户工程目录").
std::wstring GetUserProjectFolder();
// The warning icon of the host application: "resource\toolicon16\warning.png" in its folder.
tessel::share_ptr<rcp::widgets::Image> GetWarningImage();
