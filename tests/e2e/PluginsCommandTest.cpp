#include "HostProcess.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A plug-in folder <id-folder>/plugin.xml whose library is the module, linked beside it.
void WriteModuleManifest(qxtest::TempDir& plugins, const std::string& folder, const std::string& id,
                         const std::string& contributions)
{
    qxtest::WriteFile(plugins.file(folder + "/plugin.xml"),
                      "<plugin id='" + id + "' library='libmodule.so' activator='rcp::core::plugin::qxbillnewtbproject'>" +
                          contributions + "</plugin>");
    ASSERT_EQ(::symlink(QX_MODULE_PATH, plugins.file(folder + "/libmodule.so").c_str()), 0);
}

TEST(QxhostPlugins, LoadsTheModuleStartsItAndShowsItsOffer)
{
    qxtest::TempDir user;
    qxtest::ProcessResult result = qxtest::RunHost(user.path(), {"plugins"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("插件 qxbillnewtbproject"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("rcp::core::plugin::qxbillnewtbproject  可创建"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("QD_用户配置服务"), std::string::npos) << result.out;
    EXPECT_TRUE(qxtest::Exists(user.file("log/qxhost.log"))) << "the host logs into the user's folder";
    EXPECT_EQ(qxtest::ReadFile(user.file("log/qxhost.log")).find("ObjectCreation"), std::string::npos)
        << "the object registry's trace is debug output";
}

TEST(QxhostPlugins, DebugLinesWhenAskedFor)
{
    for (const auto& [how, environment] :
         {std::pair<std::vector<std::string>, std::vector<std::string>>{{"--verbose"}, {}},
          {{"-v"}, {}},
          {{}, {"QX_LOG_LEVEL=debug"}}}) {
        qxtest::TempDir user;
        std::vector<std::string> args = {"--user", user.path()};
        args.insert(args.end(), how.begin(), how.end());
        args.push_back("plugins");
        const qxtest::ProcessResult result = qxtest::RunProgram(QXHOST_PATH, args, environment);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(qxtest::ReadFile(user.file("log/qxhost.log")).find(" DEBUG ObjectCreation: [ObjectCreator#addFactory]"),
                  std::string::npos);
    }
}

TEST(QxhostPlugins, NamesTheManifestItCannotReadAndExitsWithOne)
{
    qxtest::TempDir plugins;
    qxtest::WriteFile(plugins.file("broken/plugin.xml"), "<plugin id='broken'><extension point=");
    qxtest::TempDir user;
    qxtest::ProcessResult result = qxtest::RunHost(user.path(), {"plugins"}, {"QX_PLUGIN_DIR=" + plugins.path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(plugins.file("broken/plugin.xml")), std::string::npos) << "named as found: " << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "one clear line: " << result.err;
}

TEST(QxhostPlugins, RefusesAManifestWhoseLibraryIsMissing)
{
    qxtest::TempDir plugins;
    qxtest::WriteFile(plugins.file("ghost/plugin.xml"), "<plugin id='ghost' library='libghost.so' activator='k'/>");
    qxtest::TempDir user;
    qxtest::ProcessResult result = qxtest::RunHost(user.path(), {"plugins"}, {"QX_PLUGIN_DIR=" + plugins.path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("无法加载插件库 " + plugins.file("ghost/libghost.so")), std::string::npos) << result.err;
}

TEST(QxhostPlugins, SaysSoWhenThereIsNoPlugin)
{
    qxtest::TempDir plugins;
    qxtest::TempDir user;
    qxtest::ProcessResult result = qxtest::RunHost(user.path(), {"plugins"}, {"QX_PLUGIN_DIR=" + plugins.path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("没有找到插件"), std::string::npos) << result.err;
}

TEST(QxhostPlugins, RefusesASecondPluginOfTheSameIdNamingBothManifests)
{
    qxtest::TempDir plugins;
    WriteModuleManifest(plugins, "a", "qxbillnewtbproject", "");
    WriteModuleManifest(plugins, "b", "qxbillnewtbproject", "");
    qxtest::TempDir user;
    qxtest::ProcessResult result = qxtest::RunHost(user.path(), {"plugins"}, {"QX_PLUGIN_DIR=" + plugins.path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("插件标识 qxbillnewtbproject 重复"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(plugins.file("a/plugin.xml")), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(plugins.file("b/plugin.xml")), std::string::npos) << result.err;
}

// A plug-in that cannot start after another has: the run ends as every run does (the
// started plug-ins' services released, the log file named when asked for).
TEST(QxhostPlugins, APlugInThatCannotStartEndsTheRunAsAnyRunEnds)
{
    qxtest::TempDir plugins;
    WriteModuleManifest(plugins, "a", "qxbillnewtbproject", "");
    qxtest::WriteFile(plugins.file("b/plugin.xml"), "<plugin id='zz' library='../a/libmodule.so' activator='no.such.activator'/>");
    qxtest::TempDir user;
    const qxtest::ProcessResult result = qxtest::RunProgram(QXHOST_PATH, {"--user", user.path(), "-v", "plugins"},
                                                            {"QX_PLUGIN_DIR=" + plugins.path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("插件 zz 没有提供激活器 no.such.activator"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("qxhost: 日志文件：" + user.file("log/qxhost.log")), std::string::npos) << result.err;
}

TEST(QxhostPlugins, ListsClassesTheManifestNamesAndNoModuleAnswers)
{
    qxtest::TempDir plugins;
    WriteModuleManifest(plugins, "m", "qxtestmodule",
                        "<extension point='corvid.ui.newWizards'>"
                        "<wizard id='w' class='rcp::core::plugin::qxbillnewtbproject'>"
                        "<WizardPage class='qxtest.NoSuchPage'/></wizard></extension>");
    qxtest::TempDir user;
    const std::vector<std::string> environment = {"QX_PLUGIN_DIR=" + plugins.path()};
    qxtest::ProcessResult listed = qxtest::RunHost(user.path(), {"plugins"}, environment);
    EXPECT_EQ(listed.exitCode, 0) << "the framework creates extension classes when they are used: " << listed.err;
    EXPECT_NE(listed.out.find("qxtest.NoSuchPage  缺少"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("rcp::core::plugin::qxbillnewtbproject  已注册"), std::string::npos) << listed.out;
    EXPECT_NE(listed.err.find("警告"), std::string::npos) << listed.err;

    qxtest::ProcessResult checked = qxtest::RunHost(user.path(), {"plugins", "--check"}, environment);
    EXPECT_EQ(checked.exitCode, 1);
    EXPECT_NE(checked.err.find("1 个类没有模块提供：qxtest.NoSuchPage"), std::string::npos) << checked.err;
}

TEST(Qxhost, MisuseExitsWithTwo)
{
    qxtest::TempDir user;
    EXPECT_EQ(qxtest::RunHost(user.path(), {"no-such-command"}).exitCode, 2);
    EXPECT_EQ(qxtest::RunHost(user.path(), {"plugins", "extra"}).exitCode, 2);
    EXPECT_EQ(qxtest::RunProgram(QXHOST_PATH, {"--user"}).exitCode, 2);
    qxtest::ProcessResult help = qxtest::RunHost(user.path(), {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("plugins"), std::string::npos);
}

} // namespace
