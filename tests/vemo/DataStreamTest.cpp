// Data streams move component data from files and between projects; the other free
// functions of the library.

#include "VemoTestUtil.h"

#include "vemo/common/FileDataReadStream.h"
#include "vemo/common/XmdxDocument.h"
#include "vemo/model/Enums.h"

#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <gtest/gtest.h>

using namespace VemoProjectLib;

namespace {

struct StreamDeleter {
    void operator()(IXmdxDataStream* stream) const { stream->Destroy(); }
};
using StreamPtr = std::unique_ptr<IXmdxDataStream, StreamDeleter>;

TEST(DataStream, ATemplateFileReplacesALayerAndKeepsItsKind)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("建筑项目划分模板.xmd"),
                      "<ItemLayer Kind=\"256\" Name=\"建筑\"><LayerNode Code=\"01\" Name=\"主要生产工程\">"
                      "<LayerNode Code=\"0101\" Name=\"主控通信楼\"/></LayerNode></ItemLayer>");
    vemotest::ProjectPtr project = vemotest::NewProject();
    IItemLayerManager* layer = project->GetTableContainer()->GetItemLayer(kLayerBuilding);
    layer->InsertItem(0)->SetName(L"旧节点");
    StreamPtr stream(BILLAPI_NewXmdxDataStream(0));
    ASSERT_TRUE(stream->OpenFile(dir.hostFile("建筑项目划分模板.xmd")));
    layer->Clear();
    ASSERT_TRUE(stream->ReadObject(layer));
    EXPECT_EQ(layer->GetKind(), kLayerBuilding);
    ASSERT_EQ(layer->GetItemCount(), 1);
    EXPECT_EQ(layer->GetItem(0)->GetSubNode(0)->GetName(), L"主控通信楼");
    std::vector<IBillNode*> all;
    layer->Enumerate(all);
    EXPECT_EQ(all.size(), 2u);
}

TEST(DataStream, AFileOfAnotherComponentIsRefusedAndTheDestinationKeptWhole)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("措施建筑项目划分模板.xmd"),
                      "<CostTable Kind=\"1\" Name=\"措施建筑\"><Row Code=\"CS01\" Name=\"安全文明施工费\"/></CostTable>");
    qxtest::WriteFile(dir.file("取费表模板.xmd"),
                      "<ReckonTables><ReckonTable ProfessionNumber=\"1\" FeeType=\"综合单价\" Name=\"建筑取费表\">"
                      "<Row Code=\"G\" Name=\"企业管理费\" Formula=\"F\" Second=\"8\"/></ReckonTable></ReckonTables>");
    qxtest::WriteFile(dir.file("工程参数模板.xmd"),
                      "<ParameterTable><Parameter Code=\"XLCD\" Name=\"线路长度\" Value=\"12.5\" Unit=\"km\"/></ParameterTable>");
    vemotest::ProjectPtr project = vemotest::NewProject();
    IItemLayerManager* layer = project->GetTableContainer()->GetItemLayer(kLayerBuilding);
    layer->InsertItem(0)->SetName(L"主要生产工程");
    ICostTable* costs = project->GetTableContainer()->GetCostTable(0x1);
    costs->GetRootRecord()->InsertChild(0)->SetCode(L"CS03");
    IReckonTableCollection* fees = project->GetFeeTableContainer()->GetFeeTables();
    const int feeTables = fees->GetChildCount();

    struct Case {
        const char* file;
        IXmdxComponent* destination;
        const wchar_t* expected; // in the reason
    };
    const Case refused[] = {
        {"措施建筑项目划分模板.xmd", layer, L"CostTable"},
        {"取费表模板.xmd", costs, L"ReckonTables"},
        {"工程参数模板.xmd", fees, L"ParameterTable"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.file);
        StreamPtr stream(BILLAPI_NewXmdxDataStream(0));
        ASSERT_TRUE(stream->OpenFile(dir.hostFile(c.file)));
        EXPECT_FALSE(stream->ReadObject(c.destination));
        EXPECT_NE(stream->GetLastError().find(c.expected), std::wstring::npos);
        EXPECT_NE(stream->GetLastError().find(dir.hostFile(c.file)), std::wstring::npos);
    }
    ASSERT_EQ(layer->GetItemCount(), 1);
    EXPECT_EQ(layer->GetItem(0)->GetName(), L"主要生产工程");
    ASSERT_EQ(costs->GetRootRecord()->GetChildCount(), 1);
    EXPECT_EQ(costs->GetRootRecord()->GetChild(0)->GetCode(), L"CS03");
    EXPECT_EQ(fees->GetChildCount(), feeTables);

    // The right kind loads.
    StreamPtr stream(BILLAPI_NewXmdxDataStream(0));
    ASSERT_TRUE(stream->OpenFile(dir.hostFile("取费表模板.xmd")));
    ASSERT_TRUE(stream->ReadObject(fees)) << tessel::text::ToUtf8(stream->GetLastError());
    ASSERT_EQ(fees->GetChildCount(), 1);
    ASSERT_TRUE(stream->OpenFile(dir.hostFile("工程参数模板.xmd")));
    ASSERT_TRUE(stream->ReadObject(project->GetCommonPart()->GetParameterTable()));
    EXPECT_EQ(project->GetCommonPart()->GetParameterTable()->GetCount(), 1);
}

TEST(DataStream, AWholeProjectOrAnUnknownDocumentDoesNotOpen)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("未知.xmd"), "<Layer Kind=\"64\"><LayerNode Code=\"01\"/></Layer>");
    qxtest::WriteFile(dir.file("建筑项目划分模板.xmd"), "<ItemLayer Kind=\"64\"><LayerNode Code=\"01\"/></ItemLayer>");
    for (const std::wstring& path : {tessel::path::FromPosix(vemotest::FixturePath("example.xmd")),
                                     dir.hostFile("未知.xmd")}) {
        SCOPED_TRACE(tessel::text::ToUtf8(path));
        StreamPtr stream(BILLAPI_NewXmdxDataStream(0));
        // Data read before stay out of the next destination.
        ASSERT_TRUE(stream->OpenFile(dir.hostFile("建筑项目划分模板.xmd")));
        EXPECT_FALSE(stream->OpenFile(path));
        EXPECT_NE(stream->GetLastError().find(L"不是单个组件的模板文件"), std::wstring::npos);
        vemotest::ProjectPtr project = vemotest::NewProject();
        IItemLayerManager* layer = project->GetTableContainer()->GetItemLayer(kLayerBuilding);
        layer->InsertItem(0)->SetName(L"主要生产工程");
        EXPECT_FALSE(stream->ReadObject(layer));
        EXPECT_EQ(layer->GetItemCount(), 1);
    }
}

TEST(DataStream, CopiesAComponentBetweenProjects)
{
    vemotest::ProjectPtr source = vemotest::NewProject();
    vemotest::ProjectPtr target = vemotest::NewProject();
    source->GetTableContainer()->GetCostTable(0x400)->GetRootRecord()->InsertChild(0)->SetCode(L"YI");
    target->GetTableContainer()->GetCostTable(0x400)->GetRootRecord()->InsertChild(0)->SetCode(L"OLD");
    StreamPtr stream(BILLAPI_NewXmdxDataStream(1));
    ASSERT_TRUE(stream->AttachData(source->GetTableContainer()->GetCostTable(0x400)));
    ICostTable* destination = target->GetTableContainer()->GetCostTable(0x400);
    destination->Clear();
    ASSERT_TRUE(stream->ReadObject(destination));
    EXPECT_EQ(destination->GetRootRecord()->GetChildCount(), 1);
    EXPECT_EQ(destination->GetRootRecord()->GetChild(0)->GetCode(), L"YI");
    EXPECT_EQ(source->GetTableContainer()->GetCostTable(0x400)->GetRootRecord()->GetChild(0)->GetCode(), L"YI")
        << "the source keeps its data";

    // The data went into the destination: a stream is read once, again after new data.
    ICostTable* other = source->GetTableContainer()->GetCostTable(0x1);
    EXPECT_FALSE(stream->ReadObject(other));
    EXPECT_EQ(other->GetRootRecord()->GetChildCount(), 0);
    ASSERT_TRUE(stream->AttachData(destination));
    ASSERT_TRUE(stream->ReadObject(other));
    EXPECT_EQ(other->GetRootRecord()->GetChild(0)->GetCode(), L"YI");
}

TEST(DataStream, RefusesWhatItCannotDo)
{
    EXPECT_EQ(BILLAPI_NewXmdxDataStream(2), nullptr);
    StreamPtr stream(BILLAPI_NewXmdxDataStream(0));
    vemotest::ProjectPtr project = vemotest::NewProject();
    EXPECT_FALSE(stream->ReadObject(project->GetCommonPart())) << "no data yet";
    EXPECT_FALSE(stream->AttachData(nullptr));
    EXPECT_FALSE(stream->ReadObject(nullptr));
    EXPECT_FALSE(stream->OpenFile(L"\\no\\such\\file.xmd"));
    EXPECT_FALSE(stream->GetLastError().empty());
}

TEST(DataStream, DocumentReadersReadProjectDataFiles)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("t.xmd"), "<Root><A 代码=\"Q1\" 计算式=\"RGF\" CostRate=\"3\"/></Root>");
    KoCommonLib::CXmdxDocument document;
    ASSERT_NE(document.LoadFile(dir.hostFile("t.xmd")), 0);
    EXPECT_EQ(document.GetRoot().GetChildElementAt(0).GetAttribute(L"计算式"), L"RGF");
    EXPECT_EQ(document.LoadFile(dir.hostFile("none.xmd")), 0);
    EXPECT_TRUE(document.GetRoot().IsNull());

    KoCommonLib::CFileDataReadStream stream;
    ASSERT_TRUE(stream.Open(dir.hostFile("t.xmd")));
    KoCommonLib::CXmdxDocumentReader reader;
    ASSERT_TRUE(reader.Read(stream));
    EXPECT_EQ(reader.GetRoot().GetChildElementAt(0).GetAttribute(L"代码"), L"Q1");
    qxtest::WriteFile(dir.file("bad.xmd"), "<Root><A></Root>");
    ASSERT_TRUE(stream.Open(dir.hostFile("bad.xmd")));
    EXPECT_FALSE(reader.Read(stream));
    EXPECT_TRUE(reader.GetRoot().IsNull());
}

TEST(BillApi, CoefficientsAnalysisTypesAndFeeSets)
{
    vemotest::ProjectPtr project = vemotest::NewProject();
    EXPECT_TRUE(BILLAPI_SetResTcXs(65, project.get(), 1.08));
    EXPECT_EQ(vemotest::Info(project.get())->GetInfo(ProjectInfoEnumToText(65), L""), L"1.08");
    EXPECT_FALSE(BILLAPI_SetResTcXs(9999, project.get(), 1.0));
    EXPECT_FALSE(BILLAPI_SetResTcXs(65, nullptr, 1.0));

    EXPECT_EQ(BILLAPI_GetAnaysisItemType(true, kLayerDemolish), 8192);
    EXPECT_EQ(BILLAPI_GetAnaysisItemType(false, kLayerMeasureInstall), 2);
    EXPECT_EQ(BILLAPI_GetAnaysisItemType(false, 0x4000), 0);
    IReckonTableCollection* fees = project->GetFeeTableContainer()->GetFeeTables();
    EXPECT_EQ(fees->GetAnalysisTypeName(8192), L"拆除回收");
    EXPECT_EQ(fees->GetAnalysisTypeName(3), L"");

    // Applying a fee set replaces the fee tables; refreshing sums the rows.
    IFeeSet* set = project->GetFeeSetLibrary()->AddFeeSet(L"标准_费用表费用集合.xmdx");
    IReckonTable* table = set->GetTables()->AddTable();
    ICostTableRecord* parent = table->GetRootRecord()->InsertChild(0);
    parent->InsertChild(0)->SetAmount(1.004);
    parent->InsertChild(1)->SetAmount(2.0);
    fees->AddTable()->SetFeeType(L"旧");
    ASSERT_TRUE(project->GetFeeSetLibrary()->ApplyFeeSet(set));
    EXPECT_EQ(project->GetFeeSetLibrary()->GetCurrentFeeSetName(), L"标准_费用表费用集合.xmdx");
    ASSERT_EQ(fees->GetChildCount(), 1);
    fees->RefreshFeeTables(1, 1);
    auto* applied = dynamic_cast<IReckonTable*>(fees->GetChild(0));
    ASSERT_NE(applied, nullptr);
    EXPECT_DOUBLE_EQ(applied->GetRootRecord()->GetChild(0)->GetAmount(), 3.0);
    EXPECT_FALSE(project->GetFeeSetLibrary()->ApplyFeeSet(nullptr));
}

} // namespace
