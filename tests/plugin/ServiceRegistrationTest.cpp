#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"

#include "corvid/BundleContext.h"
#include "services/ICreateBillProjectService.h"
#include "services/ILoadNewWizardService.h"
#include "usertemplates/CLoadNewWizardService.h"

#include <gtest/gtest.h>

namespace {

TEST(ServiceRegistrationTest, StartRegistersBothServicesAndStopReleasesOnlyTheActivatorsReference)
{
    corvid::BundleContext context;
    {
        CQxBillNewZBTBProjectRCPPlugin plugin;
        plugin.start(nullptr);
        EXPECT_TRUE(context.getServiceNames().empty()) << "a null context registers nothing";

        plugin.start(&context);
        auto loader = context.getService(L"QD_导入新建向导服务");
        EXPECT_NE(dynamic_cast<CLoadNewWizardService*>(loader.get()), nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<Bill_Rcp::Service_Rcp::ICreateBillProjectService>(
                      context.getService(L"QD_新建清单工程服务")),
                  nullptr);
        // The registry, the activator and this test.
        EXPECT_EQ(loader.use_count(), 3);

        plugin.stop(&context);
        EXPECT_EQ(loader.use_count(), 2) << "stop releases the activator's reference";
        plugin.stop(&context);
        EXPECT_EQ(loader.use_count(), 2);
        EXPECT_EQ(context.getService(L"QD_导入新建向导服务"), loader) << "neither service is unregistered";
        EXPECT_NE(context.getService(L"QD_新建清单工程服务"), nullptr);

        plugin.start(&context);
        loader = context.getService(L"QD_导入新建向导服务");
        EXPECT_EQ(loader.use_count(), 3);
    }
    auto loader = context.getService(L"QD_导入新建向导服务");
    EXPECT_EQ(loader.use_count(), 2) << "the destroyed activator released its reference";
}

} // namespace
