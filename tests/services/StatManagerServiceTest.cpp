#include "qxservices/StatManagerService.h"

#include "ServiceTestUtil.h"

#include "tessel/Xml.h"

#include <gtest/gtest.h>

namespace {

using tessel::access::CXmlDocument;
using tessel::access::CXmlElement;

const char* const kFeatures =
    "<线路特征设置>"
    "<Item 名称='导线型号' 类别='架线' 单位='' 备注='' 类型='1' 值='0' 启用='1' 顺序='1' 自定义='0'/>"
    "<Item 名称='地形比例' 类别='地形' 单位='%' 类型='2' 值='35.5' 启用='1' 顺序='2'/>"
    "<Other/>"
    "</线路特征设置>";

// What ApplyLineFeatures of a creation does, then a save and a reopen.
TEST(StatManager, FeaturesAndLibraryLiveInTheProjectThroughSaveAndReopen)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("features.xml"), kFeatures);
    qxtest::WriteFile(dir.file("lib.xml"), "<组件库 版本='2'><组件 名称='直线塔'/><组件 名称='耐张塔'/></组件库>");
    const std::wstring path = dir.hostFile("line.xmd");
    qxservices::StatManagerService service;
    {
        servicetest::ProjectPtr project = servicetest::NewProject();
        ASSERT_TRUE(project->SaveAs(path));
        const std::wstring key = project->GetProjectKey();

        ILineFeatureSet* set = service.GetLineFeatures(key);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(service.GetLineFeatures(key), set);
        EXPECT_EQ(set->GetCount(), 0);
        CXmlDocument file;
        ASSERT_TRUE(file.LoadFile(dir.hostFile("features.xml")));
        ASSERT_TRUE(set->LoadFromElement(file.GetElementRoot()));
        ASSERT_EQ(set->GetCount(), 2);
        EXPECT_EQ(set->GetAt(2), nullptr);
        for (int i = 0; i < set->GetCount(); ++i) {
            LineFeatureRecord record;
            set->GetAt(i)->ReadRecord(record);
            record.voltage = L"220kV";
            record.projectNumber = project->GetProjectNumber();
            set->GetAt(i)->WriteRecord(record);
        }

        IStatDataStream* stream = service.NewDataStream();
        EXPECT_FALSE(stream->Open(L"", 0));
        ASSERT_TRUE(stream->Open(dir.hostFile("lib.xml"), 0));
        CXmlDocument scratch;
        CXmlElement element = scratch.CreateRoot(L"Library");
        stream->SaveDocumentTo(element);
        stream->Destroy();
        ASSERT_TRUE(service.GetComponentLibrary(key)->LoadFromElement(element));
        ASSERT_TRUE(project->Save());
    }

    servicetest::ProjectPtr reopened = servicetest::OpenProject(path);
    ILineFeatureSet* set = service.GetLineFeatures(reopened->GetProjectKey());
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetCount(), 2);
    LineFeatureRecord second;
    set->GetAt(1)->ReadRecord(second);
    EXPECT_EQ(second.name, L"地形比例");
    EXPECT_EQ(second.category, L"地形");
    EXPECT_EQ(second.unit, L"%");
    EXPECT_EQ(second.voltage, L"220kV");
    EXPECT_EQ(second.kind, 2);
    EXPECT_DOUBLE_EQ(second.value, 35.5);
    EXPECT_EQ(second.enabled, 1);
    EXPECT_EQ(second.order, 2);
    EXPECT_NE(second.projectNumber, 0);

    VemoProjectLib::IDataEntry* library = reopened->GetDataEntries()->Find(qxservices::kComponentLibraryEntry);
    ASSERT_NE(library, nullptr);
    CXmlDocument content;
    CXmlElement root = content.CreateRoot(L"Entry");
    library->WriteToElement(root);
    const CXmlElement copy = root.GetChildElement(L"Library");
    EXPECT_EQ(copy.GetAttribute(L"版本"), L"2");
    ASSERT_EQ(copy.GetChildElementCount(), 2u);
    EXPECT_EQ(copy.GetChildElementAt(1).GetAttribute(L"名称"), L"耐张塔");
}

TEST(StatManager, AnInvalidFeatureFileChangesNothingAndAClosedProjectIsUnknown)
{
    qxtest::TempDir dir;
    qxservices::StatManagerService service;
    servicetest::ProjectPtr project = servicetest::NewProject();
    EXPECT_EQ(service.GetLineFeatures(project->GetProjectKey()), nullptr);
    ASSERT_TRUE(project->SaveAs(dir.hostFile("a.xmd")));
    ILineFeatureSet* set = service.GetLineFeatures(project->GetProjectKey());
    ASSERT_NE(set, nullptr);

    CXmlDocument good;
    ASSERT_TRUE(good.LoadString(std::wstring(L"<F><Item 名称='a' 值='1'/></F>")));
    ASSERT_TRUE(set->LoadFromElement(good.GetElementRoot()));
    CXmlDocument bad;
    ASSERT_TRUE(bad.LoadString(L"<F><Item 名称='b' 值='x'/><Item 名称='c'/></F>"));
    EXPECT_FALSE(set->LoadFromElement(bad.GetElementRoot()));
    EXPECT_FALSE(set->LoadFromElement(CXmlElement()));
    EXPECT_EQ(set->GetCount(), 1);

    project->Close();
    EXPECT_EQ(service.GetLineFeatures(project->GetProjectKey()), nullptr);
    EXPECT_EQ(service.GetComponentLibrary(project->GetProjectKey()), nullptr);
}

} // namespace
