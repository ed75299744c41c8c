#pragma once

// Authoring operations for product data and tests (platform code only): what the
// project commands of qxhost need beyond the model's interfaces.

#include "vemo/Export.h"

#include <string>

namespace VemoProjectLib {
class IBillProject;
}

namespace vemo {

// Whether saving stamps item 98 with the running version (default true). Off lets an
// author write a project that claims another version.
VEMO_API void SetStampVersionOnSave(VemoProjectLib::IBillProject* project, bool on);
// Marks a project as restricted (IsRestricted) or clears the mark.
VEMO_API void SetRestricted(VemoProjectLib::IBillProject* project, bool on);
// An attribute of the project's document element ("FormatVersion", "ItemTpye"); "" when absent.
VEMO_API std::wstring RootAttribute(VemoProjectLib::IBillProject* project, const std::wstring& name);
// Sets or (with an empty value) removes an attribute of the document element.
VEMO_API void SetRootAttribute(VemoProjectLib::IBillProject* project, const std::wstring& name,
                               const std::wstring& value);
// The document text the project would be saved as.
VEMO_API std::string ProjectDocumentText(VemoProjectLib::IBillProject* project);

} // namespace vemo
