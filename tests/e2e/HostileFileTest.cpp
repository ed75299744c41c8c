// Hostile project files as a user meets them through qxhost: every case ends with exit
// 1 and one line while the file stays as it was, or with a file that reads back.

#include "HostProcess.h"
#include "TestEnv.h"

#include "tessel/Utf8.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

std::string Project(const std::string& rootAttributes, const std::string& value = "v")
{
    return "<BillProject" + rootAttributes + "><CommonPart><ProjectInfo><Item Key=\"k\" Value=\"" + value
           + "\"/></ProjectInfo></CommonPart></BillProject>\n";
}

int LineCount(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(QxhostHostileFile, RefusedFilesEndWithOneLineAndStayAsTheyWere)
{
    struct Row {
        const char* name;
        std::string bytes;
        const char* command; // "inspect" or "set"
        const char* line;    // a part of the one line on standard error
    };
    const Row rows[] = {
        {"version letters, inspect", Project(" FormatVersion=\"abc\""), "inspect", "格式版本“abc”不是版本号"},
        {"version 1e400, inspect", Project(" FormatVersion=\"1e400\""), "inspect", "不是版本号"},
        {"version 1e-400, inspect", Project(" FormatVersion=\"1e-400\""), "inspect", "不是版本号"},
        {"version 0x2, inspect", Project(" FormatVersion=\"0x2\""), "inspect", "不是版本号"},
        {"100,000 digits, inspect", Project(" FormatVersion=\"" + std::string(100000, '7') + "\""), "inspect",
         "高于本软件支持的版本"},
        {"version beyond int, set", Project(" FormatVersion=\"2147483648\""), "set", "格式版本 2147483648 高于"},
        {"twenty digits, set", Project(" FormatVersion=\"99999999999999999999\""), "set", "高于本软件支持的版本"},
        {"text after the root, set", Project("") + "tail", "set", "文档元素之外还有文字"},
        {"NUL reference, inspect", Project("", "a&#0;b"), "inspect", "U+0000"},
    };
    qxtest::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string file = dir.file("p.xmd");
        qxtest::WriteFile(file, row.bytes);
        const qxtest::ProcessResult result =
            std::string(row.command) == "inspect"
                ? qxtest::RunHost(dir.file("user"), {"inspect", file})
                : qxtest::RunHost(dir.file("user"), {"project", "set", file, "工程名称=新"});
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_EQ(LineCount(result.err), 1) << result.err;
        EXPECT_NE(result.err.find(row.line), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_EQ(qxtest::ReadFile(file), row.bytes);
    }
}

TEST(QxhostHostileFile, TextsXmlCannotHoldAreReplacedSavedAndReadBack)
{
    qxtest::TempDir dir;
    const std::string file = dir.file("p.xmd");
    qxtest::WriteFile(file, Project(" FormatVersion=\"1\"", "x&#xD800;y&#x110000;&#xFFFE;&#1;z"));
    const qxtest::ProcessResult set = qxtest::RunHost(dir.file("user"), {"project", "set", file, "工程名称=新"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const std::string saved = qxtest::ReadFile(file);
    EXPECT_TRUE(tessel::text::IsValidUtf8(saved));
    EXPECT_EQ(tessel::text::FindNonXmlText(saved), std::string::npos);
    const qxtest::ProcessResult shown = qxtest::RunHost(dir.file("user"), {"inspect", file, "--json"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("\"x\xEF\xBF\xBDy\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDz\""), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("\"formatVersion\": 1"), std::string::npos) << shown.out;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimitWorks = false; // the sanitizer reserves terabytes of address space
#else
constexpr bool kAddressLimitWorks = true;
#endif

TEST(QxhostHostileFile, RunningOutOfMemoryEndsWithOneLineAndExitOne)
{
    if (!kAddressLimitWorks)
        GTEST_SKIP() << "an address-space limit cannot be set under the address sanitizer";
    qxtest::TempDir dir;
    const std::string file = dir.file("dense.xmd");
    std::string bytes = "<BillProject FormatVersion=\"1\"><Tables><CostTable Kind=\"1\" Name=\"t\">";
    for (int i = 0; i < 3'000'000; ++i)
        bytes += "<Row/>";
    bytes += "</CostTable></Tables></BillProject>";
    qxtest::WriteFile(file, bytes);
    for (const char* command : {"inspect", "set"}) {
        SCOPED_TRACE(command);
        // 300 MB of address space start the host but cannot hold this tree.
        const std::string run = std::string(command) == "inspect" ? "inspect \"$2\"" : "project set \"$2\" 工程名称=新";
        const qxtest::ProcessResult result = qxtest::RunProgram(
            "sh", {"-c", "ulimit -v 300000 && exec \"$0\" --user \"$1\" " + run, QXHOST_PATH, dir.file("user"), file});
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_EQ(LineCount(result.err), 1) << result.err;
        EXPECT_NE(result.err.find("内存不足"), std::string::npos) << result.err;
        EXPECT_EQ(qxtest::ReadFile(file), bytes);
    }
}

} // namespace
