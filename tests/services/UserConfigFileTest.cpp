#include "qxservices/HostServices.h"
#include "qxservices/UserConfigFile.h"
#include "tessel/HostPath.h"

#include "TestEnv.h"
#include "corvid/BundleContext.h"
#include "corvid/HostPaths.h"
#include "services/CUserConfigService.h"
#include "services/IUserConfigService.h"

#include <gtest/gtest.h>

namespace {

TEST(UserConfigFile, RoundTripsEntriesInOrderWithChineseKeysAndOddValues)
{
    qxtest::TempDir dir;
    qxservices::UserConfigData data;
    data.entries = {{L"变电组价方式", L"综合单价"}, {L"新建工程路径", L"\\home\\u\\a b\\"}, {L"empty", L""},
                    {L"quote", L"a\"<b>&'c"}};
    data.store = {{L"新建工程路径", L"\\home\\u\\"}};
    std::wstring error;
    ASSERT_TRUE(qxservices::WriteUserConfig(dir.file("config/userconfig.xml"), data, error));

    qxservices::UserConfigData read;
    ASSERT_TRUE(qxservices::ReadUserConfig(dir.file("config/userconfig.xml"), read, error));
    EXPECT_EQ(read.entries, data.entries);
    EXPECT_EQ(read.store, data.store);
}

TEST(UserConfigFile, AMissingFileIsEmptyAndABrokenOneIsRefused)
{
    qxtest::TempDir dir;
    qxservices::UserConfigData data;
    std::wstring error;
    EXPECT_TRUE(qxservices::ReadUserConfig(dir.file("none.xml"), data, error));
    EXPECT_TRUE(data.entries.empty());

    qxtest::WriteFile(dir.file("broken.xml"), "<UserConfig><Entry key='a'");
    EXPECT_FALSE(qxservices::ReadUserConfig(dir.file("broken.xml"), data, error));
    EXPECT_NE(error.find(L"broken.xml"), std::wstring::npos);
}

TEST(HostServices, AnUnreadableConfigurationIsNeverOverwritten)
{
    qxtest::TempDir user;
    corvid::HostPaths::Configure(std::string(), user.path());
    const std::string broken = "<UserConfig><Entry key='a' value='b'></UserConfig>";
    qxtest::WriteFile(corvid::HostPaths::UserConfigFile(), broken);

    corvid::BundleContext context;
    std::wstring error;
    EXPECT_FALSE(qxservices::RegisterHostServices(context, error));
    EXPECT_NE(context.getService(L"QD_用户配置服务"), nullptr) << "registered empty all the same";
    EXPECT_FALSE(qxservices::SaveHostServices(context, error));
    EXPECT_EQ(qxtest::ReadFile(corvid::HostPaths::UserConfigFile()), broken);
    corvid::HostPaths::Configure(std::string(), qxtest::IsolatedUserFolder());
}

TEST(HostServices, AnUnreadableConfigurationIsKeptAsACopyAndTheLogSaysWhere)
{
    qxtest::TempDir user;
    corvid::HostPaths::Configure(std::string(), user.path());
    const std::string broken = "<UserConfig><Entry key='变电新建工程阶段' value='招标控制价'>";
    qxtest::WriteFile(corvid::HostPaths::UserConfigFile(), broken);
    qxtest::LogCapture log;
    corvid::BundleContext context;
    std::wstring error;
    EXPECT_FALSE(qxservices::RegisterHostServices(context, error));
    std::wstring copy;
    for (const std::wstring& line : log.messages(L"UserConfig"))
        if (const std::size_t at = line.find(L"已备份为 "); at != std::wstring::npos)
            copy = line.substr(at + 5, line.find(L"，", at) - at - 5);
    ASSERT_FALSE(copy.empty()) << "the log names the copy";
    EXPECT_NE(copy.find(L"userconfig.unreadable-"), std::wstring::npos);
    EXPECT_EQ(qxtest::ReadFile(tessel::path::ToPosix(copy)), broken);
    EXPECT_EQ(qxtest::ReadFile(corvid::HostPaths::UserConfigFile()), broken);
    corvid::HostPaths::Configure(std::string(), qxtest::IsolatedUserFolder());
}

TEST(UserConfigFile, AWriteKeepsThePreviousFileAsABackup)
{
    qxtest::TempDir dir;
    std::wstring error;
    qxservices::UserConfigData first;
    first.entries = {{L"a", L"1"}};
    ASSERT_TRUE(qxservices::WriteUserConfig(dir.file("config/userconfig.xml"), first, error));
    const std::string written = qxtest::ReadFile(dir.file("config/userconfig.xml"));
    qxservices::UserConfigData second;
    second.entries = {{L"a", L"2"}};
    ASSERT_TRUE(qxservices::WriteUserConfig(dir.file("config/userconfig.xml"), second, error));
    EXPECT_EQ(qxtest::ReadFile(dir.file("config/userconfig.bak.xml")), written);
    qxservices::UserConfigData read;
    ASSERT_TRUE(qxservices::ReadUserConfig(dir.file("config/userconfig.bak.xml"), read, error));
    EXPECT_EQ(read.entries, first.entries);
}

TEST(HostServices, RemembersTheUserConfigurationBetweenSessions)
{
    qxtest::TempDir user;
    corvid::HostPaths::Configure(std::string(), user.path());
    std::wstring error;
    {
        corvid::BundleContext context;
        ASSERT_TRUE(qxservices::RegisterHostServices(context, error));
        auto config = std::dynamic_pointer_cast<Bill_Rcp::Service_Rcp::CUserConfigService>(
            context.getService(L"QD_用户配置服务"));
        ASSERT_NE(config, nullptr);
        config->SetEntries({{L"变电新建工程阶段", L"招标控制价"}});
        auto store = std::dynamic_pointer_cast<IUserConfigService>(context.getService(L"service_userconfigservice"));
        ASSERT_NE(store, nullptr);
        store->SetValue(L"新建工程路径", L"\\p\\");
        ASSERT_TRUE(qxservices::SaveHostServices(context, error));
    }
    corvid::BundleContext next;
    ASSERT_TRUE(qxservices::RegisterHostServices(next, error));
    auto config = std::dynamic_pointer_cast<Bill_Rcp::Service_Rcp::CUserConfigService>(next.getService(L"QD_用户配置服务"));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->Entries(), (std::vector<Bill_Rcp::Service_Rcp::CUserConfigService::Entry>{{L"变电新建工程阶段", L"招标控制价"}}));
    auto store = std::dynamic_pointer_cast<IUserConfigService>(next.getService(L"service_userconfigservice"));
    EXPECT_EQ(store->GetValue(L"新建工程路径"), L"\\p\\");
    corvid::HostPaths::Configure(std::string(), qxtest::IsolatedUserFolder());
}

} // namespace
