// Every stage of the two line products through `qxhost create` against the default
// installation: the line layers and tables, the rates their rules choose, the summary
// lines that are their tables, and the line features and component library stamped with
// the project's voltage.

#include "../e2e/HostProcess.h"
#include "ProjectReading.h"
#include "TestEnv.h"

#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "tessel/Xml.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/BillProject.h"
#include "vemo/model/CommonPart.h"
#include "vemo/model/CostTable.h"
#include "vemo/model/ItemLayer.h"
#include "vemo/model/ProjectInfo.h"
#include "vemo/model/TableContainer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace VemoProjectLib;
using namespace producttest;
using Strings = std::vector<std::wstring>;

std::wstring Rate(ICostTable* table, const std::wstring& code)
{
    ICostTableRecord* row = table ? Find(table->GetRootRecord(), code) : nullptr;
    return row ? row->GetSecondValue() : L"<no row>";
}

// The content of a data entry, as the children of an element.
tessel::access::CXmlElement EntryContent(IBillProject* project, const std::wstring& name, tessel::access::CXmlDocument& document)
{
    tessel::access::CXmlElement root = document.CreateRoot(L"Entry");
    if (IDataEntry* entry = project->GetDataEntries()->Find(name))
        entry->WriteToElement(root);
    return root;
}

struct LineCase {
    const char* request;
    const wchar_t* stage;
    const wchar_t* voltage;
    const wchar_t* safetyRate;   // CS01 of the measures: by voltage band
    const wchar_t* winterRate;   // CS02: by region class, class Ⅲ without one
    double labour; // 人工调差系数: the location's
    double machinery;
    const wchar_t* altitudeLabour; // 人工海拔调整系数, multiplied with it in the amounts
    const wchar_t* altitudeMachinery;
};

void PrintTo(const LineCase& value, std::ostream* os) { *os << value.request; }

class LineProductCreation : public testing::TestWithParam<LineCase> {};

TEST_P(LineProductCreation, TheExampleRequestCreatesTheStagesLineProject)
{
    const LineCase c = GetParam();
    const std::wstring stage = c.stage;
    const bool priced = stage != L"工程量清单";
    const std::string folder = qxtest::IsolatedUserFolder() + "/line-" + std::string(c.request);
    std::filesystem::create_directories(folder);
    const std::string target = folder + "/新工程/线路.xmd";
    const qxtest::ProcessResult result = qxtest::RunHost(
        folder + "/user", {"create", qxtest::SourceDir() + "/examples/requests/" + c.request, "--target", target});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, target + "\n");

    Created created;
    ASSERT_TRUE(created.project->LoadProject(tessel::path::FromPosix(target), L"", 0))
        << tessel::path::ToPosix(created.project->GetLastError());
    IBillProjectInfo* info = created.project->GetCommonPart()->GetProjectInfo();
    EXPECT_EQ(info->GetInfo(L"工程类型", L""), stage);
    EXPECT_EQ(info->GetInfo(L"专业类型", L""), L"线路");
    EXPECT_EQ(info->GetProfession(), 0);
    EXPECT_EQ(info->GetBillProjectStyle(), 10) << "架空输电线路工程";
    EXPECT_EQ(info->GetInfo(L"电压等级", L""), c.voltage);
    EXPECT_EQ(info->GetInfo(L"人材机调整系数文件", L""), L"线路工程人材机调整系数2024");
    EXPECT_DOUBLE_EQ(std::stod(info->GetInfo(L"人工调差系数", L"0")), c.labour);
    EXPECT_DOUBLE_EQ(std::stod(info->GetInfo(L"机械调差系数", L"0")), c.machinery);
    EXPECT_EQ(info->GetInfo(L"人工海拔调整系数", L""), priced ? c.altitudeLabour : L"");
    EXPECT_EQ(info->GetInfo(L"机械海拔调整系数", L""), priced ? c.altitudeMachinery : L"");

    ITableContainer* tables = created.project->GetTableContainer();
    EXPECT_EQ(TopNodes(tables->GetItemLayer(0x1)),
              (Strings{L"基础工程", L"杆塔工程", L"接地工程", L"架线工程", L"附件工程", L"辅助工程"}));
    EXPECT_EQ(TopNodes(tables->GetItemLayer(0x200)), (Strings{L"杆塔拆除", L"导地线拆除", L"绝缘子及金具拆除"}));
    EXPECT_EQ(TopNodes(tables->GetItemLayer(0x8)).size(), 2u);
    EXPECT_EQ(tables->GetItemLayer(0x40), nullptr) << "a line has no station building layer";

    ICostTable* measures = tables->GetCostTable(0x4);
    ASSERT_NE(measures, nullptr);
    EXPECT_EQ(Rate(measures, L"CS01"), c.safetyRate) << "listed with its rate in a bill of quantities too";
    EXPECT_EQ(Rate(measures, L"CS02"), c.winterRate);
    EXPECT_EQ(Rate(tables->GetCostTable(0x8), L"CS01"), c.safetyRate) << "the demolition measures, on 拆除工程人工费";
    EXPECT_EQ(Find(measures->GetRootRecord(), L"ZLXM") != nullptr, stage == L"投标报价") << "bidder-added row";
    ICostTable* fees = tables->GetCostTable(0x100);
    ASSERT_NE(fees, nullptr) << "the statutory fees of the line layer";
    EXPECT_NE(Find(fees->GetRootRecord(), L"GF1"), nullptr) << "a bill of quantities lists the statutory fees too";
    ASSERT_NE(tables->GetCostTable(0x200), nullptr) << "the statutory fees of the demolition layer";
    EXPECT_EQ(Rate(tables->GetCostTable(0x200), L"GF2"), L"12.00");
    EXPECT_EQ(tables->GetCostTable(0x20) != nullptr, stage == L"投标报价") << "other items of the bidder";
    ICostTable* summary = tables->GetCostTable(0x400);
    ASSERT_NE(summary, nullptr) << "the summary with the 规费 and 税金 lines, also in a bill of quantities";
    // Each line of the summary is its table; the line statutory fees are a part of 规费.
    EXPECT_EQ(Find(summary->GetRootRecord(), L"CSXL")->GetFormula(), L"措施线路");
    ICostTableRecord* fee = Find(summary->GetRootRecord(), L"GF");
    ASSERT_NE(fee, nullptr);
    EXPECT_EQ(Find(fee, L"GFXL") != nullptr && Find(fee, L"GFXL")->GetParent() == fee, true) << "GFXL under GF";
    EXPECT_EQ(fee->GetFormula(), L"GFXL+GFCC");

    // The line features of the installation, each stamped with the voltage and the
    // project's number, and the component library the template names.
    tessel::access::CXmlDocument features;
    const auto items = EntryContent(created.project, L"XMLDATA_线路特征设置", features).GetChildElements(L"Item");
    ASSERT_GE(items.size(), 10u);
    EXPECT_EQ(items.front().GetAttribute(L"名称"), L"导线型号");
    for (const auto& item : items) {
        EXPECT_EQ(item.GetAttribute(L"电压等级"), c.voltage) << tessel::path::ToPosix(item.GetAttribute(L"名称"));
        EXPECT_NE(item.GetAttribute(L"工程序号"), L"0");
    }
    tessel::access::CXmlDocument library;
    const auto components = EntryContent(created.project, L"XMLDATA_线路清单组件库", library).GetChildElement(L"线路清单组件库").GetChildElements();
    ASSERT_FALSE(components.empty());
    EXPECT_EQ(components.front().GetAttribute(L"名称"), L"直线塔组立");
}

INSTANTIATE_TEST_SUITE_P(
    Stages, LineProductCreation,
    testing::Values(
        // 220 kV in Jiangsu, a class Ⅰ region, no altitude.
        LineCase{"某220kV架空输电线路新建工程-工程量清单.xml", L"工程量清单", L"220kV", L"15.00", L"3.00", 1.18, 1.05, L"", L""},
        LineCase{"某220kV架空输电线路新建工程-招标控制价.xml", L"招标控制价", L"220kV", L"15.00", L"3.00", 1.18, 1.05, L"", L""},
        LineCase{"某220kV架空输电线路新建工程-投标报价.xml", L"投标报价", L"220kV", L"15.00", L"3.00", 1.18, 1.05, L"", L""},
        // 500 kV in Tibet at 4000–4500 m, no region class: the location's coefficients and,
        // beside them, the altitude band's (a bill of quantities chooses no altitude).
        LineCase{"某500kV高海拔架空输电线路新建工程-工程量清单.xml", L"工程量清单", L"500kV", L"14.00", L"6.50", 1.35, 1.10, L"", L""},
        LineCase{"某500kV高海拔架空输电线路新建工程-招标控制价.xml", L"招标控制价", L"500kV", L"14.00", L"6.50", 1.35, 1.10, L"1.30", L"1.60"},
        LineCase{"某500kV高海拔架空输电线路新建工程-投标报价.xml", L"投标报价", L"500kV", L"14.00", L"6.50", 1.35, 1.10, L"1.30", L"1.60"}),
    [](const testing::TestParamInfo<LineCase>& info) { return "stage" + std::to_string(info.index); });

// Each line product's import stages: a bill of quantities the product made, at another
// voltage than the example's priced request names, becomes a tender control price or a
// bid quotation. The request carries the bill's voltage, as the key information page
// shows it from the bill, and the project is priced by it: the measure rates of its band,
// which the bill lists with its measures. The rows are marked as imported for the stage,
// and the line features carry the imported voltage.
struct ImportCase {
    const char* requestStem;
    const char* requestVoltage;
    const char* boqVoltage;
    const wchar_t* stage;
    const wchar_t* createdStage;
    const wchar_t* safetyRate; // the imported measure rows' CS01, by the imported voltage's band
};

void PrintTo(const ImportCase& value, std::ostream* os) { *os << value.requestStem << " " << tessel::path::ToPosix(value.stage); }

class LineProductImport : public testing::TestWithParam<ImportCase> {};

TEST_P(LineProductImport, TheProductsOwnBillOfQuantitiesBecomesThePricedStage)
{
    const ImportCase c = GetParam();
    const std::string folder = qxtest::IsolatedUserFolder() + "/line-import-" + c.requestStem + tessel::path::ToPosix(c.stage);
    std::filesystem::create_directories(folder);
    const auto request = [&](const std::string& stage) {
        return qxtest::ReadFile(qxtest::SourceDir() + "/examples/requests/" + c.requestStem + "-" + stage + ".xml");
    };
    const auto replace = [](std::string& text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };

    std::string boqRequest = request("工程量清单");
    replace(boqRequest, "名称=\"电压等级\" 值=\"" + std::string(c.requestVoltage) + "\"",
            "名称=\"电压等级\" 值=\"" + std::string(c.boqVoltage) + "\"");
    qxtest::WriteFile(folder + "/清单.xml", boqRequest);
    const std::string boq = folder + "/清单.xmd";
    const qxtest::ProcessResult made = qxtest::RunHost(folder + "/user", {"create", folder + "/清单.xml", "--target", boq});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    {
        // The estimator's daywork material (a group of the tenderer) and the attendance
        // (a group of the bidder), as in the substation's sample.
        Created bill;
        ASSERT_TRUE(bill.project->LoadProject(tessel::path::FromPosix(boq), L"", 1));
        ICostTable* others = bill.project->GetTableContainer()->GetCostTable(0x10);
        ASSERT_NE(others, nullptr);
        ICostTableRecord* material = Find(others->GetRootRecord(), L"QT3.2");
        ICostTableRecord* attendance = Find(others->GetRootRecord(), L"QT4");
        ASSERT_TRUE(material && attendance);
        material->SetRecordKind(16);
        ICostTableRecord* concrete = material->InsertChild(0);
        concrete->SetCode(L"QT3.2.1");
        concrete->SetName(L"商品混凝土 C30（暂定 12 m³）");
        concrete->SetNumber(12);
        attendance->SetRecordKind(32);
        ASSERT_TRUE(bill.project->SaveAs(L""));
    }
    const std::string before = qxtest::ReadFile(boq);

    const bool bid = std::wstring(c.createdStage) == L"投标报价";
    std::string priced = request(bid ? "投标报价" : "招标控制价");
    replace(priced, "名称=\"新建工程阶段\" 值=\"" + tessel::text::ToUtf8(c.createdStage) + "\"",
            "名称=\"新建工程阶段\" 值=\"" + tessel::text::ToUtf8(c.stage) + "\"");
    replace(priced, "名称=\"工程量清单文件\" 值=\"\"",
            "名称=\"工程量清单文件\" 值=\"" + tessel::text::ToUtf8(tessel::path::FromPosix(boq)) + "\"");
    replace(priced, "名称=\"电压等级\" 值=\"" + std::string(c.requestVoltage) + "\"",
            "名称=\"电压等级\" 值=\"" + std::string(c.boqVoltage) + "\"");
    qxtest::WriteFile(folder + "/导入.xml", priced);
    const std::string target = folder + "/新工程.xmd";
    const qxtest::ProcessResult result = qxtest::RunHost(folder + "/user", {"create", folder + "/导入.xml", "--target", target});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(qxtest::ReadFile(boq), before) << "the imported file stays as it was";

    Created created;
    ASSERT_TRUE(created.project->LoadProject(tessel::path::FromPosix(target), L"", 0))
        << tessel::path::ToPosix(created.project->GetLastError());
    IBillProjectInfo* info = created.project->GetCommonPart()->GetProjectInfo();
    EXPECT_EQ(info->GetInfo(L"工程类型", L""), c.createdStage);
    EXPECT_EQ(tessel::path::ToPosix(info->GetInfo(L"电压等级", L"")), c.boqVoltage) << "the imported voltage";
    ITableContainer* tables = created.project->GetTableContainer();
    EXPECT_EQ(TopNodes(tables->GetItemLayer(0x1)),
              (Strings{L"基础工程", L"杆塔工程", L"接地工程", L"架线工程", L"附件工程", L"辅助工程"}));
    ICostTable* measures = tables->GetCostTable(0x4);
    ASSERT_NE(measures, nullptr);
    ICostTableRecord* safety = Find(measures->GetRootRecord(), L"CS01");
    ASSERT_NE(safety, nullptr);
    EXPECT_EQ(safety->GetTenderImportFlag(), !bid);
    EXPECT_EQ(safety->GetBidImportFlag(), bid);
    EXPECT_EQ(Find(measures->GetRootRecord(), L"ZLXM") != nullptr, bid) << "bidder-added row";
    EXPECT_EQ(safety->GetSecondValue(), c.safetyRate);
    ICostTable* summary = tables->GetCostTable(0x400);
    ASSERT_NE(summary, nullptr) << "the template's summary table";
    EXPECT_EQ(Find(summary->GetRootRecord(), L"ZLJE")->GetFormula(), L"其他招标.QT1") << "the bill's other items";

    // The line's other-tender template and rules: 12 m³ at the line's 520 元 (a rule of
    // 插件名称 线路), the attendance at 1.5 % of 专业工程暂估价 (the template).
    ICostTable* others = tables->GetCostTable(0x10);
    ASSERT_NE(others, nullptr);
    for (const auto& [code, second, formula] : {std::tuple{L"QT3.2.1", L"", L"12*520"}, std::tuple{L"QT4.1", L"QT2.2", L"1.5"},
                                                std::tuple{L"QT4.2", L"JGCL", L"1"}}) {
        ICostTableRecord* row = Find(others->GetRootRecord(), code);
        ASSERT_NE(row, nullptr) << tessel::text::ToUtf8(code);
        EXPECT_EQ(row->GetSecondValue(), second) << tessel::text::ToUtf8(code);
        EXPECT_EQ(row->GetFormula(), formula) << tessel::text::ToUtf8(code);
    }

    tessel::access::CXmlDocument features;
    const auto items = EntryContent(created.project, L"XMLDATA_线路特征设置", features).GetChildElements(L"Item");
    ASSERT_FALSE(items.empty());
    for (const auto& item : items)
        EXPECT_EQ(tessel::path::ToPosix(item.GetAttribute(L"电压等级")), c.boqVoltage);
}

INSTANTIATE_TEST_SUITE_P(
    ImportStages, LineProductImport,
    testing::Values(
        // A bill at 500 kV: 14 % on the line labour; at 220 kV: 15 %.
        ImportCase{"某220kV架空输电线路新建工程", "220kV", "500kV", L"工程量清单导招标", L"招标控制价", L"14.00"},
        ImportCase{"某220kV架空输电线路新建工程", "220kV", "500kV", L"工程量清单导投标", L"投标报价", L"14.00"},
        ImportCase{"某500kV高海拔架空输电线路新建工程", "500kV", "220kV", L"工程量清单导招标", L"招标控制价", L"15.00"},
        ImportCase{"某500kV高海拔架空输电线路新建工程", "500kV", "220kV", L"工程量清单导投标", L"投标报价", L"15.00"}),
    [](const testing::TestParamInfo<ImportCase>& info) { return "import" + std::to_string(info.index); });

} // namespace
