#pragma once

// Draws one of the registered modules' dialog templates offscreen into a PNG file.
// Platform code only; needs the QApplication.

#include "sof/framework/Export.h"

#include <string>
#include <vector>

namespace corvid {

struct DialogTemplateInfo {
    int id = 0;
    std::wstring module;  // the registering module's name
    std::wstring caption; // "" for a child template (a wizard page)
    int width = 0;        // dialog units
    int height = 0;
};

// Every registered template, module by module in registration order, ids ascending.
CORVID_API std::vector<DialogTemplateInfo> ListDialogTemplates();

// Builds the template (the first module that has the id) at its own size, child
// templates on white as the wizard shows them, and saves the picture (atomically).
// False with a one-line reason (in Chinese, a system's text after it) when no module has
// the id or the file cannot be written.
CORVID_API bool RenderDialogTemplate(int templateId, const std::string& posixPngPath, std::wstring& error);

} // namespace corvid
