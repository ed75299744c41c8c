// The attributes written into the working copy, the adjustment defaults and the
// coefficient items of the property file.

#include "CreationTestSupport.h"

#include "create/CCreateBillProject.h"
#include "tessel/Utf8.h"
#include "vemo/model/Enums.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {

using namespace createtest;
using Items = std::vector<std::pair<std::wstring, std::wstring>>;

class PropertiesTest : public testing::Test {
protected:
    // Resolves the template of the request's items, copies it to a working copy and
    // applies the properties; the working copy's path (POSIX).
    std::string Apply(const Items& extra, bool expectOk = true)
    {
        Items items = TenderItems(L"\\d\\工程\\新工程.xmd");
        items.insert(items.end(), extra.begin(), extra.end());
        m_creation = std::make_unique<CCreateBillProject>();
        m_creation->ReadRequest(qxtest::NewProjectRequest(items));
        m_creation->ResolveTemplate();
        const std::string copy = m_installation.scratch().file("copy.trpt");
        std::filesystem::copy_file(m_installation.templateFolder() + "/标准[变电][招标控制价]工程.xmd", copy,
                                   std::filesystem::copy_options::overwrite_existing);
        std::wstring error;
        EXPECT_EQ(m_creation->ApplyProjectProperties(tessel::path::FromPosix(copy), error), expectOk) << error;
        return copy;
    }
    std::wstring Info(const std::string& copy, const std::wstring& key) { return InfoOf(copy, key); }

    Installation m_installation;
    CreationHost m_host;
    std::unique_ptr<CCreateBillProject> m_creation;
};

TEST_F(PropertiesTest, WritesDateNameSettingsAndThePropertyFilesChoices)
{
    const std::string copy = Apply({{L"云端同步", L"是"}, {L"甲供材料计入综合单价", L"否"}});
    const std::string date = tessel::text::ToUtf8(Info(copy, L"创建日期"));
    EXPECT_TRUE(std::regex_match(date, std::regex("[0-9]{4}-[1-9][0-9]?-[1-9][0-9]?"))) << date;
    EXPECT_EQ(Info(copy, L"工程名称"), L"新工程");
    EXPECT_EQ(Info(copy, L"云端同步"), L"是");
    EXPECT_EQ(Info(copy, L"甲供材料计入综合单价"), L"否");
    EXPECT_EQ(Info(copy, L"甲供材料是否计取税金"), L"<none>") << "an empty setting is not written";
    EXPECT_EQ(Info(copy, L"清单规范"), L"2017版") << "ValueName over Value";
    EXPECT_EQ(Info(copy, L"计税方式"), L"") << "ValueName over Value even when its setting is empty";
    EXPECT_EQ(Info(copy, L"编制依据"), L"2018年版预规");
    EXPECT_EQ(Info(copy, L"报表类型"), L"变电报表") << "the child named by the profession";
    EXPECT_EQ(Info(copy, L"冷却方式"), L"强迫油循环风冷");
    EXPECT_EQ(Info(copy, L"特殊地区"), L"常规地区");
    EXPECT_EQ(Info(copy, L"调差系数设置默认工程所在地"), L"河北 地区");
    EXPECT_EQ(Info(copy, L"人材机调整系数文件"), L"变电人材机调整系数.xml");
    EXPECT_EQ(Info(copy, L"价差系数文件"), L"2026价差系数.xml");
    EXPECT_EQ(m_creation->GetSettings()->get(L"工程属性文件"),
              tessel::path::FromPosix(m_installation.templateFolder() + "/[变电]工程属性.xml"));
    EXPECT_EQ(m_creation->GetSettings()->get(L"人工海拔调整系数"), L"1.12");
    EXPECT_EQ(m_creation->GetSettings()->get(L"机械海拔调整系数"), L"1.25");
}

TEST_F(PropertiesTest, AnUnmatchedChildFallsBackToTheItem)
{
    const std::string copy = Apply({{L"冷却方式", L"水冷"}, {L"冷却方式默认", L"自然冷却"}});
    EXPECT_EQ(Info(copy, L"冷却方式"), L"自然冷却");
}

TEST_F(PropertiesTest, AnAltitudeTheServiceDoesNotKnowPutsNoCoefficients)
{
    Apply({{L"海拔高度", L"9000m"}});
    EXPECT_FALSE(m_creation->GetSettings()->hasKey(L"人工海拔调整系数"));
    EXPECT_EQ(m_host.log->events(), std::vector<std::wstring>{L"altitude 9000m"});
}

TEST_F(PropertiesTest, BudgetWordAndProjectType)
{
    struct Row {
        int type;
        const wchar_t* word;
    };
    for (const Row& row : {Row{3, L"概算"}, Row{4, L"预算"}, Row{5, L"估算"}, Row{6, L"结算"}, Row{1, L"<none>"}}) {
        const std::string copy = Apply({{L"预算类型", VemoProjectLib::bpProjectTypeToText(row.type)}});
        EXPECT_EQ(Info(copy, L"造价类型"), row.word) << row.type;
        ProjectPtr project = OpenProject(copy);
        EXPECT_EQ(project->GetCommonPart()->GetProjectInfo()->GetProjectType(), row.type);
    }
}

TEST_F(PropertiesTest, AnOverheadLineBelowTheDirectCurrentLevelsGetsActualUseTransport)
{
    for (int voltage : {9, 7}) {
        const std::string copy =
            Apply({{L"工程类别", VemoProjectLib::bpBillPrjStyleEnumToText(10)},
                   {L"电压等级", VemoProjectLib::bpProjectVoltageEnumToText(voltage)}});
        EXPECT_EQ(Info(copy, L"设置线材工地运输计算方式"), voltage == 9 ? L"<none>" : L"按实际用量计算") << voltage;
    }
}

TEST_F(PropertiesTest, AWorkingCopyThatIsNoProjectFailsToOpen)
{
    const std::string copy = m_installation.scratch().file("bad.trpt");
    qxtest::WriteFile(copy, "不是工程");
    std::wstring error;
    CCreateBillProject creation;
    EXPECT_FALSE(creation.ApplyProjectProperties(tessel::path::FromPosix(copy), error));
    EXPECT_EQ(error, L"打开清单工程失败。");
}

struct AdjustmentRow {
    const char* name;
    std::string file;
    std::wstring profession;
    std::wstring item160;
    std::wstring item172;
};

TEST(ApplyAdjustmentDefaults, TakesTheLastCommaFieldOfTheMatchingChoice)
{
    const AdjustmentRow rows[] = {
        {"condition holds the profession", "<c><i Code=\"人材机调整系数文件\"><o Condition=\"线路\" Value=\"a,b,1\"/>"
                                           "<o Condition=\"变电,发电\" Value=\"a,b,1.05\"/></i></c>",
         L"变电", L"1.05", L"<none>"},
        {"empty condition matches, no comma taken whole",
         "<c><i Code=\"人材机调整系数文件\"><o Condition=\"\" Value=\"整个值\"/><o Value=\"x\"/></i></c>", L"线路",
         L"整个值", L"<none>"},
        {"no choice matches", "<c><i Code=\"人材机调整系数文件\"><o Condition=\"线路\" Value=\"1\"/></i></c>", L"变电",
         L"<none>", L"<none>"},
        {"172 with one child", "<c><i Code=\"价差系数文件\"><o Value=\"p,q\"/></i></c>", L"变电", L"<none>", L"q"},
        {"172 with two children is ignored", "<c><i Code=\"价差系数文件\"><o Value=\"p\"/><o Value=\"q\"/></i></c>",
         L"变电", L"<none>", L"<none>"},
        {"not XML", "<c><i", L"变电", L"<none>", L"<none>"},
    };
    for (const AdjustmentRow& row : rows) {
        Installation installation;
        qxtest::WriteFile(installation.file("Template/工程方案模板/费率配置/调差系数文件配置.xmd"), row.file);
        ProjectPtr project(VemoProjectLib::BILLAPI_NewBillProject());
        auto* info = project->GetCommonPart()->GetProjectInfo();
        info->SetInfo(L"专业类型", row.profession, L"");
        CCreateBillProject::ApplyAdjustmentDefaults(info);
        EXPECT_EQ(info->GetInfo(L"人材机调整系数文件", L"<none>"), row.item160) << row.name;
        EXPECT_EQ(info->GetInfo(L"价差系数文件", L"<none>"), row.item172) << row.name;
    }
}

TEST(ApplyCoefficientItems, SetsTheCoefficientsThatHaveAValueAndSkipsTheOthers)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("属性.xml"),
                      "<p><TcXsItem ProName=\"人工调差系数\" ValueName=\"人工\"/>"
                      "<TcXsItem ProName=\"机械调差系数\" ValueName=\"机械\"/>"
                      "<TcXsItem ProName=\"建筑人工调差系数\" ValueName=\"建筑\"/>"
                      "<TcXsItem ProName=\"机械价差系数\"/></p>");
    rcp::wizard::DialogSettings settings(L"");
    settings.put(L"人工", L"1.08");
    settings.put(L"机械", L"");
    settings.put(L"建筑", L"不是数");
    ProjectPtr project(VemoProjectLib::BILLAPI_NewBillProject());
    auto* info = project->GetCommonPart()->GetProjectInfo();
    info->SetInfo(L"机械调差系数", L"1.3", L"");
    info->SetInfo(L"建筑人工调差系数", L"1.2", L"");
    CCreateBillProject::ApplyCoefficientItems(dir.hostFile("属性.xml"), project.get(), settings);
    EXPECT_EQ(info->GetInfo(L"人工调差系数", L""), L"1.08");
    EXPECT_EQ(info->GetInfo(L"机械调差系数", L""), L"1.3") << "an empty value would zero the machinery cost";
    EXPECT_EQ(info->GetInfo(L"建筑人工调差系数", L""), L"1.2");
    EXPECT_EQ(info->GetInfo(L"机械价差系数", L"<none>"), L"<none>");
    settings.put(L"人工", L"2");
    CCreateBillProject::ApplyCoefficientItems(dir.hostFile("没有.xml"), project.get(), settings);
    EXPECT_EQ(info->GetInfo(L"人工调差系数", L""), L"1.08") << "a missing file changes nothing";
}

} // namespace
