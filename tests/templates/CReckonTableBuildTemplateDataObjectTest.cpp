// Loading the fee tables from their template and fitting each table's rows under its
// own profession and fee type.

#include "TemplateTestSupport.h"

#include "templates/CReckonTableBuildTemplateDataObject.h"

#include <gtest/gtest.h>

namespace {

using namespace templatetest;
using Answer = CRecordingTemplateConfigService::Answer;

tessel::share_ptr<rcp::wizard::DialogSettings> Settings()
{
    return NewSettings({
        {L"专业类型", L"变电"}, {L"新建工程阶段", L"投标报价"}, {L"工程性质", L"扩建"},
        {L"工程类别", L"变电站工程"}, {L"地区类型", L"Ⅰ类地区"}, {L"电压等级", L"220kV"},
        {L"甲供材料是否计取税金", L"是"}, {L"甲供材料计入综合单价", L"否"}, {L"清单规范", L"2014版"},
        {L"组价方式", L"综合单价"}, {L"本期台数", L"1"}, {L"计税方式", L"增值税—简易计税法"},
        {L"配置选项", L"典型配置"}, {L"报表类型", L"南网报表"}, {L"海拔高度", L"≤2000m"}, {L"工程类型", L"投标报价"},
        {L"预算类型", L"初设概算"}, {L"工程改造性质", L"改造"}, {L"插件名称", L"输变电工程"},
        {L"冷却方式", L"水冷"},
    });
}

class ReckonTest : public testing::Test {
protected:
    void SetUp() override
    {
        project = NewProject(L"投标报价", L"变电");
        Info(project.get())->SetInfo(L"计价方式", L"清单计价", L"");
        Info(project.get())->SetInfo(L"架线类型", L"张力架线", L"");
        Info(project.get())->SetInfo(L"工程创建模板", L"变电站工程模板", L"");
        service = std::make_shared<CRecordingTemplateConfigService>();
    }
    bool Build(const std::string& fixture, std::wstring& error)
    {
        CReckonTableBuildTemplateDataObject builder(project.get(), service, Settings());
        return builder.Build(Fixture(fixture), error);
    }
    VemoProjectLib::IReckonTableCollection* Tables() { return project->GetFeeTableContainer()->GetFeeTables(); }

    ProjectPtr project;
    std::shared_ptr<CRecordingTemplateConfigService> service;
};

TEST_F(ReckonTest, EachFeeTableIsMatchedUnderItsOwnProfessionAndFeeType)
{
    service->answers[L"JZ01"] = Answer::Formula(L"RGF+JXF").Second(L"28").Third(L"不应写入");
    service->answers[L"AZ02"] = Answer::Formula(L"", L"RGF").Second(L"22");
    std::wstring error;
    ASSERT_TRUE(Build("取费表模板.xml", error));
    EXPECT_EQ(error, L"");

    const std::vector<std::wstring> expected = {
        L"FindFormula JZ01", L"FindSecondValue JZ01", L"FindFormula JZ02", L"FindSecondValue JZ02",
        L"FindFormula AZ01", L"FindSecondValue AZ01", L"FindFormula AZ02", L"FindSecondValue AZ02",
    };
    EXPECT_EQ(service->Lookups(), expected) << "fee rows have no third value; headings are passed over";

    ConditionMap building = {
        {L"专业类型", L"变电"}, {L"阶段类型", L"投标报价"}, {L"工程性质", L"扩建"}, {L"项目类型", L"变电站工程"},
        {L"地区类型", L"Ⅰ类地区"}, {L"电压等级", L"220kV"}, {L"甲供材料是否计取税金", L"是"},
        {L"甲供材料计入综合单价", L"否"}, {L"清单规范", L"2014版"}, {L"组价方式", L"综合单价"},
        {L"计税方式", L"增值税—简易计税法"}, {L"配置选项", L"典型配置"}, {L"报表类型", L"南网报表"},
        {L"海拔高度", L"≤2000m"}, {L"特殊地区", L"常规地区"}, {L"工程类型", L"初设概算"}, {L"工程改造性质", L"改造"},
        {L"插件名称", L"输变电工程"}, {L"冷却方式", L"水冷"}, {L"计价方式", L"清单计价"},
        {L"架线类型", L"张力架线"}, {L"乙供安装设备计取税金", L"是"}, {L"记录类型", L"取费记录"},
        {L"创建模板", L"变电站工程模板"}, {L"专业归属", L"建筑"}, {L"取费类型", L"建筑工程"},
    };
    ConditionMap installation = building;
    installation[L"专业归属"] = L"安装";
    installation[L"取费类型"] = L"安装工程";
    ASSERT_EQ(service->calls.size(), 8u);
    EXPECT_EQ(service->calls[0].conditions, building);
    EXPECT_EQ(service->calls[4].conditions, installation);

    ASSERT_EQ(Tables()->GetChildCount(), 2);
    auto* first = dynamic_cast<VemoProjectLib::IReckonTable*>(Tables()->GetChild(0));
    auto* second = dynamic_cast<VemoProjectLib::IReckonTable*>(Tables()->GetChild(1));
    ASSERT_TRUE(first && second);
    VemoProjectLib::ICostTableRecord* management = first->GetRootRecord()->GetChild(0)->GetChild(0);
    EXPECT_EQ(management->GetFormula(), L"RGF+JXF");
    EXPECT_EQ(management->GetSecondValue(), L"28");
    EXPECT_EQ(management->GetThirdValue(), L"");
    EXPECT_EQ(second->GetRootRecord()->GetChild(1)->GetFormula(), L"0*RGF") << "the row number (unset: 0) times the suffix";
}

TEST_F(ReckonTest, ProjectTypeIsAlwaysTheBudgetType)
{
    for (const wchar_t* pricing : {L"定额计价", L"综合单价"}) {
        Info(project.get())->SetInfo(L"组价方式", pricing, L"");
        service->calls.clear();
        std::wstring error;
        ASSERT_TRUE(Build("取费表模板.xml", error));
        ASSERT_FALSE(service->calls.empty());
        EXPECT_EQ(service->calls.front().conditions.at(L"工程类型"), L"初设概算") << pricing;
        EXPECT_EQ(service->calls.front().conditions.count(L"本期台数"), 0u) << "not a 发电 project";
    }
}

TEST_F(ReckonTest, ChildrenThatAreNotFeeTablesOrRowsArePassedOverWithAReason)
{
    service->answers[L"XL01.1"] = Answer::Formula(L"RGF*0.3");
    qxtest::LogCapture log;
    std::wstring error;
    ASSERT_TRUE(Build("取费表模板_混入行.xml", error));
    const std::vector<std::wstring> expected = {
        L"FindFormula XL01", L"FindSecondValue XL01", L"FindFormula XL01.1", L"FindSecondValue XL01.1",
    };
    EXPECT_EQ(service->Lookups(), expected) << "the stray Row is no fee table, the Resources child no row";
    ASSERT_EQ(service->calls.size(), 4u);
    EXPECT_EQ(service->calls[0].conditions.at(L"专业归属"), L"线路");
    EXPECT_EQ(service->calls[0].conditions.at(L"取费类型"), L"线路工程");
    const std::vector<std::wstring> messages = LogMessages(log);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], L"取费表中第1项（Row）不是取费表，未匹配");
}

TEST_F(ReckonTest, AnUnreadableTemplateKeepsTheFeeTablesAndStillMatchesThem)
{
    VemoProjectLib::IReckonTable* standard = Tables()->AddTable();
    standard->SetProfessionNumber(3);
    standard->SetFeeType(L"线路工程");
    standard->GetRootRecord()->InsertChild(0)->SetCode(L"XL01");
    for (const char* fixture : {"损坏模板.xml"}) {
        service->calls.clear();
        std::wstring error;
        ASSERT_TRUE(Build(fixture, error)) << fixture;
        EXPECT_EQ(Tables()->GetChildCount(), 1) << fixture;
        EXPECT_EQ(service->Lookups(), (std::vector<std::wstring>{L"FindFormula XL01", L"FindSecondValue XL01"}));
    }
}

} // namespace
