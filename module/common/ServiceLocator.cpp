#include "common/Keys.h"
#include "common/ServiceLocator.h"

namespace {

const std::wstring TemplateConfigServiceName = L"QD_配置模板服务";

} // namespace

CServiceLocator::CServiceLocator(sof::framework::IBundleContext* context) : m_context(context) {}

tessel::share_ptr<sof::framework::IService> CServiceLocator::GetService(const std::wstring& name)
{
    // Held while the context answers, so a service is asked for once per name.
    std::lock_guard lock(m_mutex);
    auto it = m_cache.find(name);
    if (it != m_cache.end())
        return it->second;
    tessel::share_ptr<sof::framework::IService> service = m_context ? m_context->getService(name) : nullptr;
    m_cache.emplace(name, service);
    return service;
}

tessel::share_ptr<Bill_Rcp::Service_Rcp::IMainModuleService> CServiceLocator::GetMainModuleService()
{
    return GetTyped<Bill_Rcp::Service_Rcp::IMainModuleService>(keys::MainModuleServiceName);
}

tessel::share_ptr<Bill_Rcp::Service_Rcp::ICreateBillProjectService> CServiceLocator::GetCreateBillProjectService()
{
    return GetTyped<Bill_Rcp::Service_Rcp::ICreateBillProjectService>(keys::CreateBillProjectServiceName);
}

tessel::share_ptr<Bill_Rcp::Service_Rcp::CUserConfigService> CServiceLocator::GetUserConfigService()
{
    return GetTyped<Bill_Rcp::Service_Rcp::CUserConfigService>(keys::UserConfigServiceName);
}

tessel::share_ptr<IUserConfigService> CServiceLocator::GetUserConfigStore()
{
    return GetTyped<IUserConfigService>(L"service_userconfigservice");
}

tessel::share_ptr<Bill_Rcp::Service_Rcp::ILoadSystemConfigService> CServiceLocator::GetLoadSystemConfigService()
{
    return GetTyped<Bill_Rcp::Service_Rcp::ILoadSystemConfigService>(keys::LoadSystemConfigServiceName);
}

tessel::share_ptr<Bill_Rcp::Service_Rcp::ITemplateConfigService> CServiceLocator::GetTemplateConfigService()
{
    return GetTyped<Bill_Rcp::Service_Rcp::ITemplateConfigService>(TemplateConfigServiceName);
}

tessel::share_ptr<Bill_Rcp::Service_Rcp::ISoftwareListenerService> CServiceLocator::GetSoftwareListenerService()
{
    return GetTyped<Bill_Rcp::Service_Rcp::ISoftwareListenerService>(keys::SoftwareListenerServiceName);
}

tessel::share_ptr<Bill_Rcp::Service_Rcp::ICostTableUpdateService> CServiceLocator::GetCostTableUpdateService()
{
    return GetTyped<Bill_Rcp::Service_Rcp::ICostTableUpdateService>(keys::CostTableUpdateServiceName);
}

tessel::share_ptr<IStatManagerService> CServiceLocator::GetStatManagerService()
{
    return GetTyped<IStatManagerService>(L"service_statmanagerservice");
}

tessel::share_ptr<service::filedialog::IQxFileDialogService> CServiceLocator::GetFileDialogService()
{
    return GetTyped<service::filedialog::IQxFileDialogService>(L"qxfiledialogservicename");
}

tessel::share_ptr<IProjectCalcService> CServiceLocator::GetProjectCalcService()
{
    return GetTyped<IProjectCalcService>(L"ProjectCalcServiceName");
}
