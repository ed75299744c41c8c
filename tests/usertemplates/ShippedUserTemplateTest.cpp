#include "UserTemplateTestSupport.h"

#include "corvid/NewWizards.h"
#include "qxservices/UserTemplates.h"

namespace {

using namespace usertpl;

class ShippedUserTemplateTest : public qxtest::GuiTest {};

// The installation's user template reaches a new user and is offered and created as
// the host does it.
TEST_F(ShippedUserTemplateTest, ANewUserIsOfferedTheShippedTemplateAndCanCreateFromIt)
{
    const std::string oldHome = corvid::HostPaths::Home();
    const std::string oldUser = corvid::HostPaths::User();
    qxtest::TempDir user;
    corvid::HostPaths::Configure(qxtest::SourceDir() + "/product", user.path());
    {
        std::wstring error;
        ASSERT_TRUE(qxservices::SeedUserTemplates(error)) << error.size();
        corvid::BundleContext context;
        CQxBillNewZBTBProjectRCPPlugin plugin;
        plugin.start(&context);
        auto service = tessel::dynamic_share_cast<Bill_Rcp::Service_Rcp::ILoadNewWizardService>(
            context.getService(L"QD_导入新建向导服务"));
        ASSERT_NE(service, nullptr);
        Boxes boxes(0);
        service->LoadNewWizards();
        EXPECT_FALSE(boxes.timedOut());

        ASSERT_EQ(UserEntries().size(), 1u);
        auto entry = UserEntries()[0];
        EXPECT_EQ(entry->getTitle(), L"某220kV变电站新建工程");
        EXPECT_EQ(entry->getSubtitle(), L"新建 变电站工程 招标控制价（2014版） 220kV Ⅰ类地区");
        EXPECT_EQ(entry->getExtension(), L"xmd");

        auto wizard = corvid::CreateNewWizard(entry->getId(), error);
        ASSERT_NE(wizard, nullptr);
        corvid::PutNewProjectValues(*wizard->getDialogSettings(),
                                    {L"城东站", tessel::path::FromPosix(user.file("projects")), false});
        EXPECT_TRUE(wizard->finishWizard());
        auto info = ReadInfo(user.file("projects/城东站.xmd"));
        EXPECT_EQ(info[L"工程名称"], L"城东站");
        EXPECT_EQ(info[L"工程类型"], L"招标控制价");
        plugin.stop(&context);
        RemoveUserEntries();
    }
    corvid::HostPaths::Configure(oldHome, oldUser);
}

} // namespace
