#include "HostProcess.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The standard entries, then the installation's user template, which a new user gets.
TEST(QxhostWizards, ListsTheNewProjectEntriesOneALine)
{
    qxtest::TempDir user;
    const std::string home = qxtest::SourceDir() + "/product";
    const auto result = qxtest::RunHost(user.path(), {"--home", home, "wizards"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Categories as the dialog heads them; the user template as the user's own file.
    const std::vector<std::string> expected = {
        "qd.newwizard.tb\t清单计价工程\t新建变电清单计价工程\txmd\t工程量清单、招标控制价、投标报价",
        "qd.newwizard.tb.zb\t清单计价工程\t新建变电招标工程\txmd\t工程量清单、招标控制价",
        "qd.newwizard.tb.tb\t清单计价工程\t新建变电投标工程\txmd\t投标报价",
        "qd.newwizard.xl\t清单计价工程\t新建线路清单计价工程\txmd\t工程量清单、招标控制价、投标报价",
        "qd.newwizard.xl.zb\t清单计价工程\t新建线路招标工程\txmd\t工程量清单、招标控制价",
        "qd.newwizard.xl.tb\t清单计价工程\t新建线路投标工程\txmd\t投标报价",
        "qd.newwizard.xl.gy\t清单计价工程\t新建高海拔线路清单计价工程\txmd\t工程量清单、招标控制价、投标报价（按海拔高度）",
        "qd.newwizard.fd\t清单计价工程\t新建发电清单计价工程\txmd\t工程量清单、招标控制价、投标报价",
        "qd.newwizard.fd.zb\t清单计价工程\t新建发电招标工程\txmd\t工程量清单、招标控制价",
        "qd.newwizard.fd.tb\t清单计价工程\t新建发电投标工程\txmd\t投标报价",
        user.file("Template/用户模板/工程模板/某220kV变电站新建工程.xmd") +
            "\t用户工程模板\t某220kV变电站新建工程\txmd\t新建 变电站工程 招标控制价（2014版） 220kV Ⅰ类地区"};
    EXPECT_EQ(Lines(result.out), expected);
    EXPECT_TRUE(qxtest::Exists(user.file("Template/用户模板/工程模板/某220kV变电站新建工程.xmd")));
}

// A template the user saved is listed; a file that is not a project is told about and
// left out, and the listing goes on.
TEST(QxhostWizards, ListsTheUsersOwnTemplatesAndSkipsFilesThatAreNoProject)
{
    qxtest::TempDir user;
    const std::string home = qxtest::SourceDir() + "/product";
    const std::string folder = user.file("Template/用户模板/工程模板");
    qxtest::WriteFile(folder + "/坏模板.xmd", "这不是工程");
    qxtest::WriteFile(folder + "/城西站.xmd",
                      qxtest::ReadFile(home + "/Template/用户模板/工程模板/某220kV变电站新建工程.xmd"));
    const auto result = qxtest::RunHost(user.path(), {"--home", home, "wizards", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\"title\": \"城西站\""), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"category\": \"00corvid.category.UserProject\""), std::string::npos);
    EXPECT_EQ(result.out.find("坏模板"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("某220kV变电站新建工程"), std::string::npos) << "a user who has the folder keeps it as it is";
    EXPECT_NE(result.err.find("打开工程工程失败！"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("获取用户模板基本属性失败"), std::string::npos) << result.err;
    EXPECT_FALSE(qxtest::Exists(folder + "/坏模板")) << "no copy beside the templates";
    EXPECT_FALSE(qxtest::Exists(folder + "/城西站"));
}

TEST(QxhostWizards, JsonIsOneDocumentWithTypedValues)
{
    qxtest::TempDir user;
    const auto result = qxtest::RunHost(user.path(), {"wizards", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.front(), '{');
    EXPECT_NE(result.out.find("\"id\": \"qd.newwizard.tb.zb\""), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"extension\": \"xmd\""), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"default\": true"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"default\": false"), std::string::npos) << result.out;
}

TEST(QxhostWizards, AnUnknownWordIsAUsageError)
{
    qxtest::TempDir user;
    const auto result = qxtest::RunHost(user.path(), {"wizards", "--xml"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_FALSE(qxtest::Exists(user.file("log"))) << "a usage error touches nothing";
}

TEST(QxhostPlugins, EveryWizardAndTypePageClassOfTheManifestAnswersAnObject)
{
    qxtest::TempDir user;
    const auto result = qxtest::RunHost(user.path(), {"plugins"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (const char* key : {"corvid.rcp.wizards.qd.newwizard", "corvid.rcp.wizards.SelectPrjTypePage",
                            "corvid.rcp.wizards.SelectPrjTypePageNB", "corvid.rcp.wizards.SelectPrjTypePageTB"}) {
        EXPECT_NE(result.out.find(std::string("    ") + key + "  可创建\n"), std::string::npos) << key << result.out;
        EXPECT_NE(result.out.find(std::string("    ") + key + "  已注册\n"), std::string::npos) << key << result.out;
    }
    EXPECT_NE(result.out.find("qxfiledialogservicename"), std::string::npos) << result.out;
}

} // namespace
