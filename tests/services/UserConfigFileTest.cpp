#include "qxservices/HostServices.h"
#include "qxservices/UserConfigFile.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include "TestEnv.h"
#include "corvid/BundleContext.h"
#include "corvid/HostPaths.h"
#include "services/CUserConfigService.h"
#include "services/IUserConfigService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A damaged configuration is set aside whole, under one name and without a copy; the
// session goes on with the defaults and writes a new file of its own choices.
TEST(HostServices, ADamagedConfigurationIsSetAsideWholeAndTheSessionGoesOn)
{
    qxtest::TempDir user;
    corvid::HostPaths::Configure(std::string(), user.path());
    const std::string file = corvid::HostPaths::UserConfigFile();
    const std::string aside = user.file("config/userconfig.damaged.xml");
    const std::string broken = "<UserConfig><Entry key='a' value='b'></UserConfig>";
    qxtest::WriteFile(file, broken);

    qxtest::LogCapture log;
    corvid::BundleContext context;
    std::wstring note;
    EXPECT_TRUE(qxservices::RegisterHostServices(context, note));
    EXPECT_NE(note.find(L"已改名为 " + tessel::text::FromUtf8(aside) + L" 留存"), std::wstring::npos) << tessel::text::ToUtf8(note);
    EXPECT_NE(note.find(L"本次按默认设置运行"), std::wstring::npos);
    EXPECT_EQ(qxtest::ReadFile(aside), broken);
    EXPECT_FALSE(qxtest::Exists(file));
    EXPECT_FALSE(log.messages(L"UserConfig").empty()) << "and said in the log";

    auto store = std::dynamic_pointer_cast<IUserConfigService>(context.getService(L"service_userconfigservice"));
    ASSERT_NE(store, nullptr);
    store->SetValue(L"新建工程路径", L"\\p\\");
    std::wstring error;
    EXPECT_TRUE(qxservices::SaveHostServices(context, error)) << tessel::text::ToUtf8(error);
    qxservices::UserConfigData read;
    ASSERT_TRUE(qxservices::ReadUserConfig(file, read, error));
    EXPECT_EQ(read.store.size(), 1u);
    EXPECT_EQ(qxtest::ReadFile(aside), broken) << "the damaged one stays whole";
    EXPECT_EQ(qxtest::FolderNames(user.file("config")),
              (std::vector<std::string>{"userconfig.damaged.xml", "userconfig.xml"})) << "one aside copy, nothing else";

    // Damaged again: the one aside name is reused.
    qxtest::WriteFile(file, "not xml");
    corvid::BundleContext again;
    EXPECT_TRUE(qxservices::RegisterHostServices(again, note));
    EXPECT_EQ(qxtest::ReadFile(aside), "not xml");
    corvid::HostPaths::Configure(std::string(), qxtest::IsolatedUserFolder());
}

// Each registration keeps what it read: a context that set a damaged file aside does not
// write over the file another context read later, having changed nothing itself.
TEST(HostServices, AContextThatSetTheFileAsideDoesNotWriteWhatAnotherReadLater)
{
    qxtest::TempDir user;
    corvid::HostPaths::Configure(std::string(), user.path());
    qxtest::WriteFile(corvid::HostPaths::UserConfigFile(), "<UserConfig><Entry key='a'");
    corvid::BundleContext unread;
    std::wstring error;
    EXPECT_TRUE(qxservices::RegisterHostServices(unread, error));
    EXPECT_FALSE(error.empty());

    qxservices::UserConfigData data;
    data.entries = {{L"变电新建工程阶段", L"招标控制价"}};
    ASSERT_TRUE(qxservices::WriteUserConfig(corvid::HostPaths::UserConfigFile(), data, error));
    const std::string repaired = qxtest::ReadFile(corvid::HostPaths::UserConfigFile());
    corvid::BundleContext read;
    ASSERT_TRUE(qxservices::RegisterHostServices(read, error));
    EXPECT_TRUE(error.empty()) << tessel::text::ToUtf8(error);

    EXPECT_TRUE(qxservices::SaveHostServices(unread, error));
    EXPECT_EQ(qxtest::ReadFile(corvid::HostPaths::UserConfigFile()), repaired);
    EXPECT_TRUE(qxservices::SaveHostServices(read, error)) << tessel::text::ToUtf8(error);
    EXPECT_EQ(qxtest::ReadFile(corvid::HostPaths::UserConfigFile()), repaired) << "nothing changed, nothing written";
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
    ASSERT_FALSE(config->Entries().empty());
    EXPECT_EQ(config->Entries().front(), (Bill_Rcp::Service_Rcp::CUserConfigService::Entry{L"变电新建工程阶段", L"招标控制价"}));
    auto store = std::dynamic_pointer_cast<IUserConfigService>(next.getService(L"service_userconfigservice"));
    EXPECT_EQ(store->GetValue(L"新建工程路径"), L"\\p\\");
    corvid::HostPaths::Configure(std::string(), qxtest::IsolatedUserFolder());
}

// A new user's key information pages start on the product's choices (系统配置/新用户默认选择.xml)
// instead of empty lists; a choice the user made wins over them, one that is the product's
// is not written as the user's, and the high-altitude lines' altitude stays the user's own.
// The value of a key as the module's Get answers it (the first entry of that key).
std::wstring ValueOf(const Bill_Rcp::Service_Rcp::CUserConfigService& config, const std::wstring& key)
{
    for (const auto& [k, v] : config.Entries())
        if (k == key)
            return v;
    return {};
}

void SetValue(Bill_Rcp::Service_Rcp::CUserConfigService& config, const std::wstring& key, const std::wstring& value)
{
    auto entries = config.Entries();
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
    if (found != entries.end())
        found->second = value;
    else
        entries.emplace_back(key, value);
    config.SetEntries(std::move(entries));
}

TEST(HostServices, ANewUserStartsOnTheProductsChoices)
{
    qxtest::TempDir user;
    const std::string oldHome = corvid::HostPaths::Home();
    corvid::HostPaths::Configure(qxtest::SourceDir() + "/product", user.path());
    std::wstring error;
    qxservices::UserConfigData seeded;
    ASSERT_TRUE(qxservices::WriteUserConfig(corvid::HostPaths::UserConfigFile(),
                                            {{{L"变电地区类型", L"Ⅲ类地区"}}, {}}, error));
    {
        corvid::BundleContext context;
        ASSERT_TRUE(qxservices::RegisterHostServices(context, error));
        auto config = std::dynamic_pointer_cast<Bill_Rcp::Service_Rcp::CUserConfigService>(
            context.getService(L"QD_用户配置服务"));
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(ValueOf(*config, L"变电组价方式"), L"综合单价");
        EXPECT_EQ(ValueOf(*config, L"线路工程类别"), L"架空输电线路工程");
        EXPECT_EQ(ValueOf(*config, L"发电冷却方式"), L"湿冷");
        EXPECT_EQ(ValueOf(*config, L"变电地区类型"), L"Ⅲ类地区") << "the user's own choice stays";
        EXPECT_EQ(ValueOf(*config, L"线路海拔高度"), L"") << "the lines' altitude is the user's to choose";
        SetValue(*config, L"变电组价方式", L"综合单价");
        SetValue(*config, L"变电电压等级", L"220kV");
        ASSERT_TRUE(qxservices::SaveHostServices(context, error));
    }
    ASSERT_TRUE(qxservices::ReadUserConfig(corvid::HostPaths::UserConfigFile(), seeded, error));
    EXPECT_EQ(seeded.entries, (std::vector<std::pair<std::wstring, std::wstring>>{{L"变电地区类型", L"Ⅲ类地区"},
                                                                                 {L"变电电压等级", L"220kV"}}))
        << "only the user's choices are written";
    corvid::BundleContext next;
    ASSERT_TRUE(qxservices::RegisterHostServices(next, error));
    auto config = std::dynamic_pointer_cast<Bill_Rcp::Service_Rcp::CUserConfigService>(next.getService(L"QD_用户配置服务"));
    EXPECT_EQ(ValueOf(*config, L"变电电压等级"), L"220kV");
    EXPECT_EQ(ValueOf(*config, L"变电组价方式"), L"综合单价");
    corvid::HostPaths::Configure(oldHome, qxtest::IsolatedUserFolder());
}

// The remembered folders and entries are written as Linux writes paths, so that a person
// reading the file finds them; the file of an earlier version (the host's form) reads the
// same. Other values are kept as they are.
TEST(UserConfigFile, PathsAreKeptInTheNativeFormAndTheHostFormOfEarlierVersionsIsRead)
{
    qxtest::TempDir dir;
    const std::string file = dir.file("config/userconfig.xml");
    qxservices::UserConfigData data;
    data.entries = {{L"新建工程路径", L"\\home\\u\\工程\\"},
                    {L"导入工程量清单新建招标控制价文件路径", L"\\home\\u\\清单\\"},
                    {L"变电组价方式", L"\\not\\a\\path"}};
    data.store = {{L"新建工程路径", L"\\home\\u\\"}, {L"新建工程向导", L"qd.newwizard.tb"},
                  {L"最近新建向导1", L"\\opt\\q\\Template\\用户模板\\工程模板\\a.xmd"}};
    std::wstring error;
    ASSERT_TRUE(qxservices::WriteUserConfig(file, data, error));
    const std::string text = qxtest::ReadFile(file);
    for (const char* shown : {"value=\"/home/u/工程/\"", "value=\"/home/u/清单/\"", "value=\"/home/u/\"",
                              "value=\"qd.newwizard.tb\"", "value=\"/opt/q/Template/用户模板/工程模板/a.xmd\""})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    EXPECT_NE(text.find("value=\"\\not\\a\\path\""), std::string::npos) << "a choice is not a path";
    qxservices::UserConfigData read;
    ASSERT_TRUE(qxservices::ReadUserConfig(file, read, error));
    EXPECT_EQ(read, data);

    qxtest::WriteFile(file, "<UserConfig><Entry key=\"新建工程路径\" value=\"\\old\\form\\\"/>"
                            "<Entry key=\"合并工程量路径\" value=\"/a\\b\"/></UserConfig>");
    ASSERT_TRUE(qxservices::ReadUserConfig(file, read, error));
    EXPECT_EQ(read.entries, (std::vector<std::pair<std::wstring, std::wstring>>{{L"新建工程路径", L"\\old\\form\\"},
                                                                               {L"合并工程量路径", L"/a\\b"}}))
        << "a value with a backslash is no native path this writer made: it reads and writes back as it is";
    ASSERT_TRUE(qxservices::WriteUserConfig(file, read, error));
    EXPECT_NE(qxtest::ReadFile(file).find("value=\"/a\\b\""), std::string::npos);
}

// What two sessions of one user save: only their own changes, each over what the
// other saved meanwhile; a session that changed nothing writes nothing.
TEST(UserConfigFile, ASaveWritesOnlyItsChangesOverWhatAnotherSessionSavedMeanwhile)
{
    qxtest::TempDir dir;
    const std::string file = dir.file("config/userconfig.xml");
    std::wstring error;
    qxservices::UserConfigData start;
    start.entries = {{L"变电新建工程阶段", L"招标控制价"}, {L"变电电压等级", L"220kV"}};
    ASSERT_TRUE(qxservices::WriteUserConfig(file, start, error));
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    qxservices::UserConfigData written;
    ASSERT_TRUE(qxservices::SaveUserConfigChanges(file, start, start, written, error));
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "unchanged: not written";
    EXPECT_FALSE(qxtest::Exists(dir.file("config/userconfig.bak.xml")));

    qxservices::UserConfigData first = start; // one session chose another voltage
    first.entries[1].second = L"500kV";
    first.store = {{L"新建工程路径", L"\\a\\"}};
    qxservices::UserConfigData second = start; // the other a stage and a new key
    second.entries[0].second = L"投标报价";
    second.entries.emplace_back(L"线路新建工程阶段", L"工程量清单");
    ASSERT_TRUE(qxservices::SaveUserConfigChanges(file, start, first, written, error)) << tessel::text::ToUtf8(error);
    ASSERT_TRUE(qxservices::SaveUserConfigChanges(file, start, second, written, error)) << tessel::text::ToUtf8(error);
    qxservices::UserConfigData read;
    ASSERT_TRUE(qxservices::ReadUserConfig(file, read, error));
    EXPECT_EQ(read.entries, (std::vector<std::pair<std::wstring, std::wstring>>{
                                {L"变电新建工程阶段", L"投标报价"}, {L"变电电压等级", L"500kV"}, {L"线路新建工程阶段", L"工程量清单"}}));
    EXPECT_EQ(read.store, first.store);
    EXPECT_EQ(written, read);
}

// Another writer holds the folder's lock: the save waits for it, within a bound.
TEST(UserConfigFile, ASaveWaitsForAnotherWriterAndGivesUpOnlyAfterTheBound)
{
    qxtest::TempDir dir;
    const std::string file = dir.file("config/userconfig.xml");
    qxtest::WriteFile(file, "<UserConfig/>");
    const int held = ::open(dir.file("config").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    qxservices::UserConfigData base;
    qxservices::UserConfigData changed;
    changed.entries = {{L"a", L"1"}};
    qxservices::UserConfigData written;
    std::wstring error;
    EXPECT_FALSE(qxservices::SaveUserConfigChanges(file, base, changed, written, error, 100));
    EXPECT_NE(error.find(L"锁住配置文件夹超过"), std::wstring::npos) << tessel::text::ToUtf8(error);
    EXPECT_EQ(qxtest::ReadFile(file), "<UserConfig/>");

    std::thread release([held] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::close(held);
    });
    EXPECT_TRUE(qxservices::SaveUserConfigChanges(file, base, changed, written, error, 5000)) << tessel::text::ToUtf8(error);
    release.join();
    EXPECT_EQ(written.entries, changed.entries);
}

} // namespace
