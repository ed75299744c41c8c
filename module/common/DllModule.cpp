#include "common/DllModule.h"

#include "res/EmbeddedResources.h"

CDllModule::CDllModule()
{
    std::size_t count = 0;
    const rcp::ResourceScript* scripts = QxEmbeddedResourceScripts(count);
    m_instance = rcp::RegisterModuleResources(L"qxbillnewtbproject", scripts, count);
}

CDllModule::~CDllModule()
{
    rcp::UnregisterModuleResources(m_instance);
}

CDllModule& CDllModule::Get()
{
    static CDllModule module;
    return module;
}

namespace {

// Registers the templates at load, before the host can ask for any page.
[[maybe_unused]] const CDllModule& g_moduleAtLoad = CDllModule::Get();

} // namespace
