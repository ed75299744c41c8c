#pragma once

#include "vemo/Export.h"

#include <string>

// Named host folders: "系统目录" (the installation), "系统模板" (its template folder),
// "临时目录" (the user's temporary folder), "用户工程目录" (the user's projects),
// "用户配置目录" (the user's configuration). Folders end in '\'.
class VEMO_API CFileOperate {
public:
    // The host path of that name; "" for a name the host does not know.
    static std::wstring GetFilePath(const std::wstring& name);
};
