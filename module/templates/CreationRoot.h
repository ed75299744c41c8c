#pragma once

// The folder that the creation's relative paths ("工程模板", the builders' template
// files) start from. The creation's folder preparation and the template data builders
// use the same root.

#include "rcp/wizard/DialogSettings.h"

#include <string>

// The path without every "Template\" that is a whole path component (at the start or
// right after a '\' or '/'): "D:\App\Template\" gives "D:\App\", "Template\" gives "",
// "D:\MyTemplate\" stays as it is.
std::wstring RemoveTemplateFolder(const std::wstring& path);

// "插件路径" without its "Template\" folder; when that leaves "", "应用程序根目录"
// formatted as a folder.
std::wstring GetCreationRoot(const rcp::wizard::DialogSettings& settings);
