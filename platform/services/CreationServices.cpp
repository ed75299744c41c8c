#include "qxservices/CreationServices.h"

#include "qxservices/CostTableUpdateService.h"
#include "qxservices/ProjectCalcService.h"
#include "qxservices/StatManagerService.h"
#include "qxservices/SystemConfigService.h"

#include "corvid/BundleContext.h"

namespace qxservices {

void RegisterCreationServices(corvid::BundleContext& context)
{
    const sof::framework::Properties none;
    context.registerService(L"QD_加载系统配置文件服务", std::make_shared<SystemConfigService>(), none);
    context.registerService(L"费用表更新服务", std::make_shared<CostTableUpdateService>(), none);
    context.registerService(L"ProjectCalcServiceName", std::make_shared<ProjectCalcService>(), none);
    context.registerService(L"service_statmanagerservice", std::make_shared<StatManagerService>(), none);
}

} // namespace qxservices
