#include "HostProcess.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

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

TEST(QxhostWizards, ListsTheNewProjectEntriesOneALine)
{
    qxtest::TempDir user;
    const auto result = qxtest::RunHost(user.path(), {"wizards"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> expected = {
        "qd.newwizard.tb\tcorvid.category.BillProject\t新建变电清单计价工程\t工程量清单、招标控制价、投标报价",
        "qd.newwizard.tb.zb\tcorvid.category.BillProject\t新建变电招标工程\t工程量清单、招标控制价",
        "qd.newwizard.tb.tb\tcorvid.category.BillProject\t新建变电投标工程\t投标报价",
        "qd.newwizard.xl\tcorvid.category.BillProject\t新建线路清单计价工程\t工程量清单、招标控制价、投标报价",
        "qd.newwizard.xl.zb\tcorvid.category.BillProject\t新建线路招标工程\t工程量清单、招标控制价",
        "qd.newwizard.xl.tb\tcorvid.category.BillProject\t新建线路投标工程\t投标报价",
        "qd.newwizard.xl.gy\tcorvid.category.BillProject\t新建高海拔线路清单计价工程\t工程量清单、招标控制价、投标报价（按海拔高度）"};
    EXPECT_EQ(Lines(result.out), expected);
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
