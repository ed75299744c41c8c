#pragma once

#include "vemo/Export.h"

#include <string>

class VEMO_API CPluginToolkit {
public:
    // A product plug-in may ship its own copy of an installation folder or file below
    // "plugins\<plug-in name>\" of the installation. Answers that copy when it exists,
    // otherwise the given system path unchanged. An empty plug-in name, or a path
    // outside the installation, answers the path unchanged.
    static std::wstring GetPluginPath(const std::wstring& systemPath, const std::wstring& pluginName);
};
