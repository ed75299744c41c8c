#pragma once

// The dialog templates of every registered module (rcp/dialogs/ModuleResources.h).

#include "ResourceScript.h"
#include "rcp/dialogs/ModuleResources.h"

#include <string>
#include <vector>

namespace corvid::gui {

// The template, or null for an unknown instance or id. Templates do not move while
// their module stays registered.
const DialogTemplate* FindDialogTemplate(rcp::HINSTANCE instance, int templateId);
// The module's name, "" for an unknown instance.
std::wstring ModuleName(rcp::HINSTANCE instance);
// The ids of the module's templates, ascending; none for an unknown instance.
std::vector<int> DialogTemplateIds(rcp::HINSTANCE instance);
// Registered instances in registration order.
std::vector<rcp::HINSTANCE> RegisteredInstances();

} // namespace corvid::gui
