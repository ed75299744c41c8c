#pragma once

// The module's dialog templates, compiled in at build time (see CMakeLists.txt): every
// .rc file of this folder, checked by corvid_rc and embedded as it is.

#include "rcp/dialogs/ModuleResources.h"

#include <cstddef>

// The embedded scripts; count receives their number.
const rcp::ResourceScript* QxEmbeddedResourceScripts(std::size_t& count);
