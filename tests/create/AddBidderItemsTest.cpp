// The bidder's own entry at the end of the layers and cost tables of a bid quotation.

#include "CreateStepsTestSupport.h"

#include "create/AddBidderItems.h"

#include <gtest/gtest.h>

namespace {

using namespace createtest;
using namespace VemoProjectLib;

// Every layer and table the step knows, except the cost table of kind 64 (费用建筑); the
// 措施二建筑 layer (4096) has two items with their own coefficients, 措施二安装 (32768)
// is empty.
std::string Document(const std::string& edition)
{
    return "<CommonPart><ProjectInfo><Item Key=\"工程类型\" Value=\"投标报价\"/>"
           "<Item Key=\"清单规范\" Value=\"" + edition + "\"/></ProjectInfo></CommonPart>"
           "<Tables>"
           "<ItemLayer Kind=\"4096\" Name=\"措施二建筑\">"
           "<LayerNode Code=\"01\" Serial=\"一\" Name=\"施工降水\" F2=\"1.1\" F3=\"1.2\" F4=\"1.3\" F5=\"7\"/>"
           "<LayerNode Code=\"02\" Serial=\"二\" Name=\"临时道路\" F2=\"2.1\" F3=\"2.2\" F4=\"2.3\"/>"
           "</ItemLayer>"
           "<ItemLayer Kind=\"32768\" Name=\"措施二安装\"/>"
           "<ItemLayer Kind=\"128\" Name=\"措施二线路\"><LayerNode Code=\"01\" Name=\"跨越架\"/></ItemLayer>"
           "<ItemLayer Kind=\"32\" Name=\"措施二拆除\"/>"
           "<ItemLayer Kind=\"64\" Name=\"建筑\"><LayerNode Code=\"01\" Name=\"主控通信楼\"/></ItemLayer>"
           "<CostTable Kind=\"1\" Name=\"措施建筑\"><Row Code=\"CS01\" Serial=\"一\" Name=\"安全文明施工费\"/></CostTable>"
           "<CostTable Kind=\"2\" Name=\"措施安装\"/>"
           "<CostTable Kind=\"4\" Name=\"措施线路\"/>"
           "<CostTable Kind=\"8\" Name=\"措施拆除\"/>"
           "<CostTable Kind=\"16\" Name=\"其他项目招标\"/>"
           "<CostTable Kind=\"32\" Name=\"其他项目投标\"/>"
           "<CostTable Kind=\"128\" Name=\"费用安装\"/>"
           "<CostTable Kind=\"256\" Name=\"费用线路\"/>"
           "<CostTable Kind=\"512\" Name=\"费用拆除\"/>"
           "</Tables>";
}

void ExpectBidderRow(ICostTableRecord* row)
{
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetSerialNumber(), L"二");
    EXPECT_EQ(row->GetName(), L"投标人增列项目");
    EXPECT_EQ(row->GetValue(), L"100");
    EXPECT_EQ(row->GetFlag(), 1);
    EXPECT_EQ(row->GetCode(), L"ZLXM");
}

ICostTableRecord* LastRow(IBillProject* project, unsigned kind)
{
    ICostTableRecord* root = project->GetTableContainer()->GetCostTable(kind)->GetRootRecord();
    return root->GetChildCount() == 0 ? nullptr : root->GetChild(root->GetChildCount() - 1);
}

IItemLayerNode* LastItem(IItemLayerManager* layer)
{
    return layer->GetItemCount() == 0 ? nullptr : layer->GetItem(layer->GetItemCount() - 1);
}

TEST(AddBidderItems, EveryListedLayerAndTableGetsTheEntryAtItsEnd)
{
    CProjectFixture fixture(Document("2014版"));
    ASSERT_TRUE(fixture.loaded);
    IBillProject* project = fixture.project.get();
    AddBidderItems(project);

    ITableContainer* tables = project->GetTableContainer();
    for (unsigned kind : {4096u, 32768u, 128u, 32u}) {
        SCOPED_TRACE(kind);
        IItemLayerNode* item = LastItem(tables->GetItemLayer(kind));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetSerialNumber(), L"二");
        EXPECT_EQ(item->GetName(), L"投标人增列项目");
        EXPECT_EQ(item->GetValue(), 100.0);
        EXPECT_EQ(item->GetFlag(), 1);
        EXPECT_EQ(item->GetCode(), L"ZLXM");
    }
    EXPECT_EQ(tables->GetItemLayer(4096)->GetItemCount(), 3);
    EXPECT_EQ(tables->GetItemLayer(64)->GetItemCount(), 1) << "the 建筑 layer is not one of them";

    for (unsigned kind : {1u, 2u, 4u, 8u, 16u}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(tables->GetCostTable(kind)->GetRootRecord()->GetChildCount(), kind == 1 ? 2 : 1);
        ExpectBidderRow(LastRow(project, kind));
    }
    // Statutory fees are not competitive: no bidder row.
    for (unsigned kind : {128u, 256u, 512u})
        EXPECT_EQ(LastRow(project, kind), nullptr) << kind;
    EXPECT_EQ(LastRow(project, 32), nullptr) << "the bid's other-items table is not one of them";
    EXPECT_EQ(tables->GetCostTable(64), nullptr) << "a missing table is skipped, not created";
    EXPECT_EQ(LastRow(project, 1)->GetParent(), tables->GetCostTable(1)->GetRootRecord());
}

TEST(AddBidderItems, TheTenderOtherItemsRowOnlyForAKnownEdition)
{
    const struct {
        const char* edition;
        bool row;
    } cases[] = {{"2014版", true}, {"2017版", true}, {"2013版", false}, {"", false}, {"2014", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edition);
        CProjectFixture fixture(Document(c.edition));
        ASSERT_TRUE(fixture.loaded);
        AddBidderItems(fixture.project.get());
        EXPECT_EQ(LastRow(fixture.project.get(), 16) != nullptr, c.row);
        ExpectBidderRow(LastRow(fixture.project.get(), 8));
    }
}

TEST(AddBidderItems, TheLayerEntryTakesTheFirstItemsCoefficients)
{
    CProjectFixture fixture(Document("2014版"));
    ASSERT_TRUE(fixture.loaded);
    IItemLayerManager* layer = fixture.project->GetTableContainer()->GetItemLayer(4096);
    ASSERT_TRUE(AddBidderLayerItem(fixture.project.get(), 4096));
    IItemLayerNode* item = LastItem(layer);
    EXPECT_EQ(item->GetNumField(2), 1.1);
    EXPECT_EQ(item->GetNumField(3), 1.2);
    EXPECT_EQ(item->GetNumField(4), 1.3);
    EXPECT_EQ(item->GetNumField(5), 1.0) << "only fields 2 to 4 are copied";
    EXPECT_EQ(item->GetNumField(1), 0.0);
}

TEST(AddBidderItems, AnEmptyLayerKeepsTheNewItemsOwnFields)
{
    CProjectFixture fixture(Document("2014版"));
    ASSERT_TRUE(fixture.loaded);
    IItemLayerManager* layer = fixture.project->GetTableContainer()->GetItemLayer(32768);
    ASSERT_EQ(layer->GetItemCount(), 0);
    ASSERT_TRUE(AddBidderLayerItem(fixture.project.get(), 32768));
    ASSERT_EQ(layer->GetItemCount(), 1);
    for (int field : {2, 3, 4})
        EXPECT_EQ(layer->GetItem(0)->GetNumField(field), 1.0) << field;
}

TEST(AddBidderItems, AMissingLayerOrTableAnswersFalseAndChangesNothing)
{
    CProjectFixture fixture(Document("2014版"));
    ASSERT_TRUE(fixture.loaded);
    ITableContainer* tables = fixture.project->GetTableContainer();
    EXPECT_FALSE(AddBidderLayerItem(fixture.project.get(), 0x100));
    EXPECT_FALSE(AddBidderCostRow(fixture.project.get(), 64));
    EXPECT_EQ(tables->GetItemLayer(0x100), nullptr);
    EXPECT_EQ(tables->GetCostTable(64), nullptr);
    EXPECT_FALSE(AddBidderLayerItem(nullptr, 4096));
    EXPECT_FALSE(AddBidderCostRow(nullptr, 1));
    AddBidderItems(nullptr);
}

TEST(AddBidderItems, ANewProjectGetsEveryEntryAndSavesThem)
{
    qxtest::TempDir dir;
    const std::wstring path = dir.hostFile("bid.xmd");
    {
        ProjectPtr project(BILLAPI_NewBillProject());
        Info(project.get())->SetInfo(L"清单规范", L"2017版", L"");
        AddBidderItems(project.get());
        ASSERT_TRUE(project->SaveAs(path)) << project->GetLastError();
    }
    ProjectPtr reread(BILLAPI_NewBillProject());
    ASSERT_TRUE(reread->LoadProject(path, L"", 0)) << reread->GetLastError();
    for (unsigned kind : {1u, 2u, 4u, 8u, 16u})
        ExpectBidderRow(LastRow(reread.get(), kind));
    for (unsigned kind : {64u, 128u, 256u, 512u})
        EXPECT_EQ(LastRow(reread.get(), kind), nullptr) << kind;
    for (unsigned kind : {4096u, 32768u, 128u, 32u})
        EXPECT_EQ(LastItem(reread->GetTableContainer()->GetItemLayer(kind))->GetCode(), L"ZLXM") << kind;
}

} // namespace
