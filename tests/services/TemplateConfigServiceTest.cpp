// The template configuration service "QD_配置模板服务": rule files, matching, the
// location list, the cache and its registration.

#include "qxservices/HostServices.h"
#include "qxservices/TemplateConfigService.h"

#include "TestEnv.h"
#include "corvid/BundleContext.h"
#include "corvid/HostPaths.h"
#include "tessel/HostPath.h"
#include "tessel/StringToolkit.h"
#include "tessel/Utf8.h"
#include "tessel/Xml.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Bill_Rcp::Service_Rcp::ConditionMap;
using qxservices::CTemplateConfigService;

std::string FixtureHome()
{
    return qxtest::SourceDir() + "/tests/services/data/home";
}

std::wstring RateFolder()
{
    return tessel::path::FromPosix(FixtureHome()) + L"\\Template\\工程方案模板\\费率配置\\";
}

std::unique_ptr<CTemplateConfigService> NewService(std::string home = FixtureHome())
{
    CTemplateConfigService::Options options;
    options.home = [home] { return home; };
    options.recheck = std::chrono::milliseconds(0);
    return std::make_unique<CTemplateConfigService>(std::move(options));
}

struct Answer {
    std::wstring formula, suffix, second, third;
    bool operator==(const Answer&) const = default;
};

// All three lookups of one row; nullopt when FindFormula finds nothing.
std::optional<Answer> Ask(CTemplateConfigService& service, const std::wstring& code, ConditionMap conditions)
{
    Answer answer;
    if (!service.FindFormula(code, L"", conditions, answer.formula, answer.suffix))
        return std::nullopt;
    EXPECT_TRUE(service.FindSecondValue(code, L"", conditions, answer.second));
    EXPECT_TRUE(service.FindThirdValue(code, L"", conditions, answer.third));
    return answer;
}

std::string RuleFile(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TemplateConfig>" + body + "</TemplateConfig>\n";
}

TEST(TemplateConfigService, TheMostSpecificRuleWinsAndTiesGoToTheFirst)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("规则.xmd"), RuleFile(R"(
        <Item Code="CS01" Name="安全文明施工费">
            <Rule Condition="" Formula="RGF" Second="15"/>
            <Rule Condition="专业归属=安装" Formula="RGF" Second="18"/>
            <Rule Condition="专业归属=安装;电压等级=110kV|66kV|35kV" Formula="RGF" Second="19"/>
            <Rule Condition="专业归属=安装;地区类型=Ⅲ类地区" Formula="RGF" Second="20"/>
            <Rule Condition=" 专业归属 = 建筑 ;; 电压等级 = 500kV | 220kV ;" Formula="ZJGCF" Second="2.6"/>
            <Rule Condition="专业归属=建筑;电压等级=220kV" Formula="ZJGCF" Second="9.9"/>
            <Rule Condition="工程改造性质=" Formula="RGF" Second="16"/>
        </Item>)"));
    auto service = NewService();
    const std::wstring file = dir.hostFile("规则.xmd");
    struct Case {
        const char* name;
        ConditionMap conditions;
        std::wstring second;
    };
    const Case cases[] = {
        {"a key missing from the map reads as empty: the rule asking for an empty value holds",
         {{L"配置文件路径", file}},
         L"16"},
        {"one condition met", {{L"配置文件路径", file}, {L"专业归属", L"安装"}, {L"电压等级", L"500kV"}}, L"18"},
        {"an alternative of the voltage band",
         {{L"配置文件路径", file}, {L"专业归属", L"安装"}, {L"电压等级", L"66kV"}},
         L"19"},
        {"two rules of two conditions both hold: the first in the file",
         {{L"配置文件路径", file}, {L"专业归属", L"安装"}, {L"电压等级", L"35kV"}, {L"地区类型", L"Ⅲ类地区"}},
         L"19"},
        {"blanks around keys, values and alternatives and empty parts do not count; a tie keeps the first",
         {{L"配置文件路径", file}, {L"专业归属", L"建筑"}, {L"电压等级", L"220kV"}},
         L"2.6"},
        {"a value that fits no rule of its key falls back to a rule without that key",
         {{L"配置文件路径", file}, {L"专业归属", L"线路"}, {L"工程改造性质", L"扩建"}},
         L"15"},
        {"an empty value is met by a condition asking for the empty value",
         {{L"配置文件路径", file}, {L"专业归属", L"线路"}, {L"工程改造性质", L""}},
         L"16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Answer> answer = Ask(*service, L"CS01", c.conditions);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->second, c.second);
    }
    ConditionMap conditions{{L"配置文件路径", file}};
    std::wstring value, suffix;
    EXPECT_FALSE(service->FindFormula(L"CS99", L"", conditions, value, suffix)) << "a code without rules";
}

// The builders keep one map for a table and change it in place between tables; the
// service keeps what it matched under the map it saw last (within the recheck interval).
TEST(TemplateConfigService, OneMapChangedInPlaceBetweenLookupsIsMatchedAsItIsNow)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("规则.xmd"), RuleFile(R"(
        <Item Code="CS01">
            <Rule Condition="" Second="1"/>
            <Rule Condition="电压等级=110kV" Second="2"/>
            <Rule Condition="电压等级=220kV" Second="3"/>
            <Rule Condition="电压等级=220kV;地区类型=Ⅲ类地区" Second="4"/>
        </Item>
        <Item Code="CS02">
            <Rule Condition="电压等级=110kV" Second="20"/>
        </Item>)"));
    CTemplateConfigService::Options options;
    options.recheck = std::chrono::hours(1);
    CTemplateConfigService service(std::move(options));
    ConditionMap map{{L"配置文件路径", dir.hostFile("规则.xmd")}, {L"电压等级", L"110kV"}};
    const auto second = [&](const std::wstring& code) {
        std::wstring value = L"无";
        return service.FindSecondValue(code, L"", map, value) ? value : L"未找到";
    };
    EXPECT_EQ(second(L"CS01"), L"2");
    EXPECT_EQ(second(L"CS01"), L"2");
    EXPECT_EQ(second(L"CS02"), L"20");
    map[L"电压等级"] = L"220kV"; // same length, same storage
    EXPECT_EQ(second(L"CS01"), L"3");
    EXPECT_EQ(second(L"CS02"), L"未找到");
    map[L"地区类型"] = L"Ⅲ类地区";
    EXPECT_EQ(second(L"CS01"), L"4");
    map.erase(L"地区类型");
    EXPECT_EQ(second(L"CS01"), L"3");
    map[L"电压等级"] = L"110kV";
    EXPECT_EQ(second(L"CS02"), L"20");
    EXPECT_EQ(second(L"CS01"), L"2");
    // Another map with the same pairs answers the same.
    ConditionMap copy = map;
    std::wstring value;
    ASSERT_TRUE(service.FindSecondValue(L"CS01", L"", copy, value));
    EXPECT_EQ(value, L"2");
    // The rule file named by the map decides, also for the code asked just before.
    qxtest::WriteFile(dir.file("另一规则.xmd"), RuleFile(R"(<Item Code="CS01"><Rule Condition="" Second="9"/></Item>)"));
    map[L"配置文件路径"] = dir.hostFile("另一规则.xmd");
    EXPECT_EQ(second(L"CS01"), L"9");
}

TEST(TemplateConfigService, AFoundAnswerAssignsEveryOutAndAMissLeavesThem)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("规则.xmd"), RuleFile(R"(
        <Item Code="CS07" Name="施工机构迁移费"><Rule Suffix="RGF"/></Item>
        <Item Code="GF2" Name="住房公积金"><Rule Formula="RGF" Second="12" Third="不可竞争"/></Item>
        <Item Code="人工调差系数"><Rule Value="1.18"/></Item>)"));
    auto service = NewService();
    ConditionMap conditions{{L"配置文件路径", dir.hostFile("规则.xmd")}};

    // One value text serves the three lookups of a row, as the module's row walk does.
    std::wstring value = L"上一行的值", suffix = L"上一行的后缀";
    ASSERT_TRUE(service->FindFormula(L"CS07", L"", conditions, value, suffix));
    EXPECT_EQ(value, L"");
    EXPECT_EQ(suffix, L"RGF");
    value = L"12";
    ASSERT_TRUE(service->FindSecondValue(L"CS07", L"", conditions, value));
    EXPECT_EQ(value, L"") << "nothing carries over from the previous lookup";
    ASSERT_TRUE(service->FindThirdValue(L"GF2", L"", conditions, value));
    EXPECT_EQ(value, L"不可竞争");

    ASSERT_TRUE(service->FindFormula(L"人工调差系数", L"", conditions, value, suffix));
    EXPECT_EQ(value, L"1.18") << "Value is the formula of a rule without Formula";
    EXPECT_EQ(suffix, L"");

    value = L"保留";
    suffix = L"保留";
    EXPECT_FALSE(service->FindFormula(L"QT1", L"", conditions, value, suffix));
    EXPECT_FALSE(service->FindSecondValue(L"QT1", L"", conditions, value));
    EXPECT_EQ(value, L"保留");
    EXPECT_EQ(suffix, L"保留");
}

TEST(TemplateConfigService, TheRuleFileComesFromThePathOrElseFromThePlugin)
{
    auto service = NewService();
    qxtest::LogCapture log;
    const std::wstring rates = RateFolder() + L"变电工程人材机调整系数2024.xmd";
    struct Case {
        const char* name;
        ConditionMap conditions;
        std::wstring code;
        std::optional<std::wstring> formula;
        std::optional<std::wstring> second;
    };
    const Case cases[] = {
        {"the path wins over the plug-in",
         {{L"配置文件路径", rates}, {L"插件名称", L"变电"}, {L"工程所在地", L"北京"}, {L"专业类型", L"变电"}},
         L"人工调差系数", L"1.22", L""},
        {"the path's file has no fee-table rules",
         {{L"配置文件路径", rates}, {L"插件名称", L"变电"}, {L"专业归属", L"安装"}},
         L"G", std::nullopt, std::nullopt},
        {"a plug-in without its own folder uses the system rule folder, all its files",
         {{L"插件名称", L"变电"}, {L"记录类型", L"取费记录"}, {L"专业归属", L"安装"}},
         L"G", L"A", L"60"},
        {"an empty path counts as none",
         {{L"配置文件路径", L""}, {L"插件名称", L"变电"}, {L"专业归属", L"线路"}, {L"电压等级", L"500kV"}},
         L"CS01", L"RGF", L"14.00"},
        {"a plug-in with its own folder uses only its own rules",
         {{L"插件名称", L"发电"}, {L"专业归属", L"安装"}},
         L"G", L"A", L"65"},
        {"which has no measure rules", {{L"插件名称", L"发电"}, {L"专业归属", L"线路"}}, L"CS01", std::nullopt,
         std::nullopt},
        {"a plug-in name that would leave the installation uses the system folder",
         {{L"插件名称", L"../发电"}, {L"记录类型", L"取费记录"}, {L"专业归属", L"安装"}},
         L"G", L"A", L"60"},
        {"coefficient rate files named by their folder and an empty name do not exist",
         {{L"配置文件路径", RateFolder() + L".xmd"}, {L"插件名称", L"变电"}, {L"专业归属", L"安装"}},
         L"G", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Answer> answer = Ask(*service, c.code, c.conditions);
        ASSERT_EQ(answer.has_value(), c.formula.has_value());
        if (answer) {
            EXPECT_EQ(answer->formula, *c.formula);
            EXPECT_EQ(answer->second, *c.second);
        }
    }
    EXPECT_TRUE(log.lines().empty()) << "a missing rule file is no error";
}

TEST(TemplateConfigService, WithoutPathAndPluginNothingIsFoundAndTheLogSaysWhy)
{
    auto service = NewService();
    qxtest::LogCapture log;
    for (const ConditionMap& conditions :
         {ConditionMap{{L"专业归属", L"安装"}}, ConditionMap{{L"插件名称", L""}, {L"配置文件路径", L""}}}) {
        ConditionMap copy = conditions;
        std::wstring value = L"旧", suffix;
        EXPECT_FALSE(service->FindFormula(L"G", L"", copy, value, suffix));
        EXPECT_EQ(value, L"旧");
    }
    const std::vector<std::wstring> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << "the same reason is logged once";
    EXPECT_NE(lines[0].find(L"插件名称"), std::wstring::npos);
    EXPECT_NE(lines[0].find(L"“G”"), std::wstring::npos);
}

TEST(TemplateConfigService, ABrokenFileOrARuleWithoutCodeIsLoggedAndTheRestIsUsed)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("缺代码.xmd"), RuleFile(R"(
        <Item Name="安全文明施工费"><Rule Formula="RGF" Second="15"/></Item>
        <Item Code="" Name="夜间施工增加费"><Rule Formula="RGF" Second="2"/></Item>
        <Item Code="GF2" Name="住房公积金">
            <Rule Condition="费用类型" Formula="坏"/>
            <Rule Condition="费用类型=规费安装;费用类型=规费线路" Formula="坏"/>
            <Rule Condition="费用类型=规费安装" Formula="RGF" Second="12"/>
        </Item>)"));
    qxtest::WriteFile(dir.file("坏.xmd"), "<TemplateConfig><Item Code=\"GF2\"><Rule Formula=\"RGF\"/></TemplateConfig>");
    qxtest::WriteFile(dir.file("空.xmd"), "");
    auto service = NewService();
    qxtest::LogCapture log;

    ConditionMap conditions{{L"配置文件路径", dir.hostFile("缺代码.xmd")}, {L"费用类型", L"规费安装"}};
    const std::optional<Answer> answer = Ask(*service, L"GF2", conditions);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->second, L"12");
    EXPECT_FALSE(Ask(*service, L"", conditions).has_value());
    std::vector<std::wstring> lines = log.lines();
    ASSERT_EQ(lines.size(), 4u) << "two elements without code, two bad conditions";
    EXPECT_NE(lines[0].find(L"第 1 个元素 <Item> 没有代码"), std::wstring::npos) << tessel::text::ToUtf8(lines[0]);
    EXPECT_NE(lines[2].find(L"“费用类型”缺少“=”"), std::wstring::npos);
    EXPECT_NE(lines[3].find(L"出现了两次"), std::wstring::npos);

    for (const char* name : {"坏.xmd", "空.xmd"}) {
        log.clear();
        conditions[L"配置文件路径"] = dir.hostFile(name);
        EXPECT_FALSE(Ask(*service, L"GF2", conditions).has_value()) << name;
        EXPECT_FALSE(Ask(*service, L"GF2", conditions).has_value()) << name;
        lines = log.lines();
        ASSERT_EQ(lines.size(), 1u) << name << ": logged once, not at every lookup";
        EXPECT_NE(lines[0].find(L"无法读取"), std::wstring::npos);
        EXPECT_NE(lines[0].find(tessel::path::FromPosix(dir.file(name))), std::wstring::npos)
            << tessel::text::ToUtf8(lines[0]);
    }

    log.clear();
    conditions[L"配置文件路径"] = dir.hostFile("");
    EXPECT_FALSE(Ask(*service, L"GF2", conditions).has_value()) << "a folder";
    ASSERT_EQ(log.lines().size(), 1u);
}

TEST(TemplateConfigService, LocationsForTheRegionOrAllOfThem)
{
    auto service = NewService();
    const std::wstring configuration = RateFolder() + L"调差系数文件配置.xmd";
    struct Case {
        const char* name;
        ConditionMap conditions;
        std::wstring locations;
    };
    const std::wstring all = L"上海,江苏,浙江,安徽,福建,江西,湖北,湖南,广东,广西,海南,重庆,四川,贵州,云南,"
                             L"北京,天津,河北,山西,山东,河南,陕西,甘肃,宁夏,内蒙古,辽宁,吉林,黑龙江,青海,新疆,西藏";
    const Case cases[] = {
        {"the key information page with a region",
         {{L"地区类型", L"Ⅱ类地区"}, {L"配置文件路径", configuration}, {L"插件名称", L"变电"}},
         L"北京,天津,河北,山西,山东,河南,陕西,甘肃,宁夏"},
        {"the page with altitude and tax choices has no region",
         {{L"配置文件路径", configuration}, {L"插件名称", L"变电"}},
         all},
        {"an empty region combo is no region", {{L"地区类型", L""}, {L"配置文件路径", configuration}}, all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConditionMap conditions = c.conditions;
        std::wstring value, suffix = L"旧";
        ASSERT_TRUE(service->FindFormula(L"工程所在地", L"", conditions, value, suffix));
        EXPECT_EQ(value, c.locations);
        EXPECT_EQ(suffix, L"");
    }
    ConditionMap unknown{{L"地区类型", L"Ⅳ类地区"}, {L"配置文件路径", configuration}};
    std::wstring value, suffix;
    EXPECT_FALSE(service->FindFormula(L"工程所在地", L"", unknown, value, suffix));

    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("地区.xmd"), RuleFile(R"(
        <Item Code="工程所在地">
            <Region Condition="地区类型=Ⅰ类地区" Value="四川,,重庆"/>
            <Region Condition="地区类型=Ⅲ类地区;插件名称=线路" Value="西藏,青海"/>
            <Region Condition="地区类型=Ⅲ类地区" Value="四川,新疆"/>
        </Item>)"));
    ConditionMap line{{L"配置文件路径", dir.hostFile("地区.xmd")}, {L"插件名称", L"变电"}};
    ASSERT_TRUE(service->FindFormula(L"工程所在地", L"", line, value, suffix));
    EXPECT_EQ(value, L"四川,重庆,新疆") << "each once, in file order, the other conditions still apply";
    line[L"地区类型"] = L"Ⅰ类地区";
    ASSERT_TRUE(service->FindFormula(L"工程所在地", L"", line, value, suffix));
    EXPECT_EQ(value, L"四川,,重庆") << "one region's answer is the rule's text as written";
}

// Reads "调差系数文件配置.xmd" as the project property step does: for a code, the first
// child whose Condition is empty or contains the profession, the last comma field of
// its Value; for the price difference code only when there is exactly one child.
std::wstring ReadAdjustmentName(const std::wstring& path, const std::wstring& code, const std::wstring& profession)
{
    tessel::access::CXmlDocument document;
    if (!document.LoadFile(path, 1))
        return L"(unreadable)";
    for (const tessel::access::CXmlElement& item : document.GetElementRoot().GetChildElements()) {
        if (item.GetAttribute(L"Code") != code)
            continue;
        const std::vector<tessel::access::CXmlElement> children = item.GetChildElements();
        for (const tessel::access::CXmlElement& child : children) {
            const std::wstring condition = child.GetAttribute(L"Condition");
            if (code == L"价差系数文件" && children.size() != 1)
                break;
            if (condition.empty() || condition.find(profession) != std::wstring::npos) {
                const std::wstring value = child.GetAttribute(L"Value");
                const int words = tessel::commkit::CStringToolkit::CountWord(value, L",");
                return tessel::commkit::CStringToolkit::ReadWord(value, words, L",");
            }
        }
    }
    return L"";
}

TEST(TemplateConfigService, TheAdjustmentConfigurationServesBothReaders)
{
    const std::wstring configuration = RateFolder() + L"调差系数文件配置.xmd";
    auto service = NewService();
    struct Case {
        std::wstring profession;
        std::wstring rateFile;
    };
    for (const Case& c : {Case{L"变电", L"变电工程人材机调整系数2024"}, Case{L"线路", L"输电线路工程人材机调整系数2024"},
                          Case{L"发电", L"人材机调整系数2024"}}) {
        SCOPED_TRACE(tessel::text::ToUtf8(c.profession));
        EXPECT_EQ(ReadAdjustmentName(configuration, L"人材机调整系数文件", c.profession), c.rateFile);
        // The service reads the same rules; its answer is the whole Value.
        ConditionMap conditions{{L"配置文件路径", configuration}, {L"专业类型", c.profession}};
        std::wstring value, suffix;
        ASSERT_TRUE(service->FindFormula(L"人材机调整系数文件", L"", conditions, value, suffix));
        EXPECT_EQ(value.substr(value.rfind(L',') + 1), c.rateFile);
    }
    EXPECT_EQ(ReadAdjustmentName(configuration, L"价差系数文件", L"变电"), L"编制期价差系数2024");

    // The named rate file then answers the coefficients of a Beijing substation.
    ConditionMap conditions{{L"配置文件路径", RateFolder() + L"变电工程人材机调整系数2024.xmd"},
                            {L"专业类型", L"变电"},
                            {L"工程所在地", L"北京"}};
    std::wstring value, suffix;
    ASSERT_TRUE(service->FindFormula(L"人工调差系数", L"", conditions, value, suffix));
    EXPECT_EQ(value, L"1.22");
    conditions[L"工程所在地"] = L"山东";
    ASSERT_TRUE(service->FindFormula(L"机械调差系数", L"", conditions, value, suffix));
    EXPECT_EQ(value, L"1.00");
}

// The product-like fixture folder, through the plug-in 变电 (no folder of its own).
TEST(TemplateConfigService, EveryConditionKeyOfTheRowMatchingDecides)
{
    auto service = NewService();
    const std::wstring rates = RateFolder() + L"变电工程人材机调整系数2024.xmd";
    struct Case {
        const char* name;
        std::wstring code;
        ConditionMap conditions;
        Answer answer;
    };
    const Case cases[] = {
        {"专业归属 and 电压等级", L"CS01", {{L"专业归属", L"安装"}, {L"电压等级", L"110kV"}},
         {L"RGF", L"", L"19.00", L"不可竞争"}},
        {"地区类型", L"CS02", {{L"专业归属", L"线路"}, {L"地区类型", L"Ⅲ类地区"}}, {L"RGF", L"", L"6.50", L""}},
        {"阶段类型 of a bill of quantities", L"CS13", {{L"阶段类型", L"工程量清单"}}, {L"", L"", L"", L""}},
        {"阶段类型 of a bid", L"QT1", {{L"阶段类型", L"投标报价"}}, {L"FBFXF", L"", L"10", L"按招标文件"}},
        {"计税方式 as the key page writes it", L"SJ", {{L"计税方式", L"增值税"}}, {L"SQZJ", L"", L"9", L""}},
        {"计税方式 simple", L"SJ", {{L"计税方式", L"增值税—简易计税法"}}, {L"SQZJ", L"", L"3", L""}},
        {"费用类型", L"GF1.1", {{L"费用类型", L"规费拆除"}}, {L"RGF", L"", L"14.00", L""}},
        {"取费类型 of a full-cost fee table", L"E", {{L"取费类型", L"全费用综合单价"}}, {L"CSF", L"", L"100", L""}},
        {"取费类型 and 计税方式", L"L", {{L"取费类型", L"全费用综合单价"}, {L"计税方式", L"增值税—一般计税法"}},
         {L"F+G+H+I+J+K", L"", L"9", L""}},
        {"专业归属 of a fee table with 记录类型", L"G", {{L"记录类型", L"取费记录"}, {L"专业归属", L"线路"}},
         {L"A", L"", L"45", L""}},
        {"本期单台容量 of a generation project", L"QF4", {{L"专业类型", L"发电"}, {L"本期单台容量", L"600"}},
         {L"AZGCF", L"", L"1.00", L""}},
        {"本期台数 with 本期单台容量", L"QF4",
         {{L"专业类型", L"发电"}, {L"本期台数", L"2"}, {L"本期单台容量", L"1000"}}, {L"AZGCF", L"", L"0.80", L""}},
        {"本期容量", L"QF4", {{L"专业类型", L"发电"}, {L"本期容量", L"2000"}}, {L"AZGCF", L"", L"0.85", L""}},
        {"a suffix with an empty formula", L"CS07", {{L"专业归属", L"线路"}}, {L"", L"RGF", L"4.00", L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConditionMap conditions = c.conditions;
        conditions[L"插件名称"] = L"变电";
        const std::optional<Answer> answer = Ask(*service, c.code, conditions);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.answer);
    }
    // A generation layer node by its name, as the coefficient update asks.
    ConditionMap layer{{L"配置文件路径", rates}, {L"专业类型", L"发电"}, {L"本期台数", L"2"}, {L"本期单台容量", L"600"}};
    std::wstring value, suffix;
    ASSERT_TRUE(service->FindFormula(L"机组容量调整系数", L"", layer, value, suffix));
    EXPECT_EQ(value, L"0.95");
    layer[L"项目名称"] = L"热力系统";
    ASSERT_TRUE(service->FindFormula(L"机组容量调整系数", L"", layer, value, suffix));
    EXPECT_EQ(value, L"0.92");
}

TEST(TemplateConfigService, ParsesOnceAndReadsAChangedFileAgain)
{
    qxtest::TempDir dir;
    const std::string file = dir.file("规则.xmd");
    qxtest::WriteFile(file, RuleFile(R"(<Item Code="G"><Rule Formula="A" Second="60"/></Item>)"));
    auto service = NewService();
    ConditionMap byPath{{L"配置文件路径", dir.hostFile("规则.xmd")}};
    ConditionMap sameFileOtherSpelling{{L"配置文件路径", dir.hostFile("./规则.xmd")}};
    std::wstring value;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(service->FindSecondValue(L"G", L"", byPath, value));
        ASSERT_TRUE(service->FindSecondValue(L"G", L"", sameFileOtherSpelling, value));
    }
    EXPECT_EQ(value, L"60");
    EXPECT_EQ(service->ParseCount(), 1u) << "one parse, keyed by the real path";

    qxtest::WriteFile(file, RuleFile(R"(<Item Code="G"><Rule Formula="A" Second="65.5"/></Item>)"));
    ASSERT_TRUE(service->FindSecondValue(L"G", L"", byPath, value));
    EXPECT_EQ(value, L"65.5");
    ASSERT_TRUE(service->FindSecondValue(L"G", L"", sameFileOtherSpelling, value));
    EXPECT_EQ(value, L"65.5");
    EXPECT_EQ(service->ParseCount(), 2u);

    ASSERT_EQ(std::remove(file.c_str()), 0);
    EXPECT_FALSE(service->FindSecondValue(L"G", L"", byPath, value)) << "a removed file answers nothing";

    // Within the recheck interval the file is not looked at.
    CTemplateConfigService::Options options;
    options.recheck = std::chrono::hours(1);
    CTemplateConfigService slow(std::move(options));
    qxtest::WriteFile(file, RuleFile(R"(<Item Code="G"><Rule Second="8"/></Item>)"));
    ASSERT_TRUE(slow.FindSecondValue(L"G", L"", byPath, value));
    qxtest::WriteFile(file, RuleFile(R"(<Item Code="G"><Rule Second="9.5"/></Item>)"));
    ASSERT_TRUE(slow.FindSecondValue(L"G", L"", byPath, value));
    EXPECT_EQ(value, L"8");
}

TEST(TemplateConfigService, APluginFolderNoticesAnAddedFile)
{
    qxtest::TempDir home;
    const std::string folder = home.file(CTemplateConfigService::RuleFolder());
    qxtest::WriteFile(folder + "/a.xmd", RuleFile(R"(<Item Code="G"><Rule Second="8"/></Item>)"));
    auto service = NewService(home.path());
    ConditionMap conditions{{L"插件名称", L"变电"}};
    std::wstring value;
    EXPECT_FALSE(service->FindThirdValue(L"J", L"", conditions, value));
    qxtest::WriteFile(folder + "/b.xmd", RuleFile(R"(<Item Code="J"><Rule Third="5"/></Item>)"));
    qxtest::WriteFile(folder + "/说明.txt", "不是规则文件");
    ASSERT_TRUE(service->FindThirdValue(L"J", L"", conditions, value));
    EXPECT_EQ(value, L"5");
    EXPECT_EQ(service->ParseCount(), 2u) << "a.xmd is not parsed again";
}

TEST(TemplateConfigService, TheHostRegistersItBeforeAnyPlugin)
{
    qxtest::TempDir user;
    corvid::HostPaths::Configure(FixtureHome(), user.path());
    corvid::BundleContext context;
    std::wstring error;
    ASSERT_TRUE(qxservices::RegisterHostServices(context, error));
    auto service = std::dynamic_pointer_cast<Bill_Rcp::Service_Rcp::ITemplateConfigService>(
        context.getService(L"QD_配置模板服务"));
    ASSERT_NE(service, nullptr);
    ConditionMap conditions{{L"插件名称", L"线路"}, {L"专业归属", L"线路"}, {L"电压等级", L"220kV"}};
    std::wstring value;
    ASSERT_TRUE(service->FindSecondValue(L"CS01", L"", conditions, value));
    EXPECT_EQ(value, L"15.00");
    corvid::HostPaths::Configure(qxtest::SourceDir() + "/product", qxtest::IsolatedUserFolder());
}

} // namespace
