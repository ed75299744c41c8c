#include "qxservices/ProjectCalcService.h"

#include "ServiceTestUtil.h"

#include "tessel/Decimal.h"
#include "tessel/Utf8.h"
#include "vemo/model/CommonPart.h"
#include "vemo/model/ItemLayer.h"
#include "vemo/model/ProjectInfo.h"
#include "vemo/model/TableContainer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace VemoProjectLib;
using servicetest::AddRow;
using servicetest::Amount;
using servicetest::Root;

// A small control-price summary: references across the table, a rate in percent, a
// group summed from its children, a fixed amount and rounding to the cent.
void FillSummary(IBillProject* project)
{
    ICostTableRecord* root = Root(project, kCostSummary);
    AddRow(root, {L"FBFX", L"1000+234.5"});
    AddRow(root, {L"CSXM", L"FBFX", L"18"});
    ICostTableRecord* other = AddRow(root, {L"QTXM", L""});
    AddRow(other, {L"QT1", L"FBFX*10%"});
    ICostTableRecord* daywork = AddRow(other, {L"QT3", L""});
    daywork->SetThirdValue(L"12*120");
    AddRow(root, {L"GF", L"(FBFX+CSXM)/3"});
    AddRow(root, {L"SJ", L"FBFX+CSXM+QTXM+GF", L"9"});
    AddRow(root, {L"HJ", L"FBFX+CSXM+QTXM+GF+SJ"});
    AddRow(root, {L"BY", L"", L"", 777.0}); // entered by hand, no formula: kept
}

TEST(ProjectCalc, ComputesRowsInDependencyOrderAndKeepsThemThroughSaveAndReopen)
{
    qxtest::TempDir dir;
    const std::wstring path = dir.hostFile("summary.xmd");
    {
        servicetest::ProjectPtr project = servicetest::NewProject();
        FillSummary(project.get());
        // A fee table's rows refer to its own table; it lists the composition of a unit
        // price and gets no amounts.
        IReckonTable* fees = project->GetFeeTableContainer()->GetFeeTables()->AddTable();
        fees->SetTableName(L"安装取费表");
        AddRow(fees->GetRootRecord(), {L"A", L"", L"", 100.0});
        AddRow(fees->GetRootRecord(), {L"G", L"A", L"60"});
        ASSERT_TRUE(project->SaveAs(path));

        qxservices::ProjectCalcService service;
        auto calculator = service.GetProjectCalculator(project->GetProjectKey(), 1);
        auto ex = std::dynamic_pointer_cast<bll::calc::IProjectCalculatorEx>(calculator);
        ASSERT_TRUE(ex);
        ASSERT_TRUE(ex->Recalculate()) << std::string(1, ' ');
        EXPECT_EQ(calculator->GetProjectKey(), project->GetProjectKey());
        ASSERT_TRUE(project->Save());
    }
    servicetest::ProjectPtr reopened = servicetest::OpenProject(path);
    IBillProject* p = reopened.get();
    const double fbfx = 1234.5, csxm = 222.21, qt = 123.45 + 1440.0, gf = 485.57;
    const double sj = std::round((fbfx + csxm + qt + gf) * 9.0) / 100.0;
    EXPECT_DOUBLE_EQ(Amount(p, kCostSummary, L"FBFX"), fbfx);
    EXPECT_DOUBLE_EQ(Amount(p, kCostSummary, L"CSXM"), csxm);
    EXPECT_DOUBLE_EQ(Amount(p, kCostSummary, L"QTXM"), qt);
    EXPECT_DOUBLE_EQ(Amount(p, kCostSummary, L"GF"), gf);
    EXPECT_DOUBLE_EQ(Amount(p, kCostSummary, L"SJ"), sj);
    EXPECT_DOUBLE_EQ(Amount(p, kCostSummary, L"HJ"), fbfx + csxm + qt + gf + sj);
    EXPECT_DOUBLE_EQ(Amount(p, kCostSummary, L"BY"), 777.0);
    ICostTableRecord* fee = dynamic_cast<IReckonTable*>(p->GetFeeTableContainer()->GetFeeTables()->GetChild(0))
                                ->GetRootRecord()
                                ->GetChild(1);
    EXPECT_DOUBLE_EQ(fee->GetAmount(), 0.0) << "not 60: no second result beside the items' amounts";
}

// A person adding the printed amounts gets the printed total.
TEST(ProjectCalc, RoundsEachAmountToTheCentHalfAwayFromZeroAndSumsTheRoundedAmounts)
{
    servicetest::ProjectPtr project = servicetest::NewProject();
    ICostTableRecord* root = Root(project.get(), kCostSummary);
    AddRow(root, {L"A", L"1.005"});
    AddRow(root, {L"B", L"-2.675"});
    AddRow(root, {L"C", L"10", L"33.333"});
    AddRow(root, {L"D", L"A+B+C"});
    std::wstring error;
    ASSERT_TRUE(qxservices::RecalculateProject(project.get(), error));
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostSummary, L"A"), 1.01);
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostSummary, L"B"), -2.68);
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostSummary, L"C"), 3.33);
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostSummary, L"D"), 1.66);
}

TEST(ProjectCalc, ProjectParametersAreReadWhereNoRowHasTheCode)
{
    servicetest::ProjectPtr project = servicetest::NewProject();
    project->GetCommonPart()->GetParameterTable()->Add(L"XLCD")->SetValue(L"12.5");
    AddRow(Root(project.get(), kCostMeasureLine), {L"CS14", L"XLCD*8000"});
    std::wstring error;
    ASSERT_TRUE(qxservices::RecalculateProject(project.get(), error));
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostMeasureLine, L"CS14"), 100000.0);
}

struct ErrorCase {
    const char* name;
    std::vector<servicetest::RowFields> rows;
    std::vector<std::wstring> expected; // parts of the error text
};

TEST(ProjectCalc, AFormulaItCannotComputeNamesTableRowAndFormulaAndChangesNoAmount)
{
    const ErrorCase cases[] = {
        {"unknown code", {{L"A", L"100"}, {L"B", L"A+C"}},
         {L"费用表“总算表”中行“B（B名称）”的公式“A+C”无法计算", L"引用了不存在的行代码“C”"}},
        {"cycle", {{L"A", L"C+1"}, {L"B", L"A*2"}, {L"C", L"B"}}, {L"循环引用：", L"A（A名称） → C（C名称） → B（B名称） → A"}},
        {"self reference", {{L"A", L"A+1"}}, {L"循环引用：A（A名称） → A（A名称）"}},
        {"division by zero", {{L"A", L"0"}, {L"B", L"100/A"}}, {L"行“B（B名称）”的公式“100/A”", L"除数为零"}},
        {"unreadable formula", {{L"A", L"100*(2+"}}, {L"公式“100*(2+”无法计算：公式末尾缺少运算数"}},
        {"unreadable rate", {{L"A", L"100", L"9%%x"}}, {L"的费率“9%%x”无法计算"}},
        {"ambiguous code", {{L"A", L"1"}, {L"A", L"2"}, {L"B", L"A"}}, {L"行代码“A”在表中不唯一"}},
        {"parameter that is no formula", {{L"A", L"XLCD*2"}}, {L"工程参数“XLCD”的值“长”无法计算：引用了不存在的行代码“长”"}},
        {"row of another table that is not there", {{L"A", L"措施建筑.CS09"}}, {L"费用表“措施建筑”中没有行代码“CS09”"}},
        {"base a layer does not have", {{L"A", L"建筑.利润"}}, {L"项目划分“建筑”没有基数“利润”"}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        servicetest::ProjectPtr project = servicetest::NewProject();
        project->GetCommonPart()->GetParameterTable()->Add(L"XLCD")->SetValue(L"长");
        for (const auto& row : c.rows)
            AddRow(Root(project.get(), kCostSummary), {row.code, row.formula, row.rate, 5.0});
        // A table that could be computed stays as it was too.
        AddRow(Root(project.get(), kCostMeasureBuilding), {L"CS01", L"100", L"", 5.0});
        std::wstring error;
        EXPECT_FALSE(qxservices::RecalculateProject(project.get(), error));
        for (const std::wstring& part : c.expected)
            EXPECT_NE(error.find(part), std::wstring::npos) << std::string(c.name);
        EXPECT_DOUBLE_EQ(Amount(project.get(), kCostMeasureBuilding, L"CS01"), 5.0);
        EXPECT_DOUBLE_EQ(Root(project.get(), kCostSummary)->GetChild(0)->GetAmount(), 5.0);
    }
}

// A table of a kind the model has no text for, and without a name of its own, is named
// by its kind in hexadecimal.
TEST(ProjectCalc, ATableWithoutNameOrKindTextIsNamedByItsKindInHexadecimal)
{
    servicetest::ProjectPtr project = servicetest::NewProject();
    ICostTable* table = project->GetTableContainer()->AddCostTable(0x800);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetName(), L"");
    AddRow(table->GetRootRecord(), {L"A", L"B+1"});
    std::wstring error;
    EXPECT_FALSE(qxservices::RecalculateProject(project.get(), error));
    EXPECT_NE(error.find(L"费用表“0x800”中行“A"), std::wstring::npos) << tessel::text::ToUtf8(error);
}

TEST(ProjectCalc, ParametersAreFormulasOverOtherParametersAndRatesAreNotRounded)
{
    servicetest::ProjectPtr project = servicetest::NewProject();
    IParameterTable* parameters = project->GetCommonPart()->GetParameterTable();
    parameters->Add(L"RATE")->SetValue(L"0.125");
    parameters->Add(L"BASE")->SetValue(L"1000*RATE");
    AddRow(Root(project.get(), kCostSummary), {L"A", L"BASE", L"RATE"});
    std::wstring error;
    qxservices::CalculationReport report;
    ASSERT_TRUE(qxservices::CalculateProject(project.get(), report, error)) << std::string(error.begin(), error.end());
    ASSERT_EQ(report.parameters.size(), 2u);
    EXPECT_EQ(report.parameters[0].first, L"BASE");
    EXPECT_EQ(report.parameters[0].second.ToString(), "125");
    EXPECT_EQ(report.parameters[1].first, L"RATE");
    EXPECT_EQ(report.parameters[1].second.ToString(), "0.125");
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostSummary, L"A"), 0.0) << "CalculateProject changes nothing";
    ASSERT_TRUE(qxservices::RecalculateProject(project.get(), error));
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostSummary, L"A"), 0.16) << "125 at 0.125 %";
}

// A formula names another table by its kind's text: alone for its total, with a row code
// for that row. Tables are computed in the order of these references, whatever their
// order in the project.
TEST(ProjectCalc, FormulasReferToOtherTablesByTheirKindAndTablesAreOrderedByThem)
{
    servicetest::ProjectPtr project = servicetest::NewProject();
    ICostTableRecord* summary = Root(project.get(), kCostProject);
    AddRow(summary, {L"CS", L"措施建筑+措施安装"});
    AddRow(summary, {L"AQ", L"措施建筑.CS01+措施安装.CS01"});
    AddRow(summary, {L"CC", L"措施拆除"});
    ICostTableRecord* building = Root(project.get(), kCostMeasureBuilding);
    AddRow(building, {L"CS01", L"1000", L"2.5"});
    ICostTableRecord* group = AddRow(building, {L"DJCS", L""});
    group->SetRecordType(-1);
    AddRow(group, {L"CS10", L"40"});
    AddRow(Root(project.get(), kCostMeasureInstall), {L"CS01", L"工程费用.AQ0"});
    AddRow(summary, {L"AQ0", L"200"});
    std::wstring error;
    ASSERT_TRUE(qxservices::RecalculateProject(project.get(), error)) << std::string(error.begin(), error.end());
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostProject, L"CS"), 25 + 40 + 200);
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostProject, L"AQ"), 225);
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostProject, L"CC"), 0) << "an empty table totals 0";

    AddRow(building, {L"CS02", L"工程费用.CS"});
    EXPECT_FALSE(qxservices::RecalculateProject(project.get(), error));
    EXPECT_NE(error.find(L"循环引用"), std::wstring::npos);
    EXPECT_NE(error.find(L"费用表“措施建筑”的合计"), std::wstring::npos) << std::string(error.begin(), error.end());
}

// A project of two layers: one with priced items under nodes with their own labour and
// machine coefficients, an unpriced item, and coefficients of the project information.
const char* const kPricedProject = R"(<?xml version="1.0" encoding="UTF-8"?>
<BillProject FormatVersion="1">
	<CommonPart>
		<ProjectInfo>
			<Item Key="建筑人工调差系数" Value="1.2"/>
			<Item Key="人工调差系数" Value="1.1"/>
			<Item Key="材料调差系数" Value="1.05"/>
			<Item Key="机械调差系数" Value="1.04"/>
			<Item Key="人工海拔调整系数" Value="1.30"/>
			<Item Key="机械海拔调整系数" Value="1.60"/>
			<Item Key="甲供材料计入综合单价" Value="是"/>
		</ProjectInfo>
		<ParameterTable>
			<Parameter Code="JZRGF" Name="建筑工程人工费" Value="建筑.人工费"/>
		</ParameterTable>
	</CommonPart>
	<Tables>
		<ItemLayer Kind="64" Name="建筑">
			<LayerNode Code="01" Name="土建">
				<BillItem Code="B1" Quantity="10" UnitPrice="100" LabourPrice="20" MaterialPrice="50" MachinePrice="10" OwnerPrice="30"/>
				<LayerNode Code="0101" Name="基础" F3="0.5" F4="2">
					<BillItem Code="B2" Quantity="3" UnitPrice="40" LabourPrice="10"/>
					<BillItem Code="B3" Quantity="7" LabourPrice="99"/>
				</LayerNode>
			</LayerNode>
		</ItemLayer>
		<ItemLayer Kind="256" Name="安装">
			<LayerNode Code="02" Name="电气">
				<BillItem Code="A1" Quantity="2.5" UnitPrice="1000" LabourPrice="200" MachinePrice="100"/>
			</LayerNode>
		</ItemLayer>
		<ItemLayer Kind="512" Name="拆除"/>
		<CostTable Kind="1024" Name="工程费用">
			<Row Code="R" Formula="JZRGF"/>
			<Row Code="FB" Formula="建筑.分部分项工程费+安装.分部分项工程费"/>
			<Row Code="CC" Formula="拆除.人工费+线路.人工费"/>
		</CostTable>
	</Tables>
</BillProject>
)";

std::string Money(const tessel::number::Decimal& value) { return value.ToString(2); }

// The bases are the priced items' amounts and parts at the items' own price level; what
// the coefficients add (labour: the layer's adjustment, the altitude and its node's F3;
// machinery: adjustment, altitude, F4; material: its adjustment) is the layer's
// 人材机价差, apart; an item without a unit price counts nothing.
TEST(ProjectCalc, LayerBasesAreThePricedItemsAndTheCoefficientsGiveTheAdjustmentApart)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("priced.xmd"), kPricedProject);
    servicetest::ProjectPtr project = servicetest::OpenProject(dir.hostFile("priced.xmd"));
    qxservices::CalculationReport report;
    std::wstring error;
    ASSERT_TRUE(qxservices::CalculateProject(project.get(), report, error)) << std::string(error.begin(), error.end());
    ASSERT_EQ(report.layers.size(), 3u);
    const qxservices::LayerBases& building = report.layers[0];
    EXPECT_EQ(building.category, L"建筑");
    EXPECT_EQ(building.items, 3);
    EXPECT_EQ(building.priced, 2);
    // B1 (10): 合价 1000, labour 200, material 500, machinery 100, owner-supplied 300;
    // B2 (3): 合价 120, labour 30. B3 has no unit price.
    EXPECT_EQ(Money(building.works), "1120.00") << "Σ 工程量 × 综合单价";
    EXPECT_EQ(Money(building.labour), "230.00");
    EXPECT_EQ(Money(building.material), "800.00") << "the owner's materials are counted in the unit price here";
    EXPECT_EQ(Money(building.machinery), "100.00");
    EXPECT_EQ(Money(building.direct), "1130.00") << "人工费 + 材料费 + 机械费";
    EXPECT_EQ(Money(building.ownerMaterial), "300.00");
    // Labour: B1 200 × (1.2 × 1.3 − 1) = 112, B2 30 × (1.2 × 1.3 × 0.5 − 1) = −6.6;
    // material 500 × 0.05 = 25; machinery 100 × (1.04 × 1.6 − 1) = 66.4.
    EXPECT_EQ(Money(building.labourAdjustment), "105.40");
    EXPECT_EQ(Money(building.materialAdjustment), "25.00");
    EXPECT_EQ(Money(building.machineryAdjustment), "66.40");
    EXPECT_EQ(Money(building.adjustment), "196.80");
    const qxservices::LayerBases& install = report.layers[1];
    // A1 (2.5): 合价 2500, labour 500 × (1.1 × 1.3 − 1) = 215, machinery 250 × 0.664 = 166.
    EXPECT_EQ(Money(install.works), "2500.00");
    EXPECT_EQ(Money(install.labour), "500.00");
    EXPECT_EQ(Money(install.adjustment), "381.00");
    EXPECT_EQ(report.layers[2].priced, 0);
    EXPECT_TRUE(report.Priced());

    ASSERT_TRUE(qxservices::RecalculateProject(project.get(), error));
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostProject, L"R"), 230);
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostProject, L"FB"), 1120 + 2500);
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostProject, L"CC"), 0) << "an empty layer and one the project lacks count 0";
}

TEST(ProjectCalc, ACoefficientThatIsNoNumberStopsOnlyTheItemsThatNeedIt)
{
    std::string text = kPricedProject;
    const std::string altitude = "Value=\"1.30\"";
    ASSERT_NE(text.find(altitude), std::string::npos);
    text.replace(text.find(altitude), altitude.size(), "Value=\"高\"");
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("priced.xmd"), text);
    servicetest::ProjectPtr project = servicetest::OpenProject(dir.hostFile("priced.xmd"));
    std::wstring error;
    EXPECT_FALSE(qxservices::RecalculateProject(project.get(), error));
    EXPECT_NE(error.find(L"工程信息“人工海拔调整系数”的值“高”不是大于 0 的数"), std::wstring::npos)
        << std::string(error.begin(), error.end());
    EXPECT_EQ(error.find(L"\n"), std::wstring::npos) << "said once";
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostProject, L"R"), 0.0) << "nothing changed";

    project->GetTableContainer()->GetItemLayer(kLayerBuilding)->GetItem(0)->GetBillItem(0)->SetPrice(BillPrice::Labour, 0);
    IItemLayerNode* footing = project->GetTableContainer()->GetItemLayer(kLayerBuilding)->GetItem(0)->GetSubNode(0);
    footing->GetBillItem(0)->ClearPrices();
    project->GetTableContainer()->GetItemLayer(kLayerInstall)->GetItem(0)->GetBillItem(0)->ClearPrices();
    EXPECT_TRUE(qxservices::RecalculateProject(project.get(), error)) << "no priced item has labour";
}

TEST(ProjectCalc, ListsTenErrorsAndSaysThereAreMore)
{
    servicetest::ProjectPtr project = servicetest::NewProject();
    for (int i = 0; i < 12; ++i)
        AddRow(Root(project.get(), kCostSummary), {L"R" + std::to_wstring(i), L"X" + std::to_wstring(i)});
    std::wstring error;
    EXPECT_FALSE(qxservices::RecalculateProject(project.get(), error));
    EXPECT_NE(error.find(L"“X9”"), std::wstring::npos);
    EXPECT_EQ(error.find(L"“X10”"), std::wstring::npos);
    EXPECT_EQ(error.substr(error.size() - 3), L"\n……");
}

// A formula text is read once for the project and its codes resolved once a table: the
// same text computes from each row's own table, blanks around it change nothing, and
// every row that holds a text that cannot be computed is named.
TEST(ProjectCalc, TheSameFormulaTextComputesFromEachRowsOwnTableAndFailsAtEachRow)
{
    servicetest::ProjectPtr project = servicetest::NewProject();
    ICostTableRecord* building = Root(project.get(), kCostMeasureBuilding);
    AddRow(building, {L"A", L"100"});
    AddRow(building, {L"B", L"A*2"});
    AddRow(building, {L"C", L" A*2\u3000"});
    AddRow(building, {L"D", L"A*2", L"50"});
    ICostTableRecord* install = Root(project.get(), kCostMeasureInstall);
    AddRow(install, {L"A", L"7"});
    AddRow(install, {L"B", L"A*2"});
    AddRow(install, {L"D", L"A*2", L" 50 "});
    std::wstring error;
    ASSERT_TRUE(qxservices::RecalculateProject(project.get(), error)) << tessel::text::ToUtf8(error);
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostMeasureBuilding, L"B"), 200);
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostMeasureBuilding, L"C"), 200);
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostMeasureBuilding, L"D"), 100);
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostMeasureInstall, L"B"), 14);
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostMeasureInstall, L"D"), 7);

    // "A" is a row of the building table only: the install table's rows cannot compute it.
    ICostTableRecord* summary = Root(project.get(), kCostSummary);
    AddRow(summary, {L"S1", L"A*2"});
    AddRow(summary, {L"S2", L"A*2"});
    AddRow(building, {L"E", L"A*2"});
    AddRow(summary, {L"S3", L" A*2"});
    EXPECT_FALSE(qxservices::RecalculateProject(project.get(), error));
    for (const wchar_t* row : {L"行“S1（S1名称）”的公式“A*2”", L"行“S2（S2名称）”的公式“A*2”", L"行“S3（S3名称）”的公式“A*2”"})
        EXPECT_NE(error.find(row), std::wstring::npos) << tessel::text::ToUtf8(row) << "\n" << tessel::text::ToUtf8(error);
    EXPECT_EQ(error.find(L"“E"), std::wstring::npos) << tessel::text::ToUtf8(error);
    EXPECT_DOUBLE_EQ(Amount(project.get(), kCostMeasureBuilding, L"B"), 200) << "no amount changes";
}

TEST(ProjectCalc, AGroupThatReferencesItsOwnChildSumIsACycle)
{
    servicetest::ProjectPtr project = servicetest::NewProject();
    ICostTableRecord* group = AddRow(Root(project.get(), kCostOtherTender), {L"QT", L""});
    AddRow(group, {L"QT1", L"QT*10%"});
    std::wstring error;
    EXPECT_FALSE(qxservices::RecalculateProject(project.get(), error));
    EXPECT_NE(error.find(L"循环引用"), std::wstring::npos);
}

TEST(ProjectCalc, TheServiceFindsOnlyOpenProjects)
{
    qxtest::TempDir dir;
    qxservices::ProjectCalcService service;
    servicetest::ProjectPtr project = servicetest::NewProject();
    const std::wstring key = project->GetProjectKey();
    EXPECT_EQ(service.GetProjectCalculator(key, 1), nullptr); // never opened
    ASSERT_TRUE(project->SaveAs(dir.hostFile("a.xmd")));
    EXPECT_EQ(service.GetProjectCalculator(key, 0), nullptr); // none made yet
    auto calculator = service.GetProjectCalculator(key, 1);
    ASSERT_TRUE(calculator);
    EXPECT_EQ(service.GetProjectCalculator(key, 0), calculator);

    project->Close();
    EXPECT_EQ(service.GetProjectCalculator(key, 1), nullptr);
    auto* ex = dynamic_cast<qxservices::ProjectCalculator*>(calculator.get());
    EXPECT_FALSE(ex->Recalculate());
    EXPECT_NE(ex->LastError().find(L"未打开"), std::wstring::npos);
}

// A project of one building item whose quantity and unit price are the given texts.
std::string OneItem(const std::string& quantity, const std::string& unitPrice, const std::string& extra = "")
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<BillProject FormatVersion="1">
	<CommonPart><ProjectInfo>)" + extra + R"(</ProjectInfo></CommonPart>
	<Tables>
		<ItemLayer Kind="64" Name="建筑">
			<LayerNode Code="01" Name="土建">
				<BillItem Code="B1" Name="挖一般土方" Quantity=")" + quantity + R"(" UnitPrice=")" + unitPrice + R"(" LabourPrice="6.2"/>
			</LayerNode>
		</ItemLayer>
		<CostTable Kind="1024" Name="工程费用">
			<Row Code="FB" Formula="建筑.分部分项工程费" Amount="5"/>
			<Row Code="SJ" Formula="FB" Second="9"/>
		</CostTable>
	</Tables>
</BillProject>
)";
}

servicetest::ProjectPtr Open(qxtest::TempDir& dir, const std::string& text)
{
    qxtest::WriteFile(dir.file("p.xmd"), text);
    return servicetest::OpenProject(dir.hostFile("p.xmd"));
}

// A quantity or price that is no finite decimal is an error naming the item: the layer is
// not priced and no amount changes, instead of the item counting 0 (or 1).
TEST(ProjectCalc, AnItemWhoseNumberIsNoDecimalStopsItsLayerAndNamesIt)
{
    struct Row {
        const char* quantity;
        const char* unit;
        const wchar_t* reason; // empty: computes
        const char* works;
    };
    const Row rows[] = {
        {"1260", "28.60", L"", "36036.00"},
        {"1260", "28.605", L"", "36048.60"}, // the unit price to its two decimals first: 28.61
        {"5e+02", "28.6", L"", "14300.00"},  // as older files wrote it
        {"0.001", "0.005", L"", "0.00"},     // 0.01 × 0.001
        {"NaN", "28.6", L"工程量“NaN”不是数", nullptr},
        {"1e400", "28.6", L"工程量“1e400”不是数", nullptr},
        {"0x10", "28.6", L"工程量“0x10”不是数", nullptr},
        {"1,5", "28.6", L"工程量“1,5”不是数", nullptr},
        {"1260", "", L"综合单价“”不是数", nullptr},
        {"1260", "inf", L"综合单价“inf”不是数", nullptr},
        {"1260", "二十", L"综合单价“二十”不是数", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.quantity) + " × " + row.unit);
        qxtest::TempDir dir;
        servicetest::ProjectPtr project = Open(dir, OneItem(row.quantity, row.unit));
        qxservices::CalculationReport report;
        std::wstring error;
        const bool computed = qxservices::CalculateProject(project.get(), report, error);
        ASSERT_EQ(report.layers.size(), 1u);
        if (!row.works) {
            EXPECT_FALSE(computed);
            EXPECT_NE(error.find(L"项目划分“建筑”中清单项目“B1 挖一般土方”的" + std::wstring(row.reason)), std::wstring::npos)
                << tessel::text::ToUtf8(error);
            EXPECT_NE(report.layers[0].problem.find(row.reason), std::wstring::npos);
            EXPECT_EQ(report.layers[0].works, tessel::number::Decimal()) << "no partial sum passes for the layer's";
            EXPECT_FALSE(qxservices::RecalculateProject(project.get(), error));
            EXPECT_DOUBLE_EQ(Amount(project.get(), kCostProject, L"FB"), 5) << "no amount changes";
        } else {
            EXPECT_TRUE(computed) << tessel::text::ToUtf8(error);
            EXPECT_EQ(report.layers[0].works.ToString(2), row.works);
        }
    }
}

// Amounts stay exact at any size a file can hold: each is written as the decimal it is.
TEST(ProjectCalc, AmountsAreExactAndPlainAtEveryMagnitude)
{
    struct Row {
        const char* quantity;
        const char* unit;
        const char* works;
        const char* tax; // 9 % of the works, to the cent
    };
    const Row rows[] = {
        {"1", "10000000000.004", "10000000000", "900000000"},
        {"1", "1000000000.005", "1000000000.01", "90000000"},
        {"1", "123456789012345.675", "123456789012345.68", "11111111011111.11"},
        {"3", "333333333333333.335", "1000000000000000.01", "90000000000000"},
        {"1", "100000000000000000", "100000000000000000", "9000000000000000"},
        {"0.5", "0.01", "0.01", "0"}, // 0.005 rounds half away from zero
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.quantity) + " × " + row.unit);
        qxtest::TempDir dir;
        // Unit prices to three decimals, so the half cents reach the 合价.
        servicetest::ProjectPtr project = Open(dir, OneItem(row.quantity, row.unit));
        ICalcComponent* precision = project->GetCommonPart()->GetProjectInfo()->GetCalcComponents()[1];
        precision->SetValue(L"单价", L"3 位小数");
        std::wstring error;
        ASSERT_TRUE(qxservices::RecalculateProject(project.get(), error)) << tessel::text::ToUtf8(error);
        ICostTableRecord* root = Root(project.get(), kCostProject);
        EXPECT_EQ(tessel::text::ToUtf8(root->GetChild(0)->GetAmountText()), row.works);
        EXPECT_EQ(tessel::text::ToUtf8(root->GetChild(1)->GetAmountText()), row.tax);
    }

    // Beyond the range of amounts (10^26) a result is an error, never 0.
    qxtest::TempDir dir;
    servicetest::ProjectPtr project = Open(dir, OneItem("1", "1"));
    AddRow(Root(project.get(), kCostProject), {L"X", L"FB*100000000000000*100000000000000"});
    std::wstring error;
    EXPECT_FALSE(qxservices::RecalculateProject(project.get(), error));
    EXPECT_NE(error.find(L"结果超出数值范围"), std::wstring::npos) << tessel::text::ToUtf8(error);
}

// The terrain shares of a line's features weight the labour and machinery coefficients;
// shares that are no percentages, or more than 100 % in all, stop the calculation.
TEST(ProjectCalc, TerrainSharesAdjustLabourAndMachineryOfTheLine)
{
    const std::string coefficients = R"(<Item Key="丘陵人工调整系数" Value="1.10"/><Item Key="丘陵机械调整系数" Value="1.05"/>)"
                                     R"(<Item Key="山地人工调整系数" Value="1.30"/><Item Key="山地机械调整系数" Value="1.15"/>)";
    const auto project = [&](qxtest::TempDir& dir, const std::string& hills, const std::string& mountains,
                             const std::string& info) {
        std::string text = OneItem("100", "50", info);
        const std::string machine = R"(LabourPrice="6.2")";
        text.replace(text.find(machine), machine.size(), R"(LabourPrice="10" MachinePrice="20")");
        text.replace(text.find("</Tables>"), 9,
                     R"(</Tables><DataEntries><Entry Name="XMLDATA_线路特征设置">)"
                     R"(<Item 名称="丘陵比例" 类别="地形" 值=")" + hills + R"("/>)"
                     R"(<Item 名称="山地比例" 类别="地形" 值=")" + mountains + R"("/>)"
                     R"(</Entry></DataEntries>)");
        return Open(dir, text);
    };
    {
        // Labour 1000 × (1 + 30 % × 0.10 + 20 % × 0.30 − 1) = 90; machinery 2000 × 0.045 = 90.
        qxtest::TempDir dir;
        servicetest::ProjectPtr p = project(dir, "30", "20", coefficients);
        qxservices::CalculationReport report;
        std::wstring error;
        ASSERT_TRUE(qxservices::CalculateProject(p.get(), report, error)) << tessel::text::ToUtf8(error);
        EXPECT_EQ(report.layers[0].labourAdjustment.ToString(2), "90.00");
        EXPECT_EQ(report.layers[0].machineryAdjustment.ToString(2), "90.00");
        EXPECT_EQ(report.layers[0].labour.ToString(2), "1000.00") << "the base stays at the items' own level";
    }
    const struct {
        const char* hills;
        const char* mountains;
        bool withCoefficients;
        const wchar_t* reason;
    } refused[] = {
        {"abc", "0", true, L"线路特征“丘陵比例”的值“abc”不是 0 到 100 之间的百分数"},
        {"-5", "0", true, L"线路特征“丘陵比例”的值“-5”不是 0 到 100 之间的百分数"},
        {"70", "40", true, L"比例之和为 110%，超过 100%"},
        {"30", "0", false, L"工程信息没有“丘陵人工调整系数”"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(tessel::text::ToUtf8(c.reason));
        qxtest::TempDir dir;
        servicetest::ProjectPtr p = project(dir, c.hills, c.mountains, c.withCoefficients ? coefficients : "");
        std::wstring error;
        EXPECT_FALSE(qxservices::RecalculateProject(p.get(), error));
        EXPECT_NE(error.find(c.reason), std::wstring::npos) << tessel::text::ToUtf8(error);
    }
    // No shares (a station, or a line on flat land): no terrain and no coefficient asked.
    qxtest::TempDir dir;
    servicetest::ProjectPtr flat = project(dir, "0", "", "");
    std::wstring error;
    EXPECT_TRUE(qxservices::RecalculateProject(flat.get(), error)) << tessel::text::ToUtf8(error);
}

// Each reason of a failed calculation is one line of the log and of the error.
TEST(ProjectCalc, EachReasonIsALineOfItsOwn)
{
    servicetest::ProjectPtr project = servicetest::NewProject();
    AddRow(Root(project.get(), kCostSummary), {L"A", L"X1"});
    AddRow(Root(project.get(), kCostSummary), {L"B", L"X2"});
    std::wstring error;
    EXPECT_FALSE(qxservices::RecalculateProject(project.get(), error));
    const std::size_t newline = error.find(L'\n');
    ASSERT_NE(newline, std::wstring::npos);
    EXPECT_NE(error.substr(0, newline).find(L"X1"), std::wstring::npos);
    EXPECT_NE(error.substr(newline + 1).find(L"X2"), std::wstring::npos);
    EXPECT_EQ(error.substr(newline + 1).find(L'\n'), std::wstring::npos);
}

} // namespace
