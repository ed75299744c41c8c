#include "HostProcess.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

TEST(QxhostPlugins, LoadsTheModuleStartsItAndShowsItsOffer)
{
    qxtest::TempDir user;
    qxtest::ProcessResult result = qxtest::RunHost(user.path(), {"plugins"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("plug-in qxbillnewtbproject"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("rcp::core::plugin::qxbillnewtbproject  ok"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("QD_用户配置服务"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(qxtest::Exists(user.file("log/qxhost.log"))) << "the host logs into the user's folder";
    EXPECT_NE(qxtest::ReadFile(user.file("log/qxhost.log")).find("ObjectCreation: [ObjectCreator#addFactory]"),
              std::string::npos);
}

TEST(QxhostPlugins, NamesTheManifestItCannotReadAndExitsWithOne)
{
    qxtest::TempDir plugins;
    qxtest::WriteFile(plugins.file("broken/plugin.xml"), "<plugin id='broken'><extension point=");
    qxtest::TempDir user;
    qxtest::ProcessResult result = qxtest::RunHost(user.path(), {"plugins"}, {"QX_PLUGIN_DIR=" + plugins.path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("broken\\plugin.xml"), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "one clear line: " << result.err;
}

TEST(QxhostPlugins, RefusesAManifestWhoseLibraryIsMissing)
{
    qxtest::TempDir plugins;
    qxtest::WriteFile(plugins.file("ghost/plugin.xml"), "<plugin id='ghost' library='libghost.so' activator='k'/>");
    qxtest::TempDir user;
    qxtest::ProcessResult result = qxtest::RunHost(user.path(), {"plugins"}, {"QX_PLUGIN_DIR=" + plugins.path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("cannot load plug-in library"), std::string::npos) << result.err;
}

TEST(QxhostPlugins, SaysSoWhenThereIsNoPlugin)
{
    qxtest::TempDir plugins;
    qxtest::TempDir user;
    qxtest::ProcessResult result = qxtest::RunHost(user.path(), {"plugins"}, {"QX_PLUGIN_DIR=" + plugins.path()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("no plug-in found"), std::string::npos) << result.err;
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
