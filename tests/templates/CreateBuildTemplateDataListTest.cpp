// Which builders a new project gets, in which order, and which of them hold the
// template configuration service.

#include "TemplateTestSupport.h"

#include "templates/CItemLayerBuildTemplateDataObject.h"
#include "templates/CJdlxFormulaTableTemplate.h"
#include "templates/CreateBuildTemplateDataList.h"
#include "vemo/model/Enums.h"

#include <gtest/gtest.h>

namespace {

using namespace templatetest;

const std::vector<std::wstring> EveryProject = {
    L"取费表模板",
    L"建筑项目划分模板", L"安装项目划分模板", L"线路项目划分模板", L"拆除项目划分模板",
    L"余物清理建筑项目划分模板", L"余物清理安装项目划分模板", L"余物清理项目划分模板",
    L"措施建筑项目划分模板", L"措施安装项目划分模板", L"措施线路项目划分模板", L"措施拆除项目划分模板",
    L"措施二建筑项目划分模板", L"措施二安装项目划分模板", L"措施二线路项目划分模板", L"措施二拆除项目划分模板",
    L"规费建筑费用模板", L"规费安装费用模板", L"规费线路费用模板", L"规费拆除费用模板",
    L"其他投标项目划分模板", L"其他招标项目划分模板",
    L"其他计日工项目划分模板",
    L"工程费用费用模板",
};

std::vector<std::wstring> BudgetPhase(bool line)
{
    std::vector<std::wstring> names = {
        L"总算表模板", L"工程参数模板", L"建贷利息模板",
        L"辅助费用模板", L"场地征用费模板", L"其他费用模板",
        L"勘察费模板", L"设计费模板",
    };
    if (line)
        names.push_back(L"监理费模板");
    names.insert(names.end(), {L"编制期价差建筑费用模板", L"编制期价差安装费用模板", L"编制期价差线路费用模板"});
    return names;
}

std::vector<std::wstring> Concat(std::vector<std::wstring> a, const std::vector<std::wstring>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::wstring> Names(const std::vector<IBuildTemplateData*>& list)
{
    std::vector<std::wstring> names;
    for (const IBuildTemplateData* builder : list)
        names.push_back(builder->GetTemplateName());
    return names;
}

struct ListGuard {
    std::vector<IBuildTemplateData*> list;
    ~ListGuard() { DestroyBuildTemplateDataList(list); }
};

TEST(CreateBuildTemplateDataList, AppendsTheBuildersOfTheProjectInTheirFixedOrder)
{
    struct Row {
        const wchar_t* projectType;
        const wchar_t* profession;
        const wchar_t* edition;
        std::vector<std::wstring> expected;
    };
    const std::vector<std::wstring> pelorin = {L"组合件项目划分模板"};
    const Row rows[] = {
        {L"招标控制价", L"变电", L"", EveryProject},
        {L"投标报价", L"线路", L"", EveryProject},
        {L"工程量清单", L"发电", L"", EveryProject},
        {L"招标控制价", L"线路", L"Pelorin", Concat(EveryProject, pelorin)},
        {L"招标控制价", L"线路", L"Pelorin ", EveryProject},
        {L"招标控制价", L"线路", L"pelorin", EveryProject},
        {L"初设概算", L"变电", L"", Concat(EveryProject, BudgetPhase(false))},
        {L"施工图预算", L"发电", L"", Concat(EveryProject, BudgetPhase(false))},
        {L"初设概算", L"线路", L"", Concat(EveryProject, BudgetPhase(true))},
        {L"全口径预算", L"线路", L"Pelorin", Concat(Concat(EveryProject, BudgetPhase(true)), pelorin)},
    };
    for (const Row& row : rows) {
        ProjectPtr project = NewProject(row.projectType, row.profession);
        Info(project.get())->SetInfo(VemoProjectLib::ProjectInfoEnumToText(95), row.edition, L"");
        ListGuard guard;
        CreateBuildTemplateDataList(guard.list, project.get(), NewSettings());
        EXPECT_EQ(Names(guard.list), row.expected) << row.projectType << " " << row.profession << " [" << row.edition << "]";
    }
    EXPECT_EQ(EveryProject.size(), 24u);
    EXPECT_EQ(EveryProject.size() + BudgetPhase(false).size(), 35u);
    EXPECT_EQ(EveryProject.size() + BudgetPhase(true).size(), 36u);
}

TEST(CreateBuildTemplateDataList, AppendsToWhatTheListHolds)
{
    ProjectPtr project = NewProject(L"招标控制价", L"变电");
    ListGuard guard;
    CreateBuildTemplateDataList(guard.list, project.get(), NewSettings());
    CreateBuildTemplateDataList(guard.list, project.get(), NewSettings());
    EXPECT_EQ(guard.list.size(), 48u);
    DestroyBuildTemplateDataList(guard.list);
    EXPECT_TRUE(guard.list.empty());
}

TEST(CreateBuildTemplateDataList, GivesTheHostsServiceToTheBuildersThatTakeIt)
{
    auto service = std::make_shared<CRecordingTemplateConfigService>();
    CModuleHost host(service);
    ProjectPtr project = NewProject(L"初设概算", L"线路");
    ListGuard guard;
    CreateBuildTemplateDataList(guard.list, project.get(), NewSettings());
    ASSERT_EQ(guard.list.size(), 36u);
    for (const IBuildTemplateData* builder : guard.list) {
        const std::wstring name = builder->GetTemplateName();
        if (dynamic_cast<const CItemLayerBuildTemplateDataObject*>(builder) ||
            dynamic_cast<const CJdlxFormulaTableTemplate*>(builder))
            EXPECT_EQ(builder->GetTemplateConfigService(), nullptr) << name;
        else
            EXPECT_EQ(builder->GetTemplateConfigService(), service) << name;
    }
}

TEST(CreateBuildTemplateDataList, WithoutTheServiceNoBuilderHoldsOne)
{
    CModuleHost host(nullptr);
    ProjectPtr project = NewProject(L"招标控制价", L"变电");
    ListGuard guard;
    CreateBuildTemplateDataList(guard.list, project.get(), NewSettings());
    for (const IBuildTemplateData* builder : guard.list)
        EXPECT_EQ(builder->GetTemplateConfigService(), nullptr) << builder->GetTemplateName();
}

} // namespace
