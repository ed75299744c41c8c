// Each example request through `qxhost create` against the default installation: the
// created project has the stage's layers and tables, with the rates its rules choose for
// a 220 kV substation in a class Ⅰ region, and no amount it did not get from its items.

#include "../e2e/HostProcess.h"
#include "ProjectReading.h"
#include "TestEnv.h"

#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/BillProject.h"
#include "vemo/model/CommonPart.h"
#include "vemo/model/CostTable.h"
#include "vemo/model/FeeTables.h"
#include "vemo/model/ItemLayer.h"
#include "vemo/model/ProjectInfo.h"
#include "vemo/model/TableContainer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace VemoProjectLib;
using namespace producttest;

struct StageCase {
    const char* request;
    const wchar_t* stage;
};

// Names the case by its request file in test output.
void PrintTo(const StageCase& value, std::ostream* os) { *os << value.request; }

class ProductCreation : public testing::TestWithParam<StageCase> {};

TEST_P(ProductCreation, TheExampleRequestCreatesTheStagesProject)
{
    const StageCase c = GetParam();
    const std::string folder = qxtest::IsolatedUserFolder() + "/creation-" + tessel::path::ToPosix(c.stage);
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/新工程/某220kV变电站.xmd";
    const qxtest::ProcessResult result =
        qxtest::RunHost(folder + "/user", {"create", qxtest::SourceDir() + "/examples/requests/" + c.request, "--target", target});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, target + "\n");

    Created created;
    ASSERT_TRUE(created.project->LoadProject(tessel::path::FromPosix(target), L"", 0)) << tessel::path::ToPosix(created.project->GetLastError());
    IBillProjectInfo* info = created.project->GetCommonPart()->GetProjectInfo();
    const std::wstring stage = c.stage;
    const bool priced = stage != L"工程量清单";
    EXPECT_EQ(info->GetInfo(L"工程类型", L""), stage);
    EXPECT_EQ(info->GetInfo(L"专业类型", L""), L"变电");
    EXPECT_EQ(info->GetInfo(L"工程名称", L""), L"某220kV变电站");
    EXPECT_EQ(info->GetInfo(L"人材机调整系数文件", L""), L"变电工程人材机调整系数2024");
    EXPECT_EQ(info->GetInfo(L"人工调差系数", L""), L"1.14") << "江苏 in the rate file";
    EXPECT_EQ(info->GetInfo(L"工程性质", L""), L"新建") << "the entry's nature, which an import of this bill checks";

    ITableContainer* tables = created.project->GetTableContainer();
    EXPECT_EQ(TopNodes(tables->GetItemLayer(0x40)), (std::vector<std::wstring>{L"主要生产工程", L"辅助生产工程", L"与站址有关的单项工程"}));
    EXPECT_EQ(TopNodes(tables->GetItemLayer(0x100)).size(), 8u);
    EXPECT_EQ(TopNodes(tables->GetItemLayer(0x100)).front(), L"主变压器系统");
    EXPECT_EQ(TopNodes(tables->GetItemLayer(0x200)), (std::vector<std::wstring>{L"建筑拆除", L"设备拆除"}));

    // The measure rates of a 220 kV station in a class Ⅰ region, listed in every stage: a
    // bill of quantities names its measures and statutory fees with their bases and rates.
    ICostTable* building = tables->GetCostTable(0x1);
    ASSERT_NE(building, nullptr);
    ICostTableRecord* safety = Find(building->GetRootRecord(), L"CS01");
    ICostTableRecord* winter = Find(building->GetRootRecord(), L"CS02");
    ASSERT_NE(safety, nullptr);
    ASSERT_NE(winter, nullptr);
    EXPECT_EQ(safety->GetFormula(), L"JZZJF");
    EXPECT_EQ(safety->GetSecondValue(), L"2.60");
    EXPECT_EQ(winter->GetSecondValue(), L"0.80");
    ICostTableRecord* installSafety = Find(tables->GetCostTable(0x2)->GetRootRecord(), L"CS01");
    ASSERT_NE(installSafety, nullptr);
    EXPECT_EQ(installSafety->GetSecondValue(), L"18.00");
    ICostTableRecord* pension = Find(tables->GetCostTable(0x40)->GetRootRecord(), L"GF1.1");
    ASSERT_NE(pension, nullptr);
    EXPECT_EQ(pension->GetFormula() + L" " + pension->GetSecondValue(), L"JZRGF 16.00");
    // The provisional sum is the tenderer's own in a bill, a rate of the works in a control
    // price, and an amount the bidder copies from the tender in a bid (none yet: 0). A bid
    // has one other-items table, the bidder's.
    const bool bid = stage == L"投标报价";
    EXPECT_EQ(tables->GetCostTable(0x10) != nullptr, !bid) << "the tender's other items";
    ICostTable* other = tables->GetCostTable(bid ? 0x20 : 0x10);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(Find(other->GetRootRecord(), L"QT1")->GetSecondValue(), stage == L"招标控制价" ? L"10.00" : L"");
    EXPECT_EQ(Find(other->GetRootRecord(), L"QT5")->GetFormula(), priced || stage == L"工程量清单" ? L"JGCL+JGSB" : L"")
        << "handling of owner-supplied equipment and materials";
    EXPECT_EQ(Find(tables->GetCostTable(0x40)->GetRootRecord(), L"GF3"), nullptr) << "no longer a statutory fee";
    EXPECT_EQ(Find(tables->GetCostTable(0x40)->GetRootRecord(), L"ZLXM"), nullptr) << "statutory fees are not competitive";

    // Only a bid quotation has the bidder's own row in its measure tables.
    EXPECT_EQ(Find(building->GetRootRecord(), L"ZLXM") != nullptr, stage == L"投标报价") << "bidder-added row";
    EXPECT_EQ(Find(tables->GetCostTable(0x2)->GetRootRecord(), L"ZLXM") != nullptr, stage == L"投标报价");

    ICostTable* summary = tables->GetCostTable(0x400);
    ASSERT_NE(summary, nullptr) << "the summary with the 规费 and 税金 lines, also in a bill of quantities";
    EXPECT_EQ(tables->GetCostTable(0x20) != nullptr, stage == L"投标报价") << "other items of the bidder";
    EXPECT_EQ(Find(summary->GetRootRecord(), L"CSJZ")->GetFormula(), L"措施建筑") << "the measure table's total";
    EXPECT_EQ(Find(summary->GetRootRecord(), L"ZLJE")->GetFormula(), bid ? L"其他投标.QT1" : L"其他招标.QT1");
    EXPECT_EQ(Find(summary->GetRootRecord(), L"QTXMF")->GetFormula(), bid ? L"其他投标" : L"其他招标")
        << "the other items are the whole table in use";
    ICostTableRecord* tax = Find(summary->GetRootRecord(), L"SJ");
    ASSERT_NE(tax, nullptr);
    EXPECT_EQ(tax->GetFormula() + L" " + tax->GetSecondValue(), L"FBFX+CSXMF+QTXMF+GF+JC-JGKC 9.00");
    EXPECT_EQ(Find(summary->GetRootRecord(), L"JGKC")->GetFormula(), L"0") << "甲供材料计入综合单价 = 否: nothing to deduct";
    EXPECT_EQ(Find(summary->GetRootRecord(), L"HJ")->GetFormula(), L"FBFX+CSXMF+QTXMF+GF+JC+SJ");
    EXPECT_EQ(created.project->GetFeeTableContainer()->GetFeeTables()->GetChildCount(), priced ? 4 : 0)
        << "建筑, 安装, 拆除 and 余物清理 fee tables in the priced stages";
}

// A project made from a template holds nothing it did not get from its own items: nothing
// priced, every amount 0, and the summary says so rather than showing zeros as results.
TEST(ProductCreation, ANewProjectTotalsZeroAndIsMarkedUnpriced)
{
    const std::string folder = qxtest::IsolatedUserFolder() + "/unpriced";
    const std::string target = folder + "/某220kV变电站新建工程（招标控制价）.xmd";
    const qxtest::ProcessResult result = qxtest::RunHost(
        folder + "/user", {"create", qxtest::SourceDir() + "/examples/requests/某220kV变电站新建工程-招标控制价.xml", "--target", target});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const qxtest::ProcessResult json = qxtest::RunHost(folder + "/user", {"inspect", target, "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out.find("\"amount\""), std::string::npos) << "no row has an amount";
    const qxtest::ProcessResult summary = qxtest::RunHost(folder + "/user", {"inspect", target, "--summary"});
    ASSERT_EQ(summary.exitCode, 0) << summary.err;
    // The attributes by the names the key information page gives them.
    for (const char* line : {"工程类型 = 招标控制价；项目划分 = 变电站工程；", "计价：未计价", "  建筑：清单项目 0 项\n", "  措施项目（建筑）  未计价\n", "  单位工程费用汇总  未计价\n", "\n合计：未计价\n",
                             "  JZZJF 建筑工程直接工程费 = 建筑.直接工程费 = 0.00\n"})
        EXPECT_NE(summary.out.find(line), std::string::npos) << line << "\n" << summary.out;
    EXPECT_EQ(summary.out.find("金额 (元)"), std::string::npos) << "no amount column without amounts";
}

// The entry's nature and the page's reform nature are two items: an extension (扩建) of a
// new-build entry keeps 工程性质 = 新建, which its import stages check a bill against.
// The project an example request creates with one of its items set to another value, in
// a folder of the test's: "" or the reason it is not there.
std::string CreateWith(const std::string& requestFile, const std::string& key, const std::string& from,
                       const std::string& to, const std::string& folder, const std::string& target)
{
    std::string request = qxtest::ReadFile(qxtest::SourceDir() + "/examples/requests/" + requestFile);
    const std::string item = "<Item 名称=\"" + key + "\" 值=\"";
    const std::size_t at = request.find(item + from + "\"/>");
    if (at == std::string::npos)
        return "the request has no " + key + " = " + from;
    request.replace(at + item.size(), from.size(), to);
    std::filesystem::create_directories(folder);
    qxtest::WriteFile(folder + "/request.xml", request);
    const qxtest::ProcessResult result = qxtest::RunHost(folder + "/user", {"create", folder + "/request.xml", "--target", target});
    return result.exitCode == 0 ? std::string() : result.err;
}

TEST(ProductCreation, TheReformNatureNeverBecomesTheEntrysNature)
{
    const std::string folder = qxtest::IsolatedUserFolder() + "/natures";
    const std::string target = folder + "/扩建.xmd";
    ASSERT_EQ(CreateWith("某220kV变电站新建工程-工程量清单.xml", "工程改造性质", "新建", "扩建", folder, target), "");
    Created created;
    ASSERT_TRUE(created.project->LoadProject(tessel::path::FromPosix(target), L"", 0));
    IBillProjectInfo* info = created.project->GetCommonPart()->GetProjectInfo();
    EXPECT_EQ(info->GetInfo(L"工程性质", L""), L"新建");
    EXPECT_EQ(info->GetInfo(L"工程改造性质", L""), L"扩建");
}

// The full-cost fee tables take their measures and statutory fees from the layer's own
// tables and their price difference from the layer's 人材机价差: no rate is repeated in them,
// so they cannot disagree with the measure rates (demolition and debris clearing share the
// demolition tables).
TEST(ProductCreation, FullCostFeeTablesTakeTheirMeasuresAndFeesFromTheTables)
{
    const std::string folder = qxtest::IsolatedUserFolder() + "/full-cost";
    const std::string target = folder + "/全费用.xmd";
    ASSERT_EQ(CreateWith("某220kV变电站新建工程-招标控制价.xml", "组价方式", "综合单价", "全费用综合单价", folder, target), "");
    Created created;
    ASSERT_TRUE(created.project->LoadProject(tessel::path::FromPosix(target), L"", 0));
    const std::map<std::wstring, std::vector<std::wstring>> expected = {
        {L"建筑取费表", {L"措施建筑", L"规费建筑", L"建筑.人材机价差"}},
        {L"安装取费表", {L"措施安装", L"规费安装", L"安装.人材机价差"}},
        {L"拆除取费表", {L"措施拆除", L"规费拆除", L"拆除.人材机价差"}},
        {L"余物清理取费表", {L"措施拆除", L"规费拆除", L"余物清理.人材机价差"}},
    };
    IReckonTableCollection* fees = created.project->GetFeeTableContainer()->GetFeeTables();
    ASSERT_EQ(fees->GetChildCount(), 4);
    for (int i = 0; i < fees->GetChildCount(); ++i) {
        auto* fee = dynamic_cast<IReckonTable*>(fees->GetChild(i));
        ASSERT_NE(fee, nullptr);
        const auto wanted = expected.find(fee->GetTableName());
        ASSERT_NE(wanted, expected.end()) << tessel::text::ToUtf8(fee->GetTableName());
        const std::wstring codes[] = {L"E", L"I", L"K"};
        for (int k = 0; k < 3; ++k) {
            ICostTableRecord* row = Find(fee->GetRootRecord(), codes[k]);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->GetFormula() + L"|" + row->GetSecondValue(), wanted->second[k] + L"|")
                << tessel::text::ToUtf8(fee->GetTableName() + L" " + codes[k]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, ProductCreation,
                         testing::Values(StageCase{"某220kV变电站新建工程-工程量清单.xml", L"工程量清单"},
                                         StageCase{"某220kV变电站新建工程-招标控制价.xml", L"招标控制价"},
                                         StageCase{"某220kV变电站新建工程-投标报价.xml", L"投标报价"}),
                         [](const testing::TestParamInfo<StageCase>& info) { return "stage" + std::to_string(info.index); });

} // namespace

namespace {

// A tender control price made from a bill of quantities the product itself made: the
// imported items keep their place and are marked as imported, and the project gets the
// template's summary table.
TEST(ProductCreation, ATenderControlPriceFromTheSampleBillOfQuantities)
{
    const std::string folder = qxtest::IsolatedUserFolder() + "/import";
    const std::string boq = folder + "/某220kV变电站新建工程（工程量清单）.xmd";
    const qxtest::ProcessResult made = qxtest::RunHost(
        folder + "/user", {"create", qxtest::SourceDir() + "/examples/requests/某220kV变电站新建工程-工程量清单.xml", "--target", boq});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string before = qxtest::ReadFile(boq);

    // The tender request with the import stage and the bill of quantities to import.
    std::string request = qxtest::ReadFile(qxtest::SourceDir() + "/examples/requests/某220kV变电站新建工程-招标控制价.xml");
    const auto replace = [&](const std::string& from, const std::string& to) {
        const std::size_t at = request.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        request.replace(at, from.size(), to);
    };
    replace("值=\"招标控制价\"", "值=\"工程量清单导招标\"");
    replace("名称=\"工程量清单文件\" 值=\"\"", "名称=\"工程量清单文件\" 值=\"" + tessel::text::ToUtf8(tessel::path::FromPosix(boq)) + "\"");
    const std::string requestFile = folder + "/导招标.xml";
    qxtest::WriteFile(requestFile, request);
    const std::string target = folder + "/某220kV变电站新建工程（招标控制价）.xmd";
    const qxtest::ProcessResult result = qxtest::RunHost(folder + "/user", {"create", requestFile, "--target", target});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(qxtest::ReadFile(boq), before) << "the imported file stays as it was";

    Created created;
    ASSERT_TRUE(created.project->LoadProject(tessel::path::FromPosix(target), L"", 0));
    EXPECT_EQ(created.project->GetCommonPart()->GetProjectInfo()->GetInfo(L"工程类型", L""), L"招标控制价");
    ICostTableRecord* safety = Find(created.project->GetTableContainer()->GetCostTable(0x1)->GetRootRecord(), L"CS01");
    ASSERT_NE(safety, nullptr);
    EXPECT_TRUE(safety->GetTenderImportFlag());
    ICostTable* summary = created.project->GetTableContainer()->GetCostTable(0x400);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(Find(summary->GetRootRecord(), L"HJ")->GetFormula(), L"FBFX+CSXMF+QTXMF+GF+JC+SJ");
}

} // namespace
