// Children asked for by index (a layer's nodes, a list's reports) are walked on from the
// last one found: the answers stay right whatever changes between two questions.

#include "VemoTestUtil.h"

#include "vemo/model/Enums.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VemoProjectLib;

namespace {

std::vector<std::wstring> Names(IFreeReportList* reports)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < reports->GetCount(); ++i)
        names.push_back(reports->GetAt(i)->GetName());
    return names;
}

TEST(ChildWalk, AnswersStayRightWhileTheListChanges)
{
    vemotest::ProjectPtr project = vemotest::NewProject();
    IFreeReportList* reports = project->GetFreeReports();
    for (const wchar_t* name : {L"a", L"b", L"c", L"d"})
        reports->Add(name, 2);
    // Appending to another node leaves these answers as they were.
    project->GetDataEntries()->Add(L"x");
    EXPECT_EQ(Names(reports), (std::vector<std::wstring>{L"a", L"b", L"c", L"d"}));
    EXPECT_EQ(reports->GetAt(2)->GetName(), L"c");
    EXPECT_TRUE(reports->RemoveAt(0));
    EXPECT_EQ(reports->GetAt(2)->GetName(), L"d");
    EXPECT_EQ(reports->GetAt(0)->GetName(), L"b");
    reports->Add(L"e", 1);
    EXPECT_EQ(reports->GetAt(3)->GetName(), L"e");
    EXPECT_EQ(reports->GetAt(4), nullptr);
    EXPECT_EQ(reports->GetAt(-1), nullptr);

    IItemLayerManager* layer = project->GetTableContainer()->GetItemLayer(kLayerInstall);
    for (int i = 0; i < 3; ++i)
        layer->InsertItem(i)->SetCode(std::to_wstring(i));
    EXPECT_EQ(layer->GetItem(1)->GetCode(), L"1");
    layer->InsertItem(0)->SetCode(L"new");
    EXPECT_EQ(layer->GetItem(2)->GetCode(), L"1");
    EXPECT_EQ(layer->GetItem(0)->GetCode(), L"new");
    // Asking for a node of another layer, then back, starts from the right place.
    IItemLayerManager* other = project->GetTableContainer()->GetItemLayer(kLayerBuilding);
    other->InsertItem(0)->SetCode(L"other");
    EXPECT_EQ(other->GetItem(0)->GetCode(), L"other");
    EXPECT_EQ(layer->GetItem(3)->GetCode(), L"2");
}

// Counts are remembered too, for loops that ask at every step: appending, inserting and
// removing, on this node or another, and asking for another kind of child, each give
// the count as it now is.
TEST(ChildWalk, CountsStayRightWhileTheChildrenChange)
{
    vemotest::ProjectPtr project = vemotest::NewProject();
    IItemLayerManager* layer = project->GetTableContainer()->GetItemLayer(kLayerInstall);
    IItemLayerNode* node = layer->InsertItem(0);
    IItemLayerNode* other = layer->InsertItem(1);
    int items = 0;
    for (int i = 0; i < 3; ++i, ++items) {
        EXPECT_EQ(node->GetBillItemCount(), items);
        node->InsertBillItem(items); // appended: the structure's epoch stays
    }
    EXPECT_EQ(node->GetBillItemCount(), 3);
    EXPECT_EQ(node->GetSubNodeCount(), 0);
    node->InsertSubNode(0);
    EXPECT_EQ(node->GetSubNodeCount(), 1);
    EXPECT_EQ(node->GetBillItemCount(), 3);
    EXPECT_EQ(other->GetBillItemCount(), 0);
    other->InsertBillItem(0);
    EXPECT_EQ(other->GetBillItemCount(), 1);
    node->InsertBillItem(0);
    EXPECT_EQ(node->GetBillItemCount(), 4);
    EXPECT_EQ(layer->GetItemCount(), 2);
    EXPECT_TRUE(layer->RemoveItem(1));
    EXPECT_EQ(layer->GetItemCount(), 1);
    layer->InsertItem(1);
    EXPECT_EQ(layer->GetItemCount(), 2);
    // A node at the address of one that went starts from nothing.
    EXPECT_TRUE(layer->RemoveItem(0));
    IItemLayerNode* fresh = layer->InsertItem(0);
    EXPECT_EQ(fresh->GetBillItemCount(), 0);
}

TEST(ChildWalk, AProjectOpenedAgainIsWalkedAfresh)
{
    qxtest::TempDir dir;
    for (const char* names : {"ab", "xyz"}) {
        std::string text = "<BillProject><FreeReports>";
        for (const char* c = names; *c; ++c) {
            text += "<Report Name=\"";
            text += *c;
            text += "\"/>";
        }
        qxtest::WriteFile(dir.file("p.xmd"), text + "</FreeReports></BillProject>");
        vemotest::ProjectPtr project = vemotest::NewProject();
        ASSERT_TRUE(project->LoadProject(dir.hostFile("p.xmd"), L"", 0));
        std::wstring seen;
        for (int i = 0; i < project->GetFreeReports()->GetCount(); ++i)
            seen += project->GetFreeReports()->GetAt(i)->GetName();
        EXPECT_EQ(seen, std::wstring(names, names + std::char_traits<char>::length(names)));
    }
}

} // namespace
