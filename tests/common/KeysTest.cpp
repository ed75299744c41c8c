#include "common/Keys.h"

#include "rcp/wizard/DialogSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(Keys, BothNewProjectPathConstantsNameTheSameEntry)
{
    rcp::wizard::DialogSettings settings(L"");
    settings.put(keys::NewProjectPath, L"\\home\\u\\projects\\a.qdx");
    EXPECT_EQ(settings.get(keys::NewProjectPathName), L"\\home\\u\\projects\\a.qdx");
    EXPECT_EQ(&keys::NewProjectPath == &keys::NewProjectPathName, false) << "two constants";
}

TEST(Keys, ConstantsHoldTheHostsTexts)
{
    EXPECT_EQ(keys::NewProjectStage, L"新建工程阶段");
    EXPECT_EQ(keys::CreateBillProjectServiceName, L"QD_新建清单工程服务");
    EXPECT_EQ(keys::LoadNewWizardServiceName, L"QD_导入新建向导服务");
    EXPECT_EQ(keys::UserConfigServiceName, L"QD_用户配置服务");
    EXPECT_EQ(keys::ImportBoqForTenderPath, L"导入工程量清单新建招标控制价文件路径");
}

} // namespace
