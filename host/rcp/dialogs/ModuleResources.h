#pragma once

// How a module's dialog templates reach the platform. The templates are resource
// scripts (Windows .rc syntax, UTF-8) compiled into the module; while the module's
// statics are initialised it registers them and keeps the instance handle it gets,
// through which the platform finds them again (AutoUICreate, ModuleDialog).

#include "sof/framework/Export.h"

#include <cstddef>
#include <string>

namespace rcp {

// The platform's record of one module's resources; opaque to the module.
struct ModuleInstance;
using HINSTANCE = ModuleInstance*;

// One embedded resource script.
struct ResourceScript {
    const char* name;  // file name, for messages
    const char* text;  // UTF-8
    std::size_t size;  // bytes of text
};

// Registers the scripts of a module and answers its instance handle. A script that
// does not parse is logged to the logger "AutoUICreate" and skipped; the handle is
// never null. May be called before the user interface exists.
CORVID_API HINSTANCE RegisterModuleResources(const std::wstring& moduleName, const ResourceScript* scripts,
                                             std::size_t count);
// Forgets a module's resources; the handle is invalid afterwards.
CORVID_API void UnregisterModuleResources(HINSTANCE instance);

// Whether the module has a dialog template of that id.
CORVID_API bool HasDialogTemplate(HINSTANCE instance, int templateId);

} // namespace rcp
