#include "qxservices/ProjectCalcService.h"

#include "ServiceTestUtil.h"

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
        // A fee table row set refers to its own table only.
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
    EXPECT_DOUBLE_EQ(fee->GetAmount(), 60.0);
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
        {"parameter that is no number", {{L"A", L"XLCD*2"}}, {L"工程参数“XLCD”的值“长”不是数字"}},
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

} // namespace
