// The builders that only load: item-division layers, parameters, the loan-interest
// formula table and the survey, design and supervision fee tables, with their bad input.

#include "FakeProject.h"
#include "TemplateTestSupport.h"

#include "templates/CBuildParamTemplate.h"
#include "templates/CItemLayerBuildTemplateDataObject.h"
#include "templates/CJdlxFormulaTableTemplate.h"
#include "templates/CKcSjJlfTemplate.h"
#include "templates/TemplateFileReader.h"
#include "vemo/model/Enums.h"

#include <gtest/gtest.h>

namespace {

using namespace templatetest;

std::vector<std::wstring> TopNames(VemoProjectLib::IItemLayerManager* layer)
{
    std::vector<std::wstring> names;
    for (int i = 0; i < layer->GetItemCount(); ++i)
        names.push_back(layer->GetItem(i)->GetName());
    return names;
}

TEST(ItemLayerBuilder, ReplacesTheLayerOfItsKind)
{
    ProjectPtr project = NewProject(L"招标控制价", L"变电");
    VemoProjectLib::IItemLayerManager* building = project->GetTableContainer()->GetItemLayer(VemoProjectLib::kLayerBuilding);
    building->InsertItem(0)->SetName(L"标准模板中的旧节点");
    CItemLayerBuildTemplateDataObject builder(project.get(), VemoProjectLib::kLayerBuilding);
    std::wstring error;
    ASSERT_TRUE(builder.Build(Fixture("建筑项目划分模板.xml"), error));
    EXPECT_EQ(error, L"");
    EXPECT_EQ(TopNames(building), (std::vector<std::wstring>{L"主要生产工程", L"辅助生产工程"}));
    EXPECT_EQ(building->GetItem(0)->GetSubNode(0)->GetName(), L"主控通信楼");
    EXPECT_EQ(building->GetKind(), VemoProjectLib::kLayerBuilding);
    EXPECT_EQ(TopNames(project->GetTableContainer()->GetItemLayer(VemoProjectLib::kLayerInstall)),
              std::vector<std::wstring>{}) << "only its own layer";
}

TEST(ItemLayerBuilder, AMissingOrUnreadableTemplateLeavesTheLayerAsItWas)
{
    ProjectPtr project = NewProject(L"招标控制价", L"变电");
    VemoProjectLib::IItemLayerManager* install = project->GetTableContainer()->GetItemLayer(VemoProjectLib::kLayerInstall);
    install->InsertItem(0)->SetName(L"主变压器系统");
    CItemLayerBuildTemplateDataObject builder(project.get(), VemoProjectLib::kLayerInstall);
    for (const char* fixture : {"没有这个文件.xml", "损坏模板.xml"}) {
        qxtest::LogCapture log;
        std::wstring error;
        EXPECT_TRUE(builder.Build(Fixture(fixture), error)) << fixture;
        EXPECT_EQ(error, L"");
        EXPECT_EQ(TopNames(install), std::vector<std::wstring>{L"主变压器系统"}) << fixture;
        if (std::string(fixture) == "损坏模板.xml") {
            ASSERT_EQ(LogMessages(log).size(), 1u);
            EXPECT_EQ(LogMessages(log)[0].find(Fixture(fixture) + L"未读入："), 0u) << "with the reason";
        }
    }
    CItemLayerBuildTemplateDataObject absent(project.get(), 0x800);
    std::wstring error;
    EXPECT_TRUE(absent.Build(Fixture("建筑项目划分模板.xml"), error)) << "a project without that layer";
}

TEST(ItemLayerBuilder, EmptiesBeforeReadingAndPutsBackWhatARefusedFileWouldHaveLost)
{
    CFakeProject project;
    project.tables.building.name = L"建筑";
    CItemLayerBuildTemplateDataObject builder(&project, VemoProjectLib::kLayerBuilding);
    std::wstring error;
    ASSERT_TRUE(builder.Build(Fixture("建筑项目划分模板.xml"), error));
    EXPECT_EQ(project.tables.building.calls, (std::vector<std::wstring>{L"Clear", L"Read ItemLayer"}));

    // A whole project is no component: the stream refuses it when it opens, before
    // anything is cleared.
    project.tables.building.name = L"标准模板的建筑层";
    project.tables.building.calls.clear();
    {
        qxtest::LogCapture log;
        ASSERT_TRUE(builder.Build(Fixture("整个工程文件.xml"), error));
        EXPECT_EQ(project.tables.building.name, L"标准模板的建筑层") << "a refused file never empties the layer";
        EXPECT_TRUE(project.tables.building.calls.empty());
        ASSERT_EQ(LogMessages(log).size(), 1u);
        EXPECT_EQ(LogMessages(log)[0].find(Fixture("整个工程文件.xml") + L"未读入："), 0u);
    }

    // A component of another kind opens and is refused only when it is read into the
    // model's layer: the layer was cleared by then and gets its content back.
    ProjectPtr real = NewProject(L"招标控制价", L"变电");
    CItemLayerBuildTemplateDataObject realBuilder(real.get(), VemoProjectLib::kLayerBuilding);
    ASSERT_TRUE(realBuilder.Build(Fixture("建筑项目划分模板.xml"), error));
    VemoProjectLib::IItemLayerManager* building = real->GetTableContainer()->GetItemLayer(VemoProjectLib::kLayerBuilding);
    ASSERT_EQ(building->GetItemCount(), 2);
    qxtest::LogCapture log;
    ASSERT_TRUE(realBuilder.Build(Fixture("措施建筑项目划分模板.xml"), error));
    ASSERT_EQ(building->GetItemCount(), 2) << "the cleared layer is put back";
    EXPECT_EQ(building->GetItem(0)->GetName(), L"主要生产工程");
    ASSERT_EQ(LogMessages(log).size(), 1u);
    EXPECT_EQ(LogMessages(log)[0].find(Fixture("措施建筑项目划分模板.xml") + L"未读入："), 0u);
}

TEST(ParameterBuilder, ReadsIntoTheTableWithoutEmptyingItFirst)
{
    CFakeProject fake;
    CBuildParamTemplate builder(&fake, nullptr, nullptr);
    std::wstring error;
    ASSERT_TRUE(builder.Build(Fixture("工程参数模板.xml"), error));
    EXPECT_EQ(fake.common.parameters.calls, std::vector<std::wstring>{L"Read ParameterTable"});

    ProjectPtr project = NewProject(L"初设概算", L"线路");
    CBuildParamTemplate real(project.get(), nullptr, NewSettings());
    ASSERT_TRUE(real.Build(Fixture("工程参数模板.xml"), error));
    VemoProjectLib::IParameter* length = project->GetCommonPart()->GetParameterTable()->Find(L"XLCD");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->GetValue(), L"38.6");
    EXPECT_TRUE(real.Build(Fixture("损坏模板.xml"), error)) << "an unreadable template is nothing to load";
    EXPECT_NE(project->GetCommonPart()->GetParameterTable()->Find(L"XLCD"), nullptr);
}

TEST(LoanInterestBuilder, ReadsTheFormulaTableOrStopsTheRunWithAReason)
{
    ProjectPtr project = NewProject(L"初设概算", L"线路");
    VemoProjectLib::ICostTable* formulas = Info(project.get())->GetLoanInterestTable()->GetFormulaData();
    CJdlxFormulaTableTemplate builder(project.get());
    std::wstring error;
    ASSERT_TRUE(builder.Build(Fixture("建贷利息模板.xml"), error));
    ASSERT_EQ(formulas->GetRootRecord()->GetChildCount(), 2);
    EXPECT_EQ(formulas->GetRootRecord()->GetChild(0)->GetFormula(), L"DKJE*0.5*LL");

    struct Row {
        const char* fixture;
        const wchar_t* reason;
    };
    const Row rows[] = {
        {"损坏模板.xml", L""},
        {"整个工程文件.xml", L"BillProject"},
        {"勘察费模板.xml", L"SurveyFeeTable"},
    };
    for (const Row& row : rows) {
        error.clear();
        EXPECT_FALSE(builder.Build(Fixture(row.fixture), error)) << row.fixture;
        EXPECT_NE(error.find(Fixture(row.fixture)), std::wstring::npos) << error;
        EXPECT_NE(error.find(row.reason), std::wstring::npos) << error;
        EXPECT_EQ(formulas->GetRootRecord()->GetChildCount(), 2) << "left as it was: " << row.fixture;
    }
    EXPECT_TRUE(builder.Build(Fixture("没有这个文件.xml"), error));

    CFakeProject withoutTable;
    CJdlxFormulaTableTemplate noTable(&withoutTable);
    error.clear();
    EXPECT_FALSE(noTable.Build(Fixture("建贷利息模板.xml"), error));
    EXPECT_NE(error.find(L"建设期贷款利息表"), std::wstring::npos) << error;
}

TEST(FeeRateBuilders, EachReadsItsOwnTableFromItsOwnComponent)
{
    ProjectPtr project = NewProject(L"初设概算", L"线路");
    VemoProjectLib::ITableContainer* tables = project->GetTableContainer();
    struct Row {
        int kind;
        const char* fixture;
        VemoProjectLib::ICostTable* table;
        const wchar_t* code;
    };
    const Row rows[] = {
        {1, "勘察费模板.xml", tables->GetSurveyFeeTable(), L"KC01"},
        {2, "设计费模板.xml", tables->GetDesignFeeTable(), L"SJ01"},
        {3, "监理费模板.xml", tables->GetSupervisionFeeTable(), L"JL01"},
    };
    for (const Row& row : rows) {
        CKcSjJlfTemplate builder(project.get(), row.kind, nullptr, NewSettings());
        std::wstring error;
        ASSERT_TRUE(builder.Build(Fixture(row.fixture), error)) << row.fixture;
        ASSERT_NE(row.table->GetRootRecord()->GetChild(0), nullptr) << row.fixture;
        EXPECT_EQ(row.table->GetRootRecord()->GetChild(0)->GetCode(), row.code);

        // Another fee table's template, or no XML at all, stops the run.
        for (const char* wrong : {row.kind == 1 ? "设计费模板.xml" : "勘察费模板.xml", "损坏模板.xml"}) {
            error.clear();
            EXPECT_FALSE(builder.Build(Fixture(wrong), error)) << row.fixture << " given " << wrong;
            EXPECT_NE(error.find(Fixture(wrong)), std::wstring::npos) << error;
            EXPECT_EQ(row.table->GetRootRecord()->GetChild(0)->GetCode(), row.code) << "unchanged";
        }
    }
    CKcSjJlfTemplate other(project.get(), 4, nullptr, nullptr);
    std::wstring error;
    EXPECT_TRUE(other.Build(Fixture("勘察费模板.xml"), error)) << "another fee kind is nothing to do";
}

} // namespace
