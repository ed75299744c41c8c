// A project with every component survives save and reopen, and every component
// survives WriteToElement/ReadFromElement into another project.

#include "VemoTestUtil.h"

#include "vemo/PasswordCost.h"
#include "vemo/ProjectAuthoring.h"
#include "vemo/model/Enums.h"

#include "tessel/HostPath.h"
#include "tessel/Xml.h"

#include <gtest/gtest.h>

#include <functional>

using namespace VemoProjectLib;
using vemotest::Info;
using vemotest::NewProject;
using vemotest::ProjectPtr;

namespace {

// Puts something into every part of the project.
void FillEverything(IBillProject* project)
{
    IBillProjectInfo* info = Info(project);
    info->SetInfo(L"工程名称", L"某500kV变电站新建工程", L"基本信息");
    info->SetProjectType(1);
    info->SetBillProjectStyle(0);
    info->SetProfession(1);
    info->SetInfo(L"电压等级", L"500kV", L"");
    info->SetInfo(ProjectInfoEnumToText(4), L"2017版", L"");
    info->SetInfo(L"备注", L"含 \"引号\" & <尖括号>\n第二行\t制表", L"");
    info->SetInfo(ProjectInfoEnumToText(117), L"口令", L"");
    info->GetCalcComponents()[2]->SetValue(L"人工调差方式", L"按系数");
    ICostTableRecord* loanRow = info->GetLoanInterestTable()->GetFormulaData()->GetRootRecord()->InsertChild(0);
    loanRow->SetCode(L"DK1");
    loanRow->SetFormula(L"(静态投资-资本金)*年利率");
    IParameter* parameter = project->GetCommonPart()->GetParameterTable()->Add(L"ZBRL");
    parameter->SetName(L"主变容量");
    parameter->SetValue(L"2×1000");
    parameter->SetUnit(L"MVA");
    IResourceNode* resource = project->GetParameterResources()->Add();
    resource->SetCode(L"R001");
    resource->SetPrice(128.5);

    ITableContainer* tables = project->GetTableContainer();
    IItemLayerNode* node = tables->GetItemLayer(kLayerInstall)->InsertItem(0);
    node->SetCode(L"02");
    node->SetSerialNumber(L"二");
    node->SetName(L"安装工程");
    node->SetNumField(3, 1.05);
    node->SetColorSign(0x00FF00);
    node->SetTypeText(L"安装工程");
    node->SetRecycle(true);
    IItemLayerNode* sub = node->InsertSubNode(0);
    sub->SetName(L"主变压器系统");
    IBillItem* item = sub->InsertBillItem(0);
    item->SetCode(L"BA1101");
    item->SetQuantity(2);
    item->SetReference(L"STD-1");
    item->SetBidImportFlag(true);
    item->SetPrice(BillPrice::Unit, 1286500.5);
    item->SetPrice(BillPrice::Labour, 86000);
    item->SetPrice(BillPrice::OwnerSupplied, 0.25);
    item->AddContRecord()->SetCode(L"YZ1-1");
    ISubEntry* entry = item->AddSubEntry();
    entry->SetProperty(L"isAutoStat", L"1");
    IWastMatNode* waste = dynamic_cast<IWastMatNode*>(item->GetResources()->AddEntry(1));
    ASSERT_NE(waste, nullptr);
    waste->SetDefaultPrice(300);
    waste->SetQuantity(1.5);
    item->GetResources()->AddEntry(2)->SetCode(L"J001");

    ICostTableRecord* row = tables->GetCostTable(kCostMeasureInstall)->GetRootRecord()->InsertChild(0);
    row->SetCode(L"CS01");
    row->SetSerialNumber(L"1");
    row->SetFormula(L"RGF");
    row->SetSecondValue(L"18");
    row->SetThirdValue(L"0");
    row->SetAmount(12345.67);
    row->SetNumber(2.5);
    row->SetRecordKind(16);
    row->SetTotalStop(true);
    row->InsertChild(0)->SetCode(L"CS01.1");
    tables->GetSurveyFeeTable()->GetRootRecord()->InsertChild(0)->SetValue(L"3.5");

    IReckonTableCollection* fees = project->GetFeeTableContainer()->GetFeeTables();
    IReckonTable* table = fees->AddTable();
    table->SetProfessionNumber(2);
    table->SetFeeType(L"综合单价");
    table->GetRootRecord()->InsertChild(0)->SetCode(L"G");
    IFeeSet* set = project->GetFeeSetLibrary()->AddFeeSet(L"标准_费用表费用集合.xmdx");
    set->GetTables()->AddTable()->SetFeeType(L"全费用");
    project->GetEditState()->ResetEditState(3);
    project->GetFreeReports()->Add(L"封面", 2);
    project->GetFreeReports()->Add(L"清单汇总", 1);
    IDataEntry* data = project->GetDataEntries()->Add(L"XMLDATA_组件库数据");
    tessel::access::CXmlDocument content;
    tessel::access::CXmlElement root = content.CreateRoot(L"Entry");
    root.AppendChild(L"Component").SetAttribute(L"Code", L"ZJ-01");
    data->ReadFromElement(root);
}

class ProjectRoundTrip : public ::testing::Test {
protected:
    void SetUp() override { vemo::SetPasswordCost(vemo::PasswordCost::Minimal); }
    void TearDown() override { vemo::SetPasswordCost(vemo::PasswordCost::Interactive); }
    qxtest::TempDir dir;
};

TEST_F(ProjectRoundTrip, EveryComponentSurvivesSaveAndReopen)
{
    ProjectPtr original = NewProject();
    FillEverything(original.get());
    const std::wstring path = dir.hostFile("全部.xmd");
    ASSERT_TRUE(original->SaveAs(path)) << testing::PrintToString(original->GetLastError());
    const std::string written = vemo::ProjectDocumentText(original.get());
    original->Close();

    ProjectPtr reopened = NewProject();
    ASSERT_TRUE(reopened->LoadProject(path, L"", 1));
    // The whole tree, attribute by attribute, as the file holds it.
    EXPECT_EQ(vemo::ProjectDocumentText(reopened.get()), written);
    EXPECT_EQ(qxtest::ReadFile(dir.file("全部.xmd")), written);

    // And through the interfaces.
    IBillProjectInfo* info = Info(reopened.get());
    EXPECT_EQ(info->GetInfo(L"备注", L""), L"含 \"引号\" & <尖括号>\n第二行\t制表");
    EXPECT_EQ(info->GetInfoGroup(L"工程名称"), L"基本信息");
    EXPECT_EQ(info->GetProjectType(), 1);
    EXPECT_EQ(info->GetProfession(), 1);
    EXPECT_EQ(info->GetVoltageLevel(), 2);
    EXPECT_EQ(info->GetInfo(ProjectInfoEnumToText(98), L""), L"" QX_TEST_VERSION);
    EXPECT_EQ(info->GetCalcComponents()[2]->GetValue(L"人工调差方式"), L"按系数");
    IItemLayerNode* node = reopened->GetTableContainer()->GetItemLayer(kLayerInstall)->GetItem(0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetColorSign(), 0x00FF00u);
    EXPECT_DOUBLE_EQ(node->GetNumField(3), 1.05);
    EXPECT_DOUBLE_EQ(node->GetNumField(4), 1.0);
    IBillItem* item = node->GetSubNode(0)->GetBillItem(0);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->GetBidImportFlag());
    EXPECT_EQ(item->GetReference(), L"STD-1");
    EXPECT_TRUE(item->IsPriced());
    EXPECT_DOUBLE_EQ(item->GetPrice(BillPrice::Unit), 1286500.5);
    EXPECT_DOUBLE_EQ(item->GetPrice(BillPrice::Labour), 86000);
    EXPECT_DOUBLE_EQ(item->GetPrice(BillPrice::Material), 0) << "never set";
    EXPECT_DOUBLE_EQ(item->GetPrice(BillPrice::OwnerSupplied), 0.25);
    item->ClearPrices();
    EXPECT_FALSE(item->IsPriced());
    EXPECT_DOUBLE_EQ(item->GetPrice(BillPrice::Labour), 0);
    EXPECT_EQ(item->GetSubEntry(0)->GetProperty(L"isAutoStat"), L"1");
    EXPECT_NE(dynamic_cast<IBillContRecord*>(item->GetChildNode(0)), nullptr);
    EXPECT_NE(dynamic_cast<IWastMatNode*>(item->GetResources()->GetAt(0)), nullptr);
    EXPECT_NE(dynamic_cast<IWastRcjNode*>(item->GetResources()->GetAt(1)), nullptr);
    ICostTableRecord* row = reopened->GetTableContainer()->GetCostTable(kCostMeasureInstall)->GetRootRecord()->GetChild(0);
    ASSERT_NE(row, nullptr);
    EXPECT_DOUBLE_EQ(row->GetAmount(), 12345.67);
    EXPECT_TRUE(row->IsTotalStop());
    EXPECT_EQ(row->GetChild(0)->GetParent(), row);
    EXPECT_EQ(row->GetParent()->GetRecordType(), -1);
    EXPECT_EQ(reopened->GetEditState()->GetState(), 3);
    EXPECT_EQ(reopened->GetFreeReports()->GetCount(), 2);
    EXPECT_NE(reopened->GetFeeSetLibrary()->FindFeeSet(L"标准_费用表费用集合.xmdx"), nullptr);
}

std::wstring ElementText(const IXmdxComponent* component)
{
    tessel::access::CXmlDocument document;
    tessel::access::CXmlElement root = document.CreateRoot(L"Snapshot");
    EXPECT_TRUE(component->WriteToElement(root));
    return document.SaveToString();
}

struct ComponentRow {
    const char* name;
    std::function<IXmdxComponent*(IBillProject*)> get;
};

TEST_F(ProjectRoundTrip, EveryComponentCopiesThroughAnElement)
{
    const ComponentRow rows[] = {
        {"common part", [](IBillProject* p) { return p->GetCommonPart(); }},
        {"project info", [](IBillProject* p) { return Info(p); }},
        {"calc component", [](IBillProject* p) { return Info(p)->GetCalcComponents()[2]; }},
        {"loan interest", [](IBillProject* p) { return Info(p)->GetLoanInterestTable()->GetFormulaData(); }},
        {"parameter table", [](IBillProject* p) { return p->GetCommonPart()->GetParameterTable(); }},
        {"parameter resources", [](IBillProject* p) { return p->GetParameterResources(); }},
        {"install layer", [](IBillProject* p) { return p->GetTableContainer()->GetItemLayer(kLayerInstall); }},
        {"cost table", [](IBillProject* p) { return p->GetTableContainer()->GetCostTable(kCostMeasureInstall); }},
        {"survey table", [](IBillProject* p) { return p->GetTableContainer()->GetSurveyFeeTable(); }},
        {"fee table container", [](IBillProject* p) { return p->GetFeeTableContainer(); }},
        {"fee tables", [](IBillProject* p) { return p->GetFeeTableContainer()->GetFeeTables(); }},
        {"fee set library", [](IBillProject* p) { return p->GetFeeSetLibrary(); }},
        {"free report", [](IBillProject* p) { return p->GetFreeReports()->GetAt(0); }},
        {"data entry", [](IBillProject* p) { return p->GetDataEntries()->Find(L"XMLDATA_组件库数据"); }},
    };
    ProjectPtr source = NewProject();
    FillEverything(source.get());
    for (const ComponentRow& row : rows) {
        SCOPED_TRACE(row.name);
        ProjectPtr target = NewProject();
        target->GetFreeReports()->Add(L"封面", 0);
        target->GetDataEntries()->Add(L"XMLDATA_组件库数据");
        IXmdxComponent* from = row.get(source.get());
        IXmdxComponent* to = row.get(target.get());
        ASSERT_NE(from, nullptr);
        ASSERT_NE(to, nullptr);
        tessel::access::CXmlDocument document;
        tessel::access::CXmlElement element = document.CreateRoot(L"Data");
        ASSERT_TRUE(from->WriteToElement(element));
        to->Clear();
        ASSERT_TRUE(to->ReadFromElement(element));
        EXPECT_EQ(ElementText(to), ElementText(from));
    }
}

TEST_F(ProjectRoundTrip, CopyingTheCommonPartKeepsHandedOutObjects)
{
    ProjectPtr source = NewProject();
    FillEverything(source.get());
    ProjectPtr target = NewProject();
    IBillProjectInfo* before = Info(target.get());
    tessel::access::CXmlDocument document;
    tessel::access::CXmlElement element = document.CreateRoot(L"Data");
    source->GetCommonPart()->WriteToElement(element);
    target->GetCommonPart()->ReadFromElement(element);
    EXPECT_EQ(Info(target.get()), before);
    EXPECT_EQ(before->GetInfo(L"工程名称", L""), L"某500kV变电站新建工程");
}

TEST_F(ProjectRoundTrip, TheDocumentedExampleOpensAsProjectAndAsPlainXml)
{
    const std::wstring path = tessel::path::FromPosix(vemotest::FixturePath("example.xmd"));
    ProjectPtr project = NewProject();
    ASSERT_TRUE(project->Open(path, L"", 0)) << testing::PrintToString(project->GetLastError());
    EXPECT_EQ(Info(project.get())->GetBillProjectStyle(), 10);
    EXPECT_EQ(Info(project.get())->GetProfession(), 0);
    EXPECT_EQ(Info(project.get())->GetVoltageLevel(), 4);
    EXPECT_EQ(project->GetTableContainer()->GetItemLayer(kLayerLine)->GetItem(0)->GetBillItem(0)->GetQuantity(), 320);
    EXPECT_EQ(project->GetTableContainer()->GetItemLayer(kLayerBuilding), nullptr);
    EXPECT_EQ(project->GetCommonPart()->GetTypedValue(L"XLCD", 1), L"12.5");
    // Read-only: saving over the opened file is refused.
    EXPECT_FALSE(project->Save());

    tessel::access::CXmlDocument xml;
    ASSERT_TRUE(xml.LoadFile(path, 1));
    EXPECT_EQ(xml.GetElementRoot().GetAttribute(L"ItemTpye"), L"招标控制价");
    EXPECT_EQ(xml.GetElementRoot().GetChildElement(L"TemplateFile").GetChildElement(L"Item").GetAttribute(L"名称"),
              L"工程模板");
}

TEST_F(ProjectRoundTrip, DetachedObjectsStayValidUntilRelease)
{
    ProjectPtr project = NewProject();
    IItemLayerManager* layer = project->GetTableContainer()->GetItemLayer(kLayerBuilding);
    IItemLayerNode* node = layer->InsertItem(0);
    node->SetName(L"建筑工程");
    layer->Clear();
    EXPECT_EQ(layer->GetItemCount(), 0);
    EXPECT_EQ(node->GetName(), L"建筑工程"); // still a live object
    EXPECT_EQ(layer->GetKind(), kLayerBuilding);
}

} // namespace
