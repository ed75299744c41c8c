#pragma once

// The module's one access to host services. It asks the bundle context once per
// display name and remembers the answer, null included: a service missing at its first
// request stays missing for the locator's lifetime. The cache is guarded by a lock:
// the creation's worker thread asks for services while the user-interface thread may.

#include "services/CUserConfigService.h"
#include "services/ICostTableUpdateService.h"
#include "services/ICreateBillProjectService.h"
#include "services/ILoadSystemConfigService.h"
#include "services/IMainModuleService.h"
#include "services/IProjectCalcService.h"
#include "services/IQxFileDialogService.h"
#include "services/ISoftwareListenerService.h"
#include "services/IStatManagerService.h"
#include "services/ITemplateConfigService.h"
#include "services/IUserConfigService.h"
#include "sof/framework/IBundleContext.h"

#include <mutex>
#include <string>
#include <unordered_map>

class CServiceLocator {
public:
    explicit CServiceLocator(sof::framework::IBundleContext* context);

    // The service registered under the display name, possibly null.
    tessel::share_ptr<sof::framework::IService> GetService(const std::wstring& name);

    // Each: null when the service is missing or does not implement the interface.
    tessel::share_ptr<Bill_Rcp::Service_Rcp::IMainModuleService> GetMainModuleService();
    tessel::share_ptr<Bill_Rcp::Service_Rcp::ICreateBillProjectService> GetCreateBillProjectService();
    tessel::share_ptr<Bill_Rcp::Service_Rcp::CUserConfigService> GetUserConfigService();
    tessel::share_ptr<IUserConfigService> GetUserConfigStore();
    tessel::share_ptr<Bill_Rcp::Service_Rcp::ILoadSystemConfigService> GetLoadSystemConfigService();
    tessel::share_ptr<Bill_Rcp::Service_Rcp::ITemplateConfigService> GetTemplateConfigService();
    tessel::share_ptr<Bill_Rcp::Service_Rcp::ISoftwareListenerService> GetSoftwareListenerService();
    tessel::share_ptr<Bill_Rcp::Service_Rcp::ICostTableUpdateService> GetCostTableUpdateService();
    tessel::share_ptr<IStatManagerService> GetStatManagerService();
    tessel::share_ptr<service::filedialog::IQxFileDialogService> GetFileDialogService();
    tessel::share_ptr<IProjectCalcService> GetProjectCalcService();

private:
    template <class T>
    tessel::share_ptr<T> GetTyped(const std::wstring& name)
    {
        return tessel::dynamic_share_cast<T>(GetService(name));
    }

    std::mutex m_mutex;
    std::unordered_map<std::wstring, tessel::share_ptr<sof::framework::IService>> m_cache;
    sof::framework::IBundleContext* m_context;
};
