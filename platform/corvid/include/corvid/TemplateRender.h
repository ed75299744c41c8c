#pragma once

// Draws one of the registered modules' dialog templates offscreen into a PNG file.
// Platform code only; needs the QApplication.

#include "sof/framework/Export.h"

#include <string>

namespace corvid {

// Builds the template (the first module that has the id) at its own size, child
// templates on white as the wizard shows them, and saves the picture (atomically).
// False with a one-line reason when no module has the id or the file cannot be written.
CORVID_API bool RenderDialogTemplate(int templateId, const std::string& posixPngPath, std::wstring& error);

} // namespace corvid
