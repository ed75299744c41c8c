// qxhost create against the crafted installation of the creation tests.

#include "HostProcess.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

std::string Home()
{
    return qxtest::SourceDir() + "/tests/create/data/home";
}

std::string TenderRequest()
{
    return qxtest::SourceDir() + "/tests/create/data/requests/变电招标控制价.xml";
}

qxtest::ProcessResult Create(const qxtest::TempDir& dir, std::vector<std::string> words)
{
    words.insert(words.begin(), {"--home", Home(), "create"});
    return qxtest::RunHost(dir.file("user"), words);
}

bool HasWorkingCopy(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".trpt")
            return true;
    return false;
}

TEST(QxhostCreate, CreatesTheProjectAtTheTargetAndPrintsItsPath)
{
    qxtest::TempDir dir;
    const std::string target = dir.file("新目录/变电站.xmd");
    qxtest::ProcessResult created = Create(dir, {TenderRequest(), "--target", target});
    ASSERT_EQ(created.exitCode, 0) << created.err;
    EXPECT_EQ(created.out, target + "\n");
    EXPECT_FALSE(HasWorkingCopy(dir.file("user/temp")));

    qxtest::ProcessResult inspected = qxtest::RunHost(dir.file("user"), {"inspect", target, "--json"});
    ASSERT_EQ(inspected.exitCode, 0) << inspected.err;
    for (const char* expected : {"\"itemType\": \"招标控制价\"", "{\"key\": \"工程名称\", \"value\": \"变电站\"}",
                                 "{\"key\": \"清单规范\", \"value\": \"2017版\"}",
                                 "{\"key\": \"报表类型\", \"value\": \"变电报表\"}",
                                 "{\"key\": \"调差系数设置默认工程所在地\", \"value\": \"河北 地区\"}",
                                 "\"profession\": {\"value\": 1, \"text\": \"变电\"}", "\"name\": \"主控通信楼\""})
        EXPECT_NE(inspected.out.find(expected), std::string::npos) << expected << "\n" << inspected.out;
}

TEST(QxhostCreate, AFailedCreationPrintsItsMessagesExitsOneAndTouchesTheTargetNot)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("请求.xml"), "<NewProjectInfo><Item 名称=\"TemplatePath\" 值=\"没有\\\"/></NewProjectInfo>");
    const std::string target = dir.file("旧.xmd");
    qxtest::WriteFile(target, "旧内容");
    qxtest::ProcessResult result = Create(dir, {dir.file("请求.xml"), "--target", target});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "新建工程: 工程模板不存在！\nqxhost: 未能新建工程（原因见上面的消息）\n");
    EXPECT_EQ(qxtest::ReadFile(target), "旧内容");
    EXPECT_FALSE(HasWorkingCopy(dir.file("user/temp")));

    qxtest::ProcessResult missing = Create(dir, {dir.file("没有的请求.xml")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "qxhost: 无法读取新建请求文件：" + dir.file("没有的请求.xml") + "\n");
}

TEST(QxhostCreate, ARequestOfUpToSixteenMiBIsReadAndALargerOneRefused)
{
    qxtest::TempDir dir;
    const std::string request = qxtest::ReadFile(TenderRequest());
    const std::size_t limit = std::size_t{16} << 20;
    const std::size_t close = request.rfind("</NewProjectInfo>");
    for (const std::size_t size : {limit, limit + 1}) {
        // Blanks inside the document element fill the text up to the size.
        std::string padded = request;
        padded.insert(close, size - request.size(), ' ');
        qxtest::WriteFile(dir.file("请求.xml"), padded);
        const std::string target = dir.file("变电站.xmd");
        qxtest::ProcessResult result = Create(dir, {dir.file("请求.xml"), "--target", target});
        if (size == limit) {
            EXPECT_EQ(result.exitCode, 0) << result.err;
            EXPECT_TRUE(qxtest::Exists(target));
        } else {
            EXPECT_EQ(result.exitCode, 1);
            EXPECT_EQ(result.err, "qxhost: 新建请求文件过大（超过 16 MiB）：" + dir.file("请求.xml") + "\n");
        }
    }
}

// An import stage whose bill of quantities is not there is refused as the new-project
// wizard refuses it, naming the file as the request names it (absolute, or relative to the
// request's folder): an import never becomes a plain creation.
TEST(QxhostCreate, AnImportStageWithoutItsBillOfQuantitiesIsRefused)
{
    qxtest::TempDir dir;
    std::string request = qxtest::ReadFile(TenderRequest());
    request.replace(request.find("值=\"招标控制价\""), std::string("值=\"招标控制价\"").size(),
                    "值=\"工程量清单导招标\"");
    const std::string boq = dir.file("没有的清单.xmd");
    std::string hostBoq = boq;
    std::replace(hostBoq.begin(), hostBoq.end(), '/', '\\');
    for (const std::string& named : {hostBoq, std::string("..\\没有的清单.xmd")}) {
        std::string withBoq = request;
        withBoq.replace(withBoq.find("</NewProjectInfo>"), 0, "<Item 名称=\"工程量清单文件\" 值=\"" + named + "\"/>");
        qxtest::WriteFile(dir.file("requests/导入.xml"), withBoq);
        const std::string target = dir.file("导入.xmd");
        qxtest::ProcessResult result = Create(dir, {dir.file("requests/导入.xml"), "--target", target});
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_EQ(result.err, "qxhost: 要导入的工程量清单文件不存在：" + boq + "\n") << named;
        EXPECT_FALSE(qxtest::Exists(target)) << named;
    }
    // Without any: said so.
    qxtest::WriteFile(dir.file("requests/无.xml"), request);
    const qxtest::ProcessResult none = Create(dir, {dir.file("requests/无.xml"), "--target", dir.file("无.xmd")});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("没有给出要导入的工程量清单文件"), std::string::npos) << none.err;
    EXPECT_FALSE(qxtest::Exists(dir.file("无.xmd")));
}

TEST(QxhostCreate, UsageErrorsTouchNothing)
{
    qxtest::TempDir dir;
    const std::vector<std::vector<std::string>> rows = {
        {},
        {TenderRequest(), "--target"},
        {TenderRequest(), "--target", ""},
        {TenderRequest(), "--bogus"},
        {TenderRequest(), "extra.xml"},
        {TenderRequest(), "--target", dir.file("a\\b.xmd")},
        {TenderRequest(), "--target", dir.file("a.xmd"), "--target", dir.file("b.xmd")},
    };
    for (const auto& words : rows) {
        qxtest::ProcessResult result = Create(dir, words);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_NE(result.err.find("用法：qxhost create REQUEST.xml [--target PATH]"), std::string::npos) << result.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "no user folder, no target";

    qxtest::ProcessResult help = Create(dir, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--target PATH"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

} // namespace
