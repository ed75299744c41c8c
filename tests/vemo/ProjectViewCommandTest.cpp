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

// A fee table as an estimator reads it: the columns 序号, 代码, 名称, 计算基础, 费率 (%) and
// 金额 (元) to the cent with thousands separators; a table without any amount is marked
// 未计价 and has no amount column.
TEST_F(InspectCommand, TextShowsFeeTablesInTheEstimatorsColumns)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("amounts.xmd"), R"(<?xml version="1.0" encoding="UTF-8"?>
<BillProject FormatVersion="1">
	<Tables>
		<CostTable Kind="1024" Name="工程费用">
			<Row Code="FBFX" Serial="1" Name="分部分项工程费" Formula="JZFBFX" Amount="1234567.8">
				<Row Code="FBJZ" Serial="1.1" Name="建筑工程" Formula="JZFBFX" Amount="999.995"/>
			</Row>
			<Row Code="TZ" Serial="2" Name="调整" Formula="0-12.5" Amount="-12.5"/>
			<Row Code="SJ" Serial="3" Name="税金" Formula="FBFX" Second="9.00" Amount="0"/>
		</CostTable>
		<CostTable Kind="1" Name="措施建筑">
			<Row Code="CS01" Serial="1" Name="安全文明施工费" Formula="JZZJF" Second="2.60"/>
		</CostTable>
	</Tables>
</BillProject>
)");
    CommandRun run = RunQxhost(user + " inspect " + dir.file("amounts.xmd"));
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string expected[] = {
        "  工程费用 (kind 1024) 工程费用\n"
        "    序号      代码        名称                                计算基础                      费率 (%)           金额 (元)\n"
        "    1         FBFX        分部分项工程费                      JZFBFX                                        1,234,567.80\n"
        "    1.1       FBJZ          建筑工程                          JZFBFX                                            1,000.00\n"
        "    2         TZ          调整                                0-12.5                                              -12.50\n"
        "    3         SJ          税金                                FBFX                          9.00                    0.00\n",
        "  措施建筑 (kind 1) 措施建筑  未计价\n"
        "    序号      代码        名称                                计算基础                      费率 (%)\n"
        "    1         CS01        安全文明施工费                      JZZJF                         2.60\n",
    };
    for (const std::string& part : expected)
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
}

// The summary of a priced project: its priced items, bases and totals, each figure one a
// person can trace to the project.
TEST_F(InspectCommand, TheSummaryOfThePricedExampleTracesEveryFigure)
{
    CommandRun run = RunQxhost(user + " inspect --summary \"" + qxtest::SourceDir() + "/examples/某220kV变电站新建工程（投标报价）.xmd\"");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const std::string expected[] = {
        "计价：已计价",
        "  建筑：清单项目 13 项，已计价 13 项；分部分项工程费 4,771,593.70 元",
        "  JZFBFX 建筑工程分部分项工程费 = 建筑.分部分项工程费 = 4,771,593.70\n",
        "  工程费用\n",
        "    1.1       FBJZ          建筑工程                          JZFBFX                                                     4,771,593.70\n",
        "\n合计：16,506,115.36 元\n",
    };
    for (const std::string& part : expected)
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    // The longest basis of the summary table widens its column: the amounts stay in line.
    const std::size_t table = run.out.find("  工程费用\n");
    ASSERT_NE(table, std::string::npos);
    const std::string fbjz = "JZFBFX                                                     4,771,593.70\n";
    const std::string csaq = "措施建筑.CS01+措施安装.CS01+措施拆除.CS01                    422,873.83\n";
    EXPECT_NE(run.out.find(fbjz, table), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(csaq, table), std::string::npos) << run.out;
    EXPECT_EQ(RunQxhost(user + " inspect --summary --json x.xmd").exitCode, 2) << "one form at a time";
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
