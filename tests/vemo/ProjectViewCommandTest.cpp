// qxhost inspect on a small fixture: the text and the JSON form, and the errors.

#include "VemoTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <sys/wait.h>

namespace {

struct CommandRun {
    int exitCode = -1;
    std::string out;
};

CommandRun RunQxhost(const std::string& arguments)
{
    const std::string command = qxtest::BinaryDir() + "/bin/qxhost " + arguments + " 2>&1";
    CommandRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer {};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        run.out.append(buffer.data(), n);
    int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class InspectCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qxtest::Exists(qxtest::BinaryDir() + "/bin/qxhost")) << "qxhost is not built";
    }
    std::string user = "--user " + qxtest::IsolatedUserFolder();
};

TEST_F(InspectCommand, JsonHoldsTheFixture)
{
    CommandRun run = RunQxhost(user + " inspect --json " + vemotest::FixturePath("example.xmd"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string expected[] = {
        "\"formatVersion\": 1",
        "\"itemType\": \"招标控制价\"",
        "{\"key\": \"工程名称\", \"value\": \"某220kV架空线路工程\"}",
        "\"profession\": {\"value\": 0, \"text\": \"线路\"}",
        "\"kind\": 1,",
        "\"category\": \"线路\"",
        "\"code\": \"BT1001\"",
        "\"formula\": \"RGF\", \"second\": \"15\"",
        "\"amount\": 4200",
        "\"feeType\": \"综合单价\"",
        "{\"name\": \"封面\", \"kind\": 2}",
        "{\"code\": \"XLCD\", \"name\": \"线路长度\", \"value\": \"12.5\", \"unit\": \"km\"}",
    };
    for (const std::string& part : expected)
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
}

TEST_F(InspectCommand, TextShowsTreesIndented)
{
    CommandRun run = RunQxhost(user + " inspect " + vemotest::FixturePath("example.xmd"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("工程名称 = 某220kV架空线路工程"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("    一 01 基础工程"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("      [清单] BT1001 基础土石方"), std::string::npos) << run.out;
}

TEST_F(InspectCommand, MissingOrMalformedFilesFailWithOneLine)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("bad.xmd"), "<BillProject><oops></BillProject>");
    for (const std::string& file : {dir.file("bad.xmd"), dir.file("none.xmd")}) {
        CommandRun run = RunQxhost(user + " inspect " + file);
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
        EXPECT_EQ(run.out.rfind("qxhost: ", 0), 0u) << run.out;
    }
    EXPECT_EQ(RunQxhost(user + " inspect").exitCode, 2);
}

} // namespace
