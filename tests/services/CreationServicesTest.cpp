#include "qxservices/HostServices.h"

#include "ServiceTestUtil.h"

#include "corvid/BundleContext.h"
#include "services/ICostTableUpdateService.h"
#include "services/ILoadSystemConfigService.h"
#include "services/IProjectCalcService.h"
#include "services/IStatManagerService.h"
#include "tessel/Xml.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace VemoProjectLib;

struct Services {
    explicit Services(corvid::BundleContext& context)
        : system(tessel::dynamic_share_cast<Bill_Rcp::Service_Rcp::ILoadSystemConfigService>(
              context.getService(L"QD_加载系统配置文件服务"))),
          update(tessel::dynamic_share_cast<Bill_Rcp::Service_Rcp::ICostTableUpdateService>(
              context.getService(L"费用表更新服务"))),
          calc(tessel::dynamic_share_cast<IProjectCalcService>(context.getService(L"ProjectCalcServiceName"))),
          stat(tessel::dynamic_share_cast<IStatManagerService>(context.getService(L"service_statmanagerservice")))
    {
    }
    tessel::share_ptr<Bill_Rcp::Service_Rcp::ILoadSystemConfigService> system;
    tessel::share_ptr<Bill_Rcp::Service_Rcp::ICostTableUpdateService> update;
    tessel::share_ptr<IProjectCalcService> calc;
    tessel::share_ptr<IStatManagerService> stat;
};

// What a creation asks of the services, as the user-interface thread and a worker do at
// the same time, each on its own project, against one registration.
void Create(Services& services, const std::wstring& path, int rounds, bool& ok)
{
    servicetest::ProjectPtr project = servicetest::NewProject();
    ok = project->SaveAs(path);
    const std::wstring key = project->GetProjectKey();
    servicetest::AddRow(servicetest::Root(project.get(), kCostSummary), {L"A", L"100"});
    servicetest::AddRow(servicetest::Root(project.get(), kCostSummary), {L"B", L"A", L"9"});
    tessel::access::CXmlDocument features;
    features.LoadString(L"<F><Item 名称='导线' 值='1'/></F>");
    for (int i = 0; i < rounds && ok; ++i) {
        std::wstring labour, machinery;
        ok = services.system->GetAltitudeCoefficients(L"3000–3500m", labour, machinery) && labour == L"1.15"
             && machinery == L"1.32";
        services.update->UpdateCostTables(project.get());
        ILineFeatureSet* set = services.stat->GetLineFeatures(key);
        ok = ok && set && set->LoadFromElement(features.GetElementRoot()) && set->GetCount() == 1;
        auto calculator = std::dynamic_pointer_cast<bll::calc::IProjectCalculatorEx>(
            services.calc->GetProjectCalculator(key, 1));
        ok = ok && calculator && calculator->Recalculate()
             && servicetest::Amount(project.get(), kCostSummary, L"B") == 9.0;
    }
}

TEST(CreationServices, RegisteredUnderTheirNamesAndSafeFromTwoThreadsAtOnce)
{
    qxtest::TempDir dir;
    corvid::BundleContext context;
    std::wstring error;
    ASSERT_TRUE(qxservices::RegisterHostServices(context, error));
    Services services(context);
    ASSERT_TRUE(services.system && services.update && services.calc && services.stat);

    bool ok[2] = {false, false};
    std::thread worker([&] { Create(services, dir.hostFile("worker.xmd"), 200, ok[0]); });
    Create(services, dir.hostFile("ui.xmd"), 200, ok[1]);
    worker.join();
    EXPECT_TRUE(ok[0]);
    EXPECT_TRUE(ok[1]);
}

} // namespace
