// The coefficient and line feature steps against the host's real template
// configuration and statistics manager services, on an opened project saved and read
// back: what a created project carries.

#include "CreateStepsTestSupport.h"

#include "create/ApplyLineFeatures.h"
#include "create/UpdateCoefficients.h"
#include "corvid/HostPaths.h"
#include "qxservices/StatManagerService.h"
#include "qxservices/TemplateConfigService.h"
#include "tessel/Xml.h"
#include "vemo/model/Enums.h"

#include <gtest/gtest.h>

namespace {

using namespace createtest;
using namespace VemoProjectLib;
using tessel::access::CXmlDocument;
using tessel::access::CXmlElement;

const char HostFeatureFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<线路特征设置>"
    "<Item 电压等级=\"\" 名称=\"导线型号\" 类别=\"架线\" 类型=\"1\" 值=\"0\" 工程序号=\"0\" 启用=\"1\" 顺序=\"1\"/>"
    "<Item 电压等级=\"\" 名称=\"地形比例\" 类别=\"地形\" 单位=\"%\" 类型=\"2\" 值=\"35\" 工程序号=\"0\" 启用=\"1\" 顺序=\"2\"/>"
    "</线路特征设置>";
const char HostLibraryFile[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<组件库 名称=\"架空线路清单组件\"><组件 名称=\"铁塔组立\"/><组件 名称=\"导线架设\"/></组件库>";
// First rate file: labour and material by voltage, the generation layer by row name.
const char FirstRates[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<费率>"
    "<Group Code=\"人工调差系数\"><Rule Condition=\"\" Value=\"1.00\"/>"
    "<Rule Condition=\"电压等级=220kV|500kV\" Value=\"1.0523\"/></Group>"
    "<Group Code=\"建筑人工调差系数\"><Rule Condition=\"专业类型=变电\" Value=\"1.031\"/></Group>"
    "<Group Code=\"材料调差系数\"><Rule Condition=\"地区类型=Ⅱ类地区\" Value=\"0.987\"/></Group>"
    "<Group Code=\"机组容量调整系数\"><Rule Condition=\"项目名称=锅炉本体;本期单台容量=600\" Value=\"1.08\"/></Group>"
    "</费率>";
const char SecondRates[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<价差>"
                           "<Group Code=\"机械价差系数\"><Rule Condition=\"阶段类型=招标控制价\" Value=\"1.12\"/></Group>"
                           "</价差>";

// An installation with the two rate files, the feature settings and a component
// library; the host's installation points at it for the test, and the module runs in a
// host with the real services.
class HostServicesTest : public testing::Test {
protected:
    void SetUp() override
    {
        qxtest::WriteFile(home.file("Template/工程方案模板/费率配置/调整系数2018.xmd"), FirstRates);
        qxtest::WriteFile(home.file("Template/工程方案模板/费率配置/价差系数2018.xmd"), SecondRates);
        qxtest::WriteFile(home.file("Template/工程辅助文件/线路特征设置.xml"), HostFeatureFile);
        qxtest::WriteFile(home.file("Template/组件库/架空线路组件库.xml"), HostLibraryFile);
        corvid::HostPaths::Configure(home.path(), std::string());
        qxservices::CTemplateConfigService::Options options;
        options.home = [] { return corvid::HostPaths::Home(); };
        host = std::make_unique<CModuleHost>(CModuleHost::Services{
            {L"QD_配置模板服务", std::make_shared<qxservices::CTemplateConfigService>(options)},
            {L"service_statmanagerservice", std::make_shared<qxservices::StatManagerService>()},
        });
    }
    void TearDown() override
    {
        host.reset();
        corvid::HostPaths::Configure(qxtest::SourceDir() + "/product", std::string());
    }

    // A new project with those information values, saved and so open under its key.
    ProjectPtr OpenProject(const std::vector<std::pair<std::wstring, std::wstring>>& info)
    {
        ProjectPtr project(BILLAPI_NewBillProject());
        for (const auto& [key, value] : info)
            Info(project.get())->SetInfo(key, value, L"");
        EXPECT_TRUE(project->SaveAs(work.hostFile("new.xmd"))) << project->GetLastError();
        return project;
    }
    ProjectPtr Reread()
    {
        ProjectPtr project(BILLAPI_NewBillProject());
        EXPECT_TRUE(project->LoadProject(work.hostFile("new.xmd"), L"", 0)) << project->GetLastError();
        return project;
    }

    qxtest::TempDir home;
    qxtest::TempDir work;
    std::unique_ptr<CModuleHost> host;
};

TEST_F(HostServicesTest, ASubstationGetsTheRateRulesCoefficientsInItsFile)
{
    ProjectPtr project = OpenProject({{L"项目类型", L"变电站工程"}, {L"专业类型", L"变电"},
                                      {ProjectInfoEnumToText(160), L"调整系数2018"},
                                      {ProjectInfoEnumToText(172), L"价差系数2018"}});
    Info(project.get())->SetInfo(ProjectInfoEnumToText(30), L"1.2", L"调差系数");
    auto settings = templatetest::NewSettings({{L"专业类型", L"变电"}, {L"电压等级", L"220kV"},
                                               {L"地区类型", L"Ⅱ类地区"}, {L"新建工程阶段", L"招标控制价"}});
    Bill_Rcp::Service_Rcp::ConditionMap conditions;
    UpdateCoefficients(project.get(), conditions, *settings);
    ASSERT_TRUE(project->SaveAs(L""));
    project.reset();

    ProjectPtr reread = Reread();
    const struct {
        int code;
        const wchar_t* stored;
    } expected[] = {{65, L"1.0523"}, {63, L"1.031"}, {29, L"0.987"}, {30, L"1.2"}, {136, L"1.12"}, {67, L"<none>"}};
    for (const auto& e : expected)
        EXPECT_EQ(Info(reread.get())->GetInfo(ProjectInfoEnumToText(e.code), L"<none>"), e.stored) << e.code;
}

TEST_F(HostServicesTest, AGenerationLayerNodeGetsItsUnitCapacityCoefficient)
{
    ProjectPtr project = OpenProject({{L"项目类型", L"火力发电工程"}, {L"专业类型", L"发电"},
                                      {ProjectInfoEnumToText(160), L"调整系数2018"}});
    IItemLayerManager* layer = project->GetTableContainer()->GetItemLayer(0x100);
    IItemLayerNode* boiler = layer->InsertItem(0)->InsertSubNode(0)->InsertSubNode(0);
    boiler->SetName(L"锅炉本体");
    boiler->InsertSubNode(0)->SetName(L"钢结构");
    auto settings = templatetest::NewSettings({{L"专业类型", L"发电"}, {L"本期容量", L"600"}});
    Bill_Rcp::Service_Rcp::ConditionMap conditions;
    UpdateCoefficients(project.get(), conditions, *settings);
    ASSERT_TRUE(project->SaveAs(L""));
    project.reset();

    ProjectPtr reread = Reread();
    IItemLayerNode* node = reread->GetTableContainer()->GetItemLayer(0x100)->GetItem(0)->GetSubNode(0)->GetSubNode(0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetNumField(3), 1.08);
    EXPECT_EQ(node->GetSubNode(0)->GetNumField(4), 1.08);
}

TEST_F(HostServicesTest, ALineProjectCarriesItsStampedFeaturesAndItsComponentLibrary)
{
    ProjectPtr project = OpenProject({{L"项目类型", L"架空输电线路工程"}, {L"专业类型", L"线路"},
                                      {L"电压等级", L"±800kV"}, {L"线路清单组件库", L"架空线路组件库.xml"}});
    const int number = project->GetProjectNumber();
    ApplyLineFeatures(project.get());
    ASSERT_TRUE(project->SaveAs(L""));
    project.reset();

    ProjectPtr reread = Reread();
    CXmlDocument features;
    CXmlElement featureRoot = features.CreateRoot(L"Entry");
    IDataEntry* entry = reread->GetDataEntries()->Find(qxservices::kLineFeaturesEntry);
    ASSERT_NE(entry, nullptr);
    entry->WriteToElement(featureRoot);
    const std::vector<CXmlElement> items = featureRoot.GetChildElements(L"Item");
    ASSERT_EQ(items.size(), 2u);
    for (const CXmlElement& item : items) {
        EXPECT_EQ(item.GetAttribute(L"电压等级"), L"±800kV");
        EXPECT_EQ(item.GetAttribute(L"工程序号"), std::to_wstring(number));
    }
    EXPECT_EQ(items[1].GetAttribute(L"值"), L"35");
    EXPECT_EQ(items[1].GetAttribute(L"单位"), L"%");

    CXmlDocument library;
    CXmlElement libraryRoot = library.CreateRoot(L"Entry");
    entry = reread->GetDataEntries()->Find(qxservices::kComponentLibraryEntry);
    ASSERT_NE(entry, nullptr);
    entry->WriteToElement(libraryRoot);
    const CXmlElement content = libraryRoot.GetChildElementAt(0);
    EXPECT_EQ(content.GetAttribute(L"名称"), L"架空线路清单组件");
    ASSERT_EQ(content.GetChildElementCount(), 2u);
    EXPECT_EQ(content.GetChildElementAt(1).GetAttribute(L"名称"), L"导线架设");
}

} // namespace
