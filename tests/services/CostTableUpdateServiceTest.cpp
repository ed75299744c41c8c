#include "qxservices/CostTableUpdateService.h"

#include "ServiceTestUtil.h"

#include <gtest/gtest.h>

namespace {

using namespace VemoProjectLib;
using servicetest::AddRow;

// A substation project as a template leaves it: building and installation layers, a
// building measure table only, rows without serial numbers.
TEST(CostTableUpdate, AddsTheDivisionsTablesAndNumbersUnnumberedRows)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("p.xmd"),
                      "<BillProject FormatVersion='1'><Tables>"
                      "<ItemLayer Kind='0x40' Name='建筑'/><ItemLayer Kind='0x100' Name='安装'/>"
                      "<CostTable Kind='1' Name='措施建筑'>"
                      "<Row Code='CS01' Formula='ZJF' Second='2.5'/><Row Code='CS02'><Row Code='a'/><Row Code='b'/></Row>"
                      "</CostTable>"
                      "<CostTable Kind='0x10' Name='其他招标'>"
                      "<Row Code='QT1' Serial='一'><Row Code='QT1.1'/></Row><Row Code='QT2'/>"
                      "</CostTable>"
                      "</Tables></BillProject>");
    servicetest::ProjectPtr project = servicetest::OpenProject(dir.hostFile("p.xmd"));
    qxservices::CostTableUpdateService().UpdateCostTables(project.get());

    ITableContainer* tables = project->GetTableContainer();
    EXPECT_EQ(tables->GetCostTableKinds(), (std::vector<unsigned>{kCostMeasureBuilding, kCostOtherTender,
                                                                   kCostFeeBuilding, kCostMeasureInstall,
                                                                   kCostFeeInstall}));
    EXPECT_EQ(tables->GetCostTable(kCostFeeInstall)->GetName(), L"规费安装");
    EXPECT_EQ(tables->GetCostTable(kCostMeasureLine), nullptr); // no line layer

    ICostTableRecord* measure = tables->GetCostTable(kCostMeasureBuilding)->GetRootRecord();
    EXPECT_EQ(measure->GetChild(0)->GetSerialNumber(), L"1");
    EXPECT_EQ(measure->GetChild(1)->GetSerialNumber(), L"2");
    EXPECT_EQ(measure->GetChild(1)->GetChild(1)->GetSerialNumber(), L"2.2");
    EXPECT_EQ(measure->GetChild(0)->GetFormula(), L"ZJF"); // values stay

    // A group with a serial keeps its serials; its child below "一" counts from 1.
    ICostTableRecord* other = tables->GetCostTable(kCostOtherTender)->GetRootRecord();
    EXPECT_EQ(other->GetChild(0)->GetSerialNumber(), L"一");
    EXPECT_EQ(other->GetChild(1)->GetSerialNumber(), L"");
    EXPECT_EQ(other->GetChild(0)->GetChild(0)->GetSerialNumber(), L"1");

    qxservices::CostTableUpdateService().UpdateCostTables(nullptr);
}

} // namespace
