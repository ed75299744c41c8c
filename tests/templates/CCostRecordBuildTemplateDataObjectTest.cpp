// Loading a cost table from its template and fitting its rows to the project.

#include "TemplateTestSupport.h"

#include "templates/CCostRecordBuildTemplateDataObject.h"
#include "vemo/model/Enums.h"

#include <gtest/gtest.h>

namespace {

using namespace templatetest;
using Answer = CRecordingTemplateConfigService::Answer;
using VemoProjectLib::ICostTableRecord;

// A distinct value for every settings key a condition reads.
tessel::share_ptr<rcp::wizard::DialogSettings> FullSettings()
{
    return NewSettings({
        {L"专业类型", L"线路"}, {L"新建工程阶段", L"招标控制价"}, {L"工程性质", L"新建"},
        {L"工程类别", L"架空输电线路工程"}, {L"地区类型", L"Ⅲ类地区"}, {L"电压等级", L"500kV"},
        {L"甲供材料是否计取税金", L"否"}, {L"甲供材料计入综合单价", L"是"}, {L"清单规范", L"2017版"},
        {L"组价方式", L"全费用综合单价"}, {L"本期台数", L"2"}, {L"本期单台容量", L"660MW"},
        {L"本期容量", L"1320MW"}, {L"计税方式", L"增值税—一般计税法"}, {L"配置选项", L"标准配置"},
        {L"报表类型", L"国网报表"}, {L"海拔高度", L"4000–4500m"}, {L"工程类型", L"招标控制价"}, {L"预算类型", L"施工图预算"},
        {L"工程改造性质", L"迁改"}, {L"插件名称", L"输变电工程"}, {L"冷却方式", L"空冷"},
    });
}

ConditionMap LineCostConditions()
{
    return {
        {L"专业类型", L"线路"}, {L"阶段类型", L"招标控制价"}, {L"工程性质", L"扩建"},
        {L"项目类型", L"架空输电线路工程"}, {L"地区类型", L"Ⅲ类地区"}, {L"电压等级", L"500kV"},
        {L"甲供材料是否计取税金", L"否"}, {L"甲供材料计入综合单价", L"是"}, {L"清单规范", L"2017版"},
        {L"组价方式", L"全费用综合单价"}, {L"计税方式", L"增值税—一般计税法"}, {L"配置选项", L"标准配置"},
        {L"报表类型", L"国网报表"}, {L"海拔高度", L"4000–4500m"}, {L"特殊地区", L"常规地区"}, {L"工程类型", L"招标控制价"},
        {L"工程改造性质", L"迁改"}, {L"插件名称", L"输变电工程"}, {L"乙供安装设备计取税金", L"是"},
        {L"记录类型", L"费用记录"}, {L"专业归属", L"建筑"}, {L"费用类型", L"措施建筑"},
    };
}

class CostRecordTest : public testing::Test {
protected:
    void SetUp() override
    {
        project = NewProject(L"招标控制价", L"线路");
        Info(project.get())->SetInfo(L"工程性质", L"扩建", L"");
        Info(project.get())->SetInfo(L"工程改造性质", L"检修工程", L"");
        service = std::make_shared<CRecordingTemplateConfigService>();
    }
    VemoProjectLib::ICostTable* Table(unsigned kind) { return project->GetTableContainer()->GetCostTable(kind); }
    bool Build(unsigned kind, const std::string& fixture, tessel::share_ptr<rcp::wizard::DialogSettings> settings,
               std::wstring& error)
    {
        CCostRecordBuildTemplateDataObject builder(project.get(), kind, service, std::move(settings));
        return builder.Build(Fixture(fixture), error);
    }
    ICostTableRecord* Row(unsigned kind, std::initializer_list<int> indexes)
    {
        ICostTableRecord* row = Table(kind)->GetRootRecord();
        for (int index : indexes)
            row = row ? row->GetChild(index) : nullptr;
        return row;
    }

    ProjectPtr project;
    std::shared_ptr<CRecordingTemplateConfigService> service;
};

TEST_F(CostRecordTest, LoadsTheTableAndAsksForEachRowBelowHeadingsDepthFirst)
{
    service->answers[L"CS01"] = Answer::Formula(L"RGF+JXF").Second(L"2.8").Third(L"1200");
    std::wstring error;
    ASSERT_TRUE(Build(VemoProjectLib::kCostMeasureBuilding, "措施建筑项目划分模板.xml", FullSettings(), error));
    EXPECT_EQ(error, L"");

    const std::vector<std::wstring> expected = {
        L"FindFormula CS01", L"FindSecondValue CS01", L"FindThirdValue CS01",
        L"FindFormula CS02", L"FindSecondValue CS02", L"FindThirdValue CS02",
        L"FindFormula CS03", L"FindSecondValue CS03", L"FindThirdValue CS03",
        L"FindFormula CS13", L"FindSecondValue CS13", L"FindThirdValue CS13",
    };
    EXPECT_EQ(service->Lookups(), expected) << "the type -1 heading CSZJ and the table itself are passed over";
    for (const auto& call : service->calls)
        EXPECT_EQ(call.reserved, L"");

    ICostTableRecord* heading = Row(VemoProjectLib::kCostMeasureBuilding, {0});
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->GetCode(), L"CSZJ");
    EXPECT_EQ(heading->GetFormula(), L"") << "a heading keeps its own texts";
    ICostTableRecord* safety = Row(VemoProjectLib::kCostMeasureBuilding, {0, 0});
    EXPECT_EQ(safety->GetFormula(), L"RGF+JXF");
    EXPECT_EQ(safety->GetSecondValue(), L"2.8");
    EXPECT_EQ(safety->GetThirdValue(), L"1200");
    ICostTableRecord* winter = Row(VemoProjectLib::kCostMeasureBuilding, {0, 1});
    EXPECT_EQ(winter->GetFormula(), L"ZJGCF") << "no match leaves the template's values";
    EXPECT_EQ(winter->GetSecondValue(), L"0.8");
}

TEST_F(CostRecordTest, AnEmptyFormulaWithASuffixBecomesTheRowNumberTimesTheSuffix)
{
    service->answers[L"CS03"] = Answer::Formula(L"", L"RGF");
    service->answers[L"CS13"] = Answer::Formula(L"");
    std::wstring error;
    ASSERT_TRUE(Build(VemoProjectLib::kCostMeasureBuilding, "措施建筑项目划分模板.xml", FullSettings(), error));
    EXPECT_EQ(Row(VemoProjectLib::kCostMeasureBuilding, {0, 2})->GetFormula(), L"2.5*RGF");
    EXPECT_EQ(Row(VemoProjectLib::kCostMeasureBuilding, {1})->GetFormula(), L"1*");
}

TEST_F(CostRecordTest, ConditionsOfALineAndAGenerationProject)
{
    std::wstring error;
    ASSERT_TRUE(Build(VemoProjectLib::kCostMeasureBuilding, "措施建筑项目划分模板.xml", FullSettings(), error));
    ASSERT_FALSE(service->calls.empty());
    EXPECT_EQ(service->calls.front().conditions, LineCostConditions());

    Info(project.get())->SetProfession(2);
    service->calls.clear();
    ASSERT_TRUE(Build(VemoProjectLib::kCostMeasureBuilding, "措施建筑项目划分模板.xml", FullSettings(), error));
    ConditionMap generation = LineCostConditions();
    generation.insert({{L"本期台数", L"2"}, {L"本期单台容量", L"660MW"}, {L"本期容量", L"1320MW"}});
    ASSERT_FALSE(service->calls.empty());
    EXPECT_EQ(service->calls.front().conditions, generation);

    // Empty capacity settings still put the three keys for 发电.
    auto sparse = NewSettings({{L"专业类型", L"发电"}});
    service->calls.clear();
    ASSERT_TRUE(Build(VemoProjectLib::kCostMeasureBuilding, "措施建筑项目划分模板.xml", sparse, error));
    ASSERT_FALSE(service->calls.empty());
    const ConditionMap& conditions = service->calls.front().conditions;
    for (const wchar_t* key : {L"本期台数", L"本期单台容量", L"本期容量"}) {
        ASSERT_EQ(conditions.count(key), 1u) << key;
        EXPECT_EQ(conditions.at(key), L"");
    }
}

TEST_F(CostRecordTest, OtherCostsTakeTheReformNatureFromTheProjectAndOthersTheNature)
{
    struct Row {
        unsigned kind;
        const char* fixture;
        const wchar_t* nature;
        const wchar_t* reform;
        const wchar_t* costType;
        const wchar_t* owner;
    };
    const Row rows[] = {
        {VemoProjectLib::kCostOther, "其他费用模板.xml", L"新建", L"检修工程", L"其他费用", L""},
        {VemoProjectLib::kCostFeeBuilding, "规费建筑费用模板.xml", L"扩建", L"迁改", L"规费建筑", L"建筑"},
        {VemoProjectLib::kCostMeasureBuilding, "措施建筑项目划分模板.xml", L"扩建", L"迁改", L"措施建筑", L"建筑"},
    };
    for (const Row& row : rows) {
        service->calls.clear();
        std::wstring error;
        ASSERT_TRUE(Build(row.kind, row.fixture, FullSettings(), error));
        ASSERT_FALSE(service->calls.empty()) << row.fixture;
        const ConditionMap& conditions = service->calls.front().conditions;
        EXPECT_EQ(conditions.at(L"工程性质"), row.nature) << row.fixture;
        EXPECT_EQ(conditions.at(L"工程改造性质"), row.reform) << row.fixture;
        EXPECT_EQ(conditions.at(L"费用类型"), row.costType) << row.fixture;
        EXPECT_EQ(conditions.at(L"专业归属"), row.owner) << row.fixture;
    }
}

TEST_F(CostRecordTest, ProjectTypeIsTheBudgetTypeUnderQuotaPricingOnly)
{
    for (const auto& [pricing, expected] : {std::pair{L"定额计价", L"施工图预算"}, std::pair{L"综合单价", L"招标控制价"}}) {
        Info(project.get())->SetInfo(L"组价方式", pricing, L"");
        service->calls.clear();
        std::wstring error;
        ASSERT_TRUE(Build(VemoProjectLib::kCostMeasureBuilding, "措施建筑项目划分模板.xml", FullSettings(), error));
        ASSERT_FALSE(service->calls.empty());
        EXPECT_EQ(service->calls.front().conditions.at(L"工程类型"), expected) << pricing;
    }
}

TEST_F(CostRecordTest, RowsAreMatchedAlsoWhenTheTemplateDoesNotOpen)
{
    ICostTableRecord* standard = Table(VemoProjectLib::kCostMeasureLine)->GetRootRecord()->InsertChild(0);
    standard->SetCode(L"CS01");
    standard->SetFormula(L"RGF");
    service->answers[L"CS01"] = Answer::Formula(L"RGF*1.05").Second(L"15");
    qxtest::LogCapture log;
    std::wstring error;
    ASSERT_TRUE(Build(VemoProjectLib::kCostMeasureLine, "损坏模板.xml", FullSettings(), error));
    EXPECT_EQ(error, L"");
    ASSERT_EQ(Table(VemoProjectLib::kCostMeasureLine)->GetRootRecord()->GetChildCount(), 1) << "not cleared";
    EXPECT_EQ(standard->GetFormula(), L"RGF*1.05");
    EXPECT_EQ(standard->GetSecondValue(), L"15");
    const std::vector<std::wstring> messages = LogMessages(log);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].find(Fixture("损坏模板.xml") + L"未读入："), 0u) << messages[0];
}

TEST_F(CostRecordTest, WithoutServiceOrSettingsTheTemplateRowsStayAsLoaded)
{
    std::wstring error;
    CCostRecordBuildTemplateDataObject noSettings(project.get(), VemoProjectLib::kCostFeeBuilding, service, nullptr);
    ASSERT_TRUE(noSettings.Build(Fixture("规费建筑费用模板.xml"), error));
    CCostRecordBuildTemplateDataObject noService(project.get(), VemoProjectLib::kCostFeeBuilding, nullptr,
                                                 FullSettings());
    ASSERT_TRUE(noService.Build(Fixture("规费建筑费用模板.xml"), error));
    EXPECT_TRUE(service->calls.empty());
    EXPECT_EQ(Row(VemoProjectLib::kCostFeeBuilding, {1})->GetSecondValue(), L"12");
}

TEST_F(CostRecordTest, AnExceptionFromTheServiceFailsTheBuildWithAReason)
{
    service->answers[L"GF1.4"] = Answer::Formula(L"RGF");
    service->answers[L"GF1.1"] = Answer::Formula(L"RGF*0.9");
    service->answers[L"GF1.4"].throws = true;
    std::wstring error;
    EXPECT_FALSE(Build(VemoProjectLib::kCostFeeBuilding, "规费建筑费用模板.xml", FullSettings(), error));
    EXPECT_NE(error.find(Fixture("规费建筑费用模板.xml")), std::wstring::npos) << error;
    EXPECT_NE(error.find(L"费率规则文件读取失败"), std::wstring::npos) << error;
    EXPECT_EQ(Row(VemoProjectLib::kCostFeeBuilding, {0, 0})->GetFormula(), L"RGF*0.9") << "rows matched before keep their values";
}

TEST_F(CostRecordTest, AMissingTemplateOrTableIsNothingToDo)
{
    std::wstring error;
    EXPECT_TRUE(Build(VemoProjectLib::kCostMeasureBuilding, "没有这个文件.xml", FullSettings(), error));
    EXPECT_TRUE(service->calls.empty()) << "a missing file is not matched";
    CCostRecordBuildTemplateDataObject noTable(project.get(), 0x800, service, FullSettings());
    EXPECT_TRUE(noTable.Build(Fixture("措施建筑项目划分模板.xml"), error));
    EXPECT_EQ(error, L"");
}

} // namespace
