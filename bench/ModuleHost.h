#pragma once

// The host as the module sees it in a benchmark: the host folders configured, the host
// services registered (or not, for a floor without them), the module's activator started
// for the lifetime of the object.

#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"

#include "corvid/BundleContext.h"
#include "corvid/HostPaths.h"
#include "qxservices/HostServices.h"

#include <cstdlib>
#include <string>

namespace benchhost {

class ModuleHost {
public:
    ModuleHost(const std::string& home, const std::string& user, bool withServices = true)
    {
        corvid::HostPaths::Configure(home, user);
        std::wstring error;
        if (withServices && !qxservices::RegisterHostServices(m_context, error))
            std::abort();
        m_plugin.start(&m_context);
    }
    ~ModuleHost() { m_plugin.stop(&m_context); }
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

private:
    corvid::BundleContext m_context;
    CQxBillNewZBTBProjectRCPPlugin m_plugin;
};

} // namespace benchhost
