#pragma once

#include "vemo/Export.h"

#include <string>

namespace VemoProjectLib {
class IBillCommonProject;
}

// Named folders and files of the installation and the user's data, in host form
// (folders end in '\').
class VEMO_API CConfigToolkit {
public:
    // The installation folder (host path "系统目录").
    static std::wstring GetSystemDirectory();
    // The installation's template folder: system directory + "Template\".
    static std::wstring GetTemplatePath();
    // The user's shared data folder: user data + "ShareData\", created when missing
    // ("" when it cannot be created).
    static std::wstring GetShareDataDirectory();
    // A project assistant file: template path + "工程辅助文件\" + name, or the copy a
    // product plug-in ships (CPluginToolkit) when project names one.
    static std::wstring GetProjectAssistantFile(VemoProjectLib::IBillCommonProject* project, const std::wstring& name);
    // The line component library folder: template path + "组件库\".
    static std::wstring GetGroupwareLibDirectory();
    // A version text as one comparable number: up to three decimal fields
    // major.minor.patch after any leading non-digits, each field capped (major 1999,
    // minor and patch 999), giving major*1000000 + minor*1000 + patch; missing fields
    // count 0; a text without digits gives 0.
    static int GetNumByRcVersion(const std::wstring& version);
};
