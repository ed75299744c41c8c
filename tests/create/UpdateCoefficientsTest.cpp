// The resource and layer coefficients a new project gets from the template
// configuration service: what is asked, in which order, with which conditions, and
// where each answer is stored.

#include "CreateStepsTestSupport.h"

#include "create/UpdateCoefficients.h"
#include "vemo/common/ConfigToolkit.h"
#include "vemo/model/Enums.h"

#include <gtest/gtest.h>

namespace {

using namespace createtest;
using namespace VemoProjectLib;
using templatetest::CRecordingTemplateConfigService;
using templatetest::NewSettings;
using Answer = CRecordingTemplateConfigService::Answer;
using Bill_Rcp::Service_Rcp::ConditionMap;

const std::wstring TemplateServiceName = L"QD_配置模板服务";

std::wstring Key(int code)
{
    return ProjectInfoEnumToText(code);
}

std::wstring RuleFile(const std::wstring& name)
{
    return CConfigToolkit::GetSystemDirectory() + L"Template\\工程方案模板\\费率配置\\" + name + L".xmd";
}

tessel::share_ptr<rcp::wizard::DialogSettings> CoefficientSettings()
{
    return NewSettings({
        {L"专业类型", L"变电"}, {L"工程所在地", L"云南"}, {L"新建工程阶段", L"招标控制价"},
        {L"工程性质", L"新建"}, {L"工程类别", L"变电站工程"}, {L"地区类型", L"Ⅱ类地区"},
        {L"电压等级", L"220kV"}, {L"甲供材料是否计取税金", L"是"}, {L"甲供材料计入综合单价", L"否"},
        {L"清单规范", L"2014版"}, {L"组价方式", L"全费用综合单价"}, {L"本期台数", L"2"},
        {L"本期单台容量", L"180"}, {L"本期容量", L"360"}, {L"冷却方式", L"自然冷却"},
        {L"配置选项", L"典型配置"}, {L"报表类型", L"国网报表"}, {L"预算类型", L"招标控制价"},
        {L"工程改造性质", L"扩建"},
        // Not conditions of the rate rules.
        {L"工程类型", L"投标报价"}, {L"计税方式", L"一般计税法"}, {L"海拔高度", L"2000m"},
    });
}

class CoefficientTest : public testing::Test {
protected:
    void SetUp() override
    {
        service = std::make_shared<CRecordingTemplateConfigService>();
        host = std::make_unique<CModuleHost>(CModuleHost::Services{{TemplateServiceName, service}});
        project.reset(BILLAPI_NewBillProject());
        Info(project.get())->SetInfo(Key(160), L"人材机调整系数2018", L"");
        Info(project.get())->SetInfo(Key(172), L"价差系数2018", L"");
    }

    // The codes asked, with the rate file in use at each question.
    std::vector<std::pair<std::wstring, std::wstring>> Questions() const
    {
        std::vector<std::pair<std::wstring, std::wstring>> result;
        for (const auto& call : service->calls) {
            const auto file = call.conditions.find(L"配置文件路径");
            result.emplace_back(call.operation + L" " + call.code,
                                file == call.conditions.end() ? L"<none>" : file->second);
        }
        return result;
    }

    std::shared_ptr<CRecordingTemplateConfigService> service;
    std::unique_ptr<CModuleHost> host;
    ProjectPtr project;
    ConditionMap conditions;
};

TEST_F(CoefficientTest, TheConditionMapHoldsTheRateRuleAttributesOnly)
{
    conditions[L"旧条件"] = L"留下";
    BuildConditionMap(conditions, *CoefficientSettings());
    const ConditionMap expected = {
        {L"专业类型", L"变电"}, {L"工程所在地", L"云南"}, {L"阶段类型", L"招标控制价"}, {L"工程性质", L"新建"},
        {L"项目类型", L"变电站工程"}, {L"地区类型", L"Ⅱ类地区"}, {L"电压等级", L"220kV"},
        {L"甲供材料是否计取税金", L"是"}, {L"甲供材料计入综合单价", L"否"}, {L"清单规范", L"2014版"},
        {L"组价方式", L"全费用综合单价"}, {L"本期台数", L"2"}, {L"本期单台容量", L"180"}, {L"本期容量", L"360"},
        {L"冷却方式", L"自然冷却"}, {L"配置选项", L"典型配置"}, {L"报表类型", L"国网报表"},
        {L"特殊地区", L"常规地区"}, {L"工程类型", L"招标控制价"}, {L"工程改造性质", L"扩建"},
    };
    EXPECT_EQ(conditions, expected);

    BuildConditionMap(conditions, *NewSettings());
    EXPECT_EQ(conditions.size(), expected.size()) << "a key never put is there, empty";
    EXPECT_EQ(conditions[L"专业类型"], L"");
    EXPECT_EQ(conditions[L"特殊地区"], L"常规地区");
}

// The codes per project kind, with the file each is asked under.
TEST_F(CoefficientTest, EachProjectKindIsAskedItsCodesInOrder)
{
    const std::wstring first = RuleFile(L"人材机调整系数2018");
    const std::wstring second = RuleFile(L"价差系数2018");
    auto Asked = [](const std::vector<int>& codes, const std::wstring& file) {
        std::vector<std::pair<std::wstring, std::wstring>> result;
        for (int code : codes)
            result.emplace_back(L"FindFormula " + Key(code), file);
        return result;
    };
    auto Join = [](std::vector<std::pair<std::wstring, std::wstring>> a,
                   const std::vector<std::pair<std::wstring, std::wstring>>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const auto line = Join(Asked({65, 29, 30}, first), Asked({67, 134, 136}, second));
    const auto other = Join(Asked({63, 65, 29, 30}, first), Asked({163, 67, 164, 134, 165, 136}, second));
    const auto generation = Asked({63, 65, 29, 30}, first);

    const struct {
        const char* name;
        int style;
        int profession;
        int voltage;
        std::vector<std::pair<std::wstring, std::wstring>> expected;
    } cases[] = {
        {"overhead line ±800kV", 10, 0, 9, line},
        {"overhead line 35kV", 10, 0, 7, line},
        {"cable line", 11, 0, 4, line},
        {"communication line", 13, 0, 7, line},
        {"line style beats generation", 10, 2, 7, line},
        {"substation", 0, 1, 4, other},
        {"converter station", 1, 1, 9, other},
        {"generation", 5, 2, 4, generation},
        {"nuclear", 9, 3, 0, other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service->calls.clear();
        Info(project.get())->SetBillProjectStyle(c.style);
        Info(project.get())->SetProfession(c.profession);
        Info(project.get())->SetInfo(L"电压等级", bpProjectVoltageEnumToText(c.voltage), L"");
        UpdateCoefficients(project.get(), conditions, *CoefficientSettings());
        EXPECT_EQ(Questions(), c.expected);
        for (const auto& call : service->calls) {
            EXPECT_EQ(call.reserved, L"");
            EXPECT_EQ(call.conditions.at(L"电压等级"), L"220kV") << "the settings' voltage, not the project's";
            EXPECT_EQ(call.conditions.count(L"项目名称"), 0u);
        }
        if (c.style == 11) {
            for (int never : {63, 163, 164, 165})
                for (const auto& call : service->calls)
                    EXPECT_NE(call.code, Key(never));
        }
    }
}

TEST_F(CoefficientTest, AFoundValueIsStoredAsItsLeadingNumberAndOneWithoutANumberIsSkipped)
{
    Info(project.get())->SetBillProjectStyle(0);
    Info(project.get())->SetProfession(1);
    // Found values, read as _wtof reads text; 136 is not found and keeps the template's.
    // An answer without a leading number keeps the template's too (as 0 it would wipe out
    // that cost of the whole project), with a log line naming the rate file and the code.
    const struct {
        int code;
        std::wstring value;
        std::wstring stored;
    } cases[] = {
        {63, L"1.0523", L"1.0523"}, {65, L" 1.12", L"1.12"}, {29, L"0.98倍", L"0.98"},
        {30, L"不调整", L"1.3"},    {163, L"", L"1.3"},     {67, L"-0.5", L"-0.5"},
        {164, L"1e1", L"10"},       {134, L"+.25", L"0.25"}, {165, L"2,5", L"2"},
    };
    for (const auto& c : cases)
        service->answers[Key(c.code)] = Answer::Formula(c.value, L"不用的后缀");
    for (int code : {30, 136, 163})
        Info(project.get())->SetInfo(Key(code), L"1.3", L"调差系数");

    qxtest::LogCapture log;
    UpdateCoefficients(project.get(), conditions, *CoefficientSettings());
    ASSERT_EQ(service->calls.size(), 10u);
    for (const auto& c : cases)
        EXPECT_EQ(Info(project.get())->GetInfo(Key(c.code), L"<missing>"), c.stored) << c.code;
    EXPECT_EQ(Info(project.get())->GetInfo(Key(136), L"<missing>"), L"1.3");
    EXPECT_EQ(conditions.at(L"配置文件路径"), RuleFile(L"价差系数2018"));
    const std::pair<int, std::wstring> skipped[] = {{30, RuleFile(L"人材机调整系数2018") + L"：系数“" + Key(30) + L"”的值“不调整”"},
                                                    {163, RuleFile(L"价差系数2018") + L"：系数“" + Key(163) + L"”的值“”"}};
    for (const auto& [code, start] : skipped) {
        int lines = 0;
        for (const std::wstring& line : log.lines())
            lines += line.find(start) != std::wstring::npos;
        EXPECT_EQ(lines, 1) << code;
    }
}

TEST_F(CoefficientTest, EmptyRateFileItemsStillAsk)
{
    Info(project.get())->SetInfo(Key(160), L"", L"");
    Info(project.get())->RemoveInfo(Key(172));
    Info(project.get())->SetBillProjectStyle(0);
    Info(project.get())->SetProfession(1);
    UpdateCoefficients(project.get(), conditions, *CoefficientSettings());
    ASSERT_EQ(service->calls.size(), 10u);
    const std::wstring bare = CConfigToolkit::GetSystemDirectory() + L"Template\\工程方案模板\\费率配置\\.xmd";
    for (const auto& [question, file] : Questions())
        EXPECT_EQ(file, bare) << question;
}

TEST_F(CoefficientTest, WithoutTheServiceNothingChanges)
{
    host.reset();
    CModuleHost bare(CModuleHost::Services{});
    Info(project.get())->SetBillProjectStyle(0);
    Info(project.get())->SetInfo(Key(65), L"1.2", L"调差系数");
    const std::vector<std::wstring> before = Info(project.get())->GetInfoKeys();
    UpdateCoefficients(project.get(), conditions, *CoefficientSettings());
    EXPECT_EQ(Info(project.get())->GetInfoKeys(), before);
    EXPECT_EQ(Info(project.get())->GetInfo(Key(65), L""), L"1.2");
}

TEST_F(CoefficientTest, AServiceFailurePassesToTheCaller)
{
    Info(project.get())->SetBillProjectStyle(0);
    service->answers[Key(29)].throws = true;
    EXPECT_THROW(UpdateCoefficients(project.get(), conditions, *CoefficientSettings()), tessel::Exception);
    EXPECT_EQ(service->calls.size(), 3u) << "nothing is asked after the failure";
}

// A generation project: 安装 layer with two divisions; only the nodes three levels
// below the layer are asked about, by name, and their answers reach every node below.
class GenerationTest : public CoefficientTest {
protected:
    void SetUp() override
    {
        CoefficientTest::SetUp();
        Info(project.get())->SetBillProjectStyle(5);
        Info(project.get())->SetProfession(2);
        IItemLayerManager* layer = project->GetTableContainer()->GetItemLayer(0x100);
        ASSERT_NE(layer, nullptr);
        IItemLayerNode* one = Node(layer->InsertItem(0), L"热力系统");          // depth 1
        IItemLayerNode* boiler = Node(one->InsertSubNode(0), L"锅炉机组");       // depth 2
        steam = Node(boiler->InsertSubNode(0), L"锅炉本体");                     // depth 3
        deep = Node(steam->InsertSubNode(0), L"钢结构");                         // depth 4
        deeper = Node(deep->InsertSubNode(0), L"平台扶梯");                      // depth 5
        fan = Node(boiler->InsertSubNode(1), L"风机");                           // depth 3
        IItemLayerNode* two = Node(layer->InsertItem(1), L"燃料供应系统");       // depth 1
        IItemLayerNode* coal = Node(two->InsertSubNode(0), L"输煤");             // depth 2
        belt = Node(coal->InsertSubNode(0), L"带式输送机");                      // depth 3
        middle = boiler;
    }
    IItemLayerNode* Node(IItemLayerNode* node, const std::wstring& name)
    {
        node->SetName(name);
        node->SetNumField(3, 1.5);
        node->SetNumField(4, 1.5);
        return node;
    }

    IItemLayerNode* middle = nullptr;
    IItemLayerNode* steam = nullptr;
    IItemLayerNode* deep = nullptr;
    IItemLayerNode* deeper = nullptr;
    IItemLayerNode* fan = nullptr;
    IItemLayerNode* belt = nullptr;
};

TEST_F(GenerationTest, TheLayerWalkAsksDepthThreeByNameAndPushesAnswersDown)
{
    service->answers[Key(176)] = Answer::Formula(L"1.08");
    UpdateCoefficients(project.get(), conditions, *CoefficientSettings());

    std::vector<std::wstring> asked;
    std::vector<std::wstring> names;
    for (const auto& call : service->calls) {
        asked.push_back(call.code);
        const auto name = call.conditions.find(L"项目名称");
        names.push_back(name == call.conditions.end() ? L"<none>" : name->second);
        EXPECT_EQ(call.conditions.at(L"配置文件路径"), RuleFile(L"人材机调整系数2018"));
    }
    EXPECT_EQ(asked, (std::vector<std::wstring>{Key(63), Key(65), Key(29), Key(30), Key(176), Key(176), Key(176)}));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"<none>", L"<none>", L"<none>", L"<none>", L"锅炉本体", L"风机",
                                                L"带式输送机"}));
    EXPECT_EQ(conditions.count(L"项目名称"), 0u);

    for (IItemLayerNode* node : {steam, deep, deeper, fan, belt}) {
        EXPECT_EQ(node->GetNumField(3), 1.08) << node->GetName();
        EXPECT_EQ(node->GetNumField(4), 1.08) << node->GetName();
        EXPECT_EQ(node->GetNumField(2), 1.0) << node->GetName();
    }
    EXPECT_EQ(middle->GetNumField(3), 1.5) << "a node above depth 3 keeps its own";
}

TEST_F(GenerationTest, ALayerAnswerWithoutANumberLeavesTheRows)
{
    service->answers[Key(176)] = Answer::Formula(L"不调整");
    UpdateCoefficients(project.get(), conditions, *CoefficientSettings());
    for (IItemLayerNode* node : {steam, deep, deeper, fan, belt})
        EXPECT_EQ(node->GetNumField(3), 1.5) << node->GetName();
    EXPECT_EQ(conditions.count(L"项目名称"), 0u);
}

TEST_F(GenerationTest, UnitCapacityFallsBackToTheCapacity)
{
    const struct {
        const char* name;
        std::wstring unit;
        std::wstring asked;
    } cases[] = {{"empty", L"", L"600"}, {"given", L"300", L"300"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service->calls.clear();
        auto settings = CoefficientSettings();
        settings->put(L"本期单台容量", c.unit);
        settings->put(L"本期容量", L"600");
        UpdateCoefficients(project.get(), conditions, *settings);
        ASSERT_FALSE(service->calls.empty());
        for (const auto& call : service->calls)
            EXPECT_EQ(call.conditions.at(L"本期单台容量"), c.asked);
    }
}

TEST_F(GenerationTest, AnAnswerNotFoundLeavesTheRowAndTheNameIsRemovedAfterEachRow)
{
    // Only 风机 is found; a node the service fails on still loses its name.
    service->answers[Key(176)] = Answer::Formula(L"0.9");
    struct OnlyFan : CRecordingTemplateConfigService {
        bool FindFormula(const std::wstring& code, const std::wstring& reserved, ConditionMap& map,
                         std::wstring& value, std::wstring& suffix) override
        {
            const bool found = CRecordingTemplateConfigService::FindFormula(code, reserved, map, value, suffix);
            const auto name = map.find(L"项目名称");
            return found && name != map.end() && name->second == L"风机";
        }
    };
    auto only = std::make_shared<OnlyFan>();
    only->answers = service->answers;
    host.reset();
    CModuleHost other(CModuleHost::Services{{TemplateServiceName, only}});
    UpdateCoefficients(project.get(), conditions, *CoefficientSettings());
    EXPECT_EQ(fan->GetNumField(3), 0.9);
    EXPECT_EQ(steam->GetNumField(3), 1.5);
    EXPECT_EQ(belt->GetNumField(4), 1.5);
    EXPECT_EQ(conditions.count(L"项目名称"), 0u);

    only->answers[Key(176)].throws = true;
    EXPECT_THROW(UpdateCoefficients(project.get(), conditions, *CoefficientSettings()), tessel::Exception);
    EXPECT_EQ(conditions.count(L"项目名称"), 0u);
}

TEST_F(GenerationTest, AProjectWithoutTheLayerGetsItsResourceCoefficientsOnly)
{
    CProjectFixture fixture("<CommonPart><ProjectInfo><Item Key=\"专业类型\" Value=\"发电\"/>"
                            "<Item Key=\"项目类型\" Value=\"火力发电工程\"/></ProjectInfo></CommonPart>"
                            "<Tables><ItemLayer Kind=\"64\" Name=\"建筑\"/></Tables>");
    ASSERT_TRUE(fixture.loaded);
    ASSERT_EQ(Info(fixture.project.get())->GetProfession(), 2);
    service->answers[Key(65)] = Answer::Formula(L"1.1");
    UpdateCoefficients(fixture.project.get(), conditions, *CoefficientSettings());
    EXPECT_EQ(service->Lookups(), (std::vector<std::wstring>{L"FindFormula " + Key(63), L"FindFormula " + Key(65),
                                                             L"FindFormula " + Key(29), L"FindFormula " + Key(30)}));
    EXPECT_EQ(Info(fixture.project.get())->GetInfo(Key(65), L""), L"1.1");
}

TEST(LayerCoefficients, NullLayersNodesAndRowsDoNothing)
{
    ConditionMap conditions;
    SetTableCoefficients(static_cast<IItemLayerManager*>(nullptr), 176, conditions, 1);
    SetTableCoefficients(static_cast<IItemLayerNode*>(nullptr), 176, conditions, 1);
    SetRowCoefficient(nullptr, 1.0);
    EXPECT_TRUE(conditions.empty());
}

TEST(LayerCoefficients, ARowCoefficientReachesEveryNodeBelowAndNoBillItem)
{
    ProjectPtr project(BILLAPI_NewBillProject());
    IItemLayerNode* row = project->GetTableContainer()->GetItemLayer(0x100)->InsertItem(0);
    IItemLayerNode* a = row->InsertSubNode(0);
    IItemLayerNode* b = a->InsertSubNode(0);
    IItemLayerNode* c = row->InsertSubNode(1);
    row->InsertBillItem(0)->SetQuantity(3);
    SetRowCoefficient(row, 0.85);
    for (IItemLayerNode* node : {row, a, b, c}) {
        EXPECT_EQ(node->GetNumField(3), 0.85);
        EXPECT_EQ(node->GetNumField(4), 0.85);
        EXPECT_EQ(node->GetNumField(2), 1.0);
        EXPECT_EQ(node->GetNumField(1), 0.0);
    }
    EXPECT_EQ(row->GetBillItem(0)->GetQuantity(), 3.0);
}

} // namespace
