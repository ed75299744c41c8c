#include "corvid/HostPaths.h"
#include "rcp/workbench/WorkbenchPlugin.h"
#include "vemo/common/FileOperate.h"
#include "vemo/toolkit/PluginToolkit.h"

#include "TestEnv.h"
#include "tessel/HostPath.h"

#include <gtest/gtest.h>

namespace {

// Points the host at a temporary installation and user folder for one test.
class HostPathsTest : public testing::Test {
protected:
    void SetUp() override
    {
        qxtest::WriteFile(dir.file("home/Template/工程模板/readme.txt"), "system");
        qxtest::WriteFile(dir.file("home/plugins/变电/Template/工程模板/readme.txt"), "own copy");
        corvid::HostPaths::Configure(dir.file("home/"), dir.file("user"));
        home = tessel::path::FromPosix(dir.file("home"));
    }
    void TearDown() override
    {
        corvid::HostPaths::Configure(qxtest::SourceDir() + "/product", qxtest::IsolatedUserFolder());
    }

    qxtest::TempDir dir;
    std::wstring home;
};

TEST_F(HostPathsTest, NamedFoldersAreHostFoldersEndingInASeparator)
{
    const std::wstring user = tessel::path::FromPosix(dir.file("user"));
    EXPECT_EQ(CFileOperate::GetFilePath(L"系统目录"), home + L"\\");
    EXPECT_EQ(CFileOperate::GetFilePath(L"系统模板"), home + L"\\Template\\");
    EXPECT_EQ(CFileOperate::GetFilePath(L"临时目录"), user + L"\\temp\\");
    EXPECT_EQ(CFileOperate::GetFilePath(L"用户工程目录"), user + L"\\projects\\");
    EXPECT_EQ(CFileOperate::GetFilePath(L"用户配置目录"), user + L"\\config\\");
    EXPECT_EQ(CFileOperate::GetFilePath(L"系统目录 "), L"");
    EXPECT_EQ(CFileOperate::GetFilePath(L""), L"");
    EXPECT_EQ(corvid::HostPaths::LogFile(), dir.file("user") + "/log/qxhost.log");
}

TEST_F(HostPathsTest, APluginsOwnCopyOverridesTheSystemPath)
{
    const std::wstring systemTemplate = home + L"\\Template\\";
    const struct {
        std::wstring path;
        std::wstring plugin;
        std::wstring expected;
    } rows[] = {
        {systemTemplate, L"变电", home + L"\\plugins\\变电\\Template\\"},
        {systemTemplate + L"工程模板\\readme.txt", L"变电", home + L"\\plugins\\变电\\Template\\工程模板\\readme.txt"},
        {systemTemplate, L"线路", systemTemplate},
        {systemTemplate, L"", systemTemplate},
        {systemTemplate, L"..", systemTemplate},
        {systemTemplate, L"变电\\..\\..", systemTemplate},
        {L"\\elsewhere\\Template\\", L"变电", L"\\elsewhere\\Template\\"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CPluginToolkit::GetPluginPath(row.path, row.plugin), row.expected) << row.plugin.size();
}

TEST_F(HostPathsTest, ImageKeysNameFilesBelowTheResourceFolder)
{
    auto descriptor = rcp::WorkbenchPlugin::getImageDescriptor(L"toolicon16\\wizard.png");
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->getKey(), L"toolicon16\\wizard.png");
    EXPECT_EQ(descriptor->getPath(), home + L"\\resource\\toolicon16\\wizard.png");

    auto empty = rcp::WorkbenchPlugin::getImageDescriptor(L"");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(empty->getPath(), L"");
}

} // namespace
