#include "corvid/HostPaths.h"
#include "corvid/OldLayout.h"
#include "rcp/workbench/WorkbenchPlugin.h"
#include "vemo/common/FileOperate.h"
#include "vemo/toolkit/PluginToolkit.h"

#include "TestEnv.h"
#include "tessel/HostPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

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

// Where the user's files go, for each way the environment and the options can choose:
// the XDG base directories, the documents folder of the XDG user directories, and a
// user root (QX_USER or --user) that keeps everything below it.
TEST(HostPathsLayout, FollowsTheXdgDirectoriesUnlessAUserRootIsGiven)
{
    qxtest::TempDir dir;
    const std::string h = dir.file("home");
    const std::string d = dir.path();
    struct Row {
        const char* name;
        std::vector<std::pair<const char*, std::string>> environment; // unset unless given
        std::string userDirs;                                         // user-dirs.dirs, "" for none
        std::string userOption;                                       // --user
        // config, log, temp, share data, data, projects
        std::vector<std::string> folders;
    };
    const std::string ch = h + "/.cache/qxhost";
    const Row rows[] = {
        {"NothingSet", {}, "", "",
         {h + "/.config/qxhost", h + "/.local/state/qxhost", ch + "/temp", ch + "/ShareData", h + "/.local/share/qxhost",
          h + "/Documents/工程"}},
        {"EachVariableSet",
         {{"XDG_CONFIG_HOME", d + "/c"}, {"XDG_STATE_HOME", d + "/s/"}, {"XDG_CACHE_HOME", d + "/k"},
          {"XDG_DATA_HOME", d + "/d"}},
         "", "",
         {d + "/c/qxhost", d + "/s/qxhost", d + "/k/qxhost/temp", d + "/k/qxhost/ShareData", d + "/d/qxhost",
          h + "/Documents/工程"}},
        {"RelativeOrEmptyValuesCountAsUnset",
         {{"XDG_CONFIG_HOME", "c"}, {"XDG_STATE_HOME", ""}, {"XDG_CACHE_HOME", "./k"}, {"XDG_DATA_HOME", "~/d"}},
         "", "",
         {h + "/.config/qxhost", h + "/.local/state/qxhost", ch + "/temp", ch + "/ShareData", h + "/.local/share/qxhost",
          h + "/Documents/工程"}},
        {"DocumentsBelowHome", {}, "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/文档\"\n", "",
         {h + "/.config/qxhost", h + "/.local/state/qxhost", ch + "/temp", ch + "/ShareData", h + "/.local/share/qxhost",
          h + "/文档/工程"}},
        {"DocumentsElsewhere", {{"XDG_CONFIG_HOME", d + "/c"}},
         "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR=\"" + d + "/docs/\"\n", "",
         {d + "/c/qxhost", h + "/.local/state/qxhost", ch + "/temp", ch + "/ShareData", h + "/.local/share/qxhost",
          d + "/docs/工程"}},
        {"DocumentsDisabledIsHome", {}, "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "",
         {h + "/.config/qxhost", h + "/.local/state/qxhost", ch + "/temp", ch + "/ShareData", h + "/.local/share/qxhost",
          h + "/工程"}},
        {"DocumentsRelativeIsIgnored", {}, "XDG_DOCUMENTS_DIR=\"Documents2\"\n", "",
         {h + "/.config/qxhost", h + "/.local/state/qxhost", ch + "/temp", ch + "/ShareData", h + "/.local/share/qxhost",
          h + "/Documents/工程"}},
        {"UserRootFromTheEnvironment", {{"QX_USER", d + "/u"}, {"XDG_CONFIG_HOME", d + "/c"}, {"XDG_DATA_HOME", d + "/d"}},
         "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n", "",
         {d + "/u/config", d + "/u/log", d + "/u/temp", d + "/u/ShareData", d + "/u", d + "/u/projects"}},
        {"UserOptionOverTheEnvironment", {{"QX_USER", d + "/u"}, {"XDG_CACHE_HOME", d + "/k"}}, "", d + "/v",
         {d + "/v/config", d + "/v/log", d + "/v/temp", d + "/v/ShareData", d + "/v", d + "/v/projects"}},
        {"UserOptionAlone", {}, "", d + "/v/",
         {d + "/v/config", d + "/v/log", d + "/v/temp", d + "/v/ShareData", d + "/v", d + "/v/projects"}},
    };
    qxtest::XdgEnvironment environment(h);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char* variable : qxtest::XdgEnvironment::Variables())
            ::unsetenv(variable);
        ::setenv("HOME", h.c_str(), 1);
        for (const auto& [name, value] : row.environment)
            ::setenv(name, value.c_str(), 1);
        std::string configHome = h + "/.config";
        for (const auto& [name, value] : row.environment)
            if (std::string(name) == "XDG_CONFIG_HOME" && !value.empty() && value[0] == '/')
                configHome = value;
        ::unlink((h + "/.config/user-dirs.dirs").c_str());
        ::unlink((d + "/c/user-dirs.dirs").c_str());
        if (!row.userDirs.empty())
            qxtest::WriteFile(configHome + "/user-dirs.dirs", row.userDirs);
        corvid::HostPaths::Reset();
        if (!row.userOption.empty())
            corvid::HostPaths::Configure(std::string(), row.userOption);
        const std::vector<std::string> folders = {
            corvid::HostPaths::ConfigFolder(),    corvid::HostPaths::LogFolder(),  corvid::HostPaths::TempFolder(),
            corvid::HostPaths::ShareDataFolder(), corvid::HostPaths::DataFolder(), corvid::HostPaths::ProjectFolder()};
        EXPECT_EQ(folders, row.folders);
        EXPECT_EQ(corvid::HostPaths::UserConfigFile(), row.folders[0] + "/userconfig.xml");
        EXPECT_EQ(corvid::HostPaths::LogFile(), row.folders[1] + "/qxhost.log");
        EXPECT_EQ(corvid::HostPaths::UserTemplateFolder(), row.folders[4] + "/Template/用户模板");
        EXPECT_EQ(corvid::HostPaths::Get(L"临时目录"), tessel::path::FromPosix(row.folders[2]) + L"\\");
        EXPECT_EQ(corvid::HostPaths::Get(L"用户工程目录"), tessel::path::FromPosix(row.folders[5]) + L"\\");
        EXPECT_EQ(corvid::HostPaths::Get(L"用户配置目录"), tessel::path::FromPosix(row.folders[0]) + L"\\");
        EXPECT_TRUE(qxtest::Exists(row.folders[1] + "/qxhost.log")) << "the log is opened where it belongs";
    }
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

// The single-folder layout of earlier versions, moved once into the XDG layout.
TEST(HostPathsLayout, MovesTheOldLayoutOnceAndNeverOverAFile)
{
    qxtest::TempDir dir;
    const std::string h = dir.file("home");
    const std::string old = h + "/.local/share/qxhost";
    qxtest::XdgEnvironment environment(h);
    qxtest::WriteFile(old + "/config/userconfig.xml", "<config/>");
    qxtest::WriteFile(old + "/log/qxhost.log", "L3 old line\n");
    qxtest::WriteFile(old + "/temp/00000000-0000-0000-0000-000000000000.trpt", "scratch");
    qxtest::WriteFile(old + "/projects/甲.xmd", "a");
    qxtest::WriteFile(old + "/projects/子目录/乙.xmd", "b");
    qxtest::WriteFile(old + "/projects/丙.xmd", "old c");
    qxtest::WriteFile(h + "/Documents/工程/丙.xmd", "new c");
    qxtest::WriteFile(old + "/Template/用户模板/工程模板/模板.xmd", "template");

    const corvid::MovedFiles files = corvid::MoveOldLayout();
    EXPECT_EQ(qxtest::ReadFile(h + "/.config/qxhost/userconfig.xml"), "<config/>");
    EXPECT_EQ(qxtest::ReadFile(h + "/.local/state/qxhost/qxhost.log.old"), "L3 old line\n");
    EXPECT_EQ(qxtest::ReadFile(h + "/.cache/qxhost/temp/00000000-0000-0000-0000-000000000000.trpt"), "scratch");
    EXPECT_EQ(qxtest::ReadFile(h + "/Documents/工程/甲.xmd"), "a");
    EXPECT_EQ(qxtest::ReadFile(h + "/Documents/工程/子目录/乙.xmd"), "b");
    EXPECT_EQ(qxtest::ReadFile(h + "/Documents/工程/丙.xmd"), "new c") << "never over a file";
    EXPECT_EQ(qxtest::ReadFile(old + "/projects/丙.xmd"), "old c") << "the one not moved stays";
    EXPECT_EQ(qxtest::ReadFile(old + "/Template/用户模板/工程模板/模板.xmd"), "template") << "the data folder stays";
    EXPECT_EQ(qxtest::FolderNames(old), (std::vector<std::string>{"Template", "projects", "旧版文件已移动.txt"}))
        << "the emptied old folders are gone";
    EXPECT_EQ(files.moved.size(), 5u);
    ASSERT_EQ(files.left.size(), 1u);
    EXPECT_EQ(files.left[0].first, old + "/projects/丙.xmd");
    EXPECT_EQ(files.note, old + "/旧版文件已移动.txt");
    const std::string note = qxtest::ReadFile(files.note);
    EXPECT_NE(note.find(old + "/projects/甲.xmd -> " + h + "/Documents/工程/甲.xmd"), std::string::npos) << note;
    EXPECT_NE(note.find("未移动：" + old + "/projects/丙.xmd"), std::string::npos) << note;

    // Once: the note keeps the move from running again.
    const corvid::MovedFiles again = corvid::MoveOldLayout();
    EXPECT_TRUE(again.moved.empty());
    EXPECT_TRUE(again.left.empty());
    EXPECT_EQ(qxtest::ReadFile(old + "/projects/丙.xmd"), "old c");

    // A user root keeps its own layout.
    qxtest::WriteFile(dir.file("root/config/userconfig.xml"), "<root/>");
    corvid::HostPaths::Configure(std::string(), dir.file("root"));
    EXPECT_TRUE(corvid::MoveOldLayout().moved.empty());
    EXPECT_EQ(qxtest::ReadFile(dir.file("root/config/userconfig.xml")), "<root/>");
}

} // namespace
