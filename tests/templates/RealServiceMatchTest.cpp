// The builders against the host's own template configuration service and the rule
// files of tests/services/data: the condition keys the builders put are the keys the
// rule files are written with.

#include "TemplateTestSupport.h"

#include "templates/CCostRecordBuildTemplateDataObject.h"
#include "vemo/model/Enums.h"

#include "qxservices/TemplateConfigService.h"
#include "tessel/Utf8.h"

#include <gtest/gtest.h>

namespace {

using namespace templatetest;

struct Expected {
    const wchar_t* voltage;
    const wchar_t* region;
    const wchar_t* safetyRate;   // CS01 安全文明施工费
    const wchar_t* seasonalRate; // CS02 冬雨季施工增加费
};

TEST(RealServiceMatch, MeasureRowsGetTheRatesOfTheProjectsVoltageAndRegion)
{
    const Expected cases[] = {
        {L"220kV", L"Ⅱ类地区", L"2.60", L"1.20"},
        {L"110kV", L"Ⅰ类地区", L"2.80", L"0.80"},
        {L"750kV", L"Ⅲ类地区", L"2.50", L"1.80"}, // no band of its own: the rule for every voltage
    };
    for (const Expected& c : cases) {
        SCOPED_TRACE(testing::Message() << tessel::text::ToUtf8(c.voltage) << " " << tessel::text::ToUtf8(c.region));
        qxservices::CTemplateConfigService::Options options;
        options.home = [] { return qxtest::SourceDir() + "/tests/services/data/home"; };
        auto service = std::make_shared<qxservices::CTemplateConfigService>(std::move(options));
        CModuleHost host(service);
        ProjectPtr project = NewProject(L"招标控制价", L"变电");
        auto settings = NewSettings({{L"插件名称", L"变电"}, {L"专业类型", L"变电"}, {L"新建工程阶段", L"招标控制价"},
                                     {L"电压等级", c.voltage}, {L"地区类型", c.region}, {L"计税方式", L"增值税"}});
        CCostRecordBuildTemplateDataObject builder(project.get(), VemoProjectLib::kCostMeasureBuilding, service, settings);
        std::wstring error;
        ASSERT_TRUE(builder.Build(Fixture("措施建筑项目划分模板.xml"), error)) << tessel::text::ToUtf8(error);

        VemoProjectLib::ICostTableRecord* heading =
            project->GetTableContainer()->GetCostTable(VemoProjectLib::kCostMeasureBuilding)->GetRootRecord()->GetChild(0);
        ASSERT_NE(heading, nullptr);
        VemoProjectLib::ICostTableRecord* safety = heading->GetChild(0);
        VemoProjectLib::ICostTableRecord* seasonal = heading->GetChild(1);
        ASSERT_TRUE(safety && seasonal);
        EXPECT_EQ(safety->GetCode(), L"CS01");
        EXPECT_EQ(safety->GetFormula(), L"ZJGCF");
        EXPECT_EQ(safety->GetSecondValue(), c.safetyRate);
        EXPECT_EQ(safety->GetThirdValue(), L"不可竞争");
        EXPECT_EQ(seasonal->GetSecondValue(), c.seasonalRate);
        EXPECT_EQ(seasonal->GetThirdValue(), L"") << "a rule without a third value clears the row's";
    }
}

} // namespace
