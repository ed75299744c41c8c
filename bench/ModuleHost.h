#pragma once

// The host as the module sees it in a benchmark: the host folders configured, the host
// services registered (or not, for a floor without them), the module's activator started
// for the lifetime of the object. And the check that what a bench created computes.

#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"

#include "corvid/BundleContext.h"
#include "corvid/HostPaths.h"
#include "qxservices/HostServices.h"
#include "qxservices/ProjectCalcService.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "vemo/model/BillApi.h"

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

// Empty when the project at the path opens and every formula of it computes; else why
// not. A bench whose data the calculation refuses would time its error path.
inline std::string CalculationError(const std::string& path)
{
    VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
    std::wstring error = L"the project does not open";
    if (project->LoadProject(tessel::path::FromPosix(path), L"", 0)) {
        qxservices::CalculationReport report;
        if (qxservices::CalculateProject(project, report, error))
            error.clear();
        project->Close();
    }
    project->Release();
    return tessel::text::ToUtf8(error);
}

} // namespace benchhost
