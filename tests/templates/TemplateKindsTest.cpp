// The kind tables, template names and profession texts that decide which template file
// fills which table and under which 专业归属 its rows are matched.

#include "templates/CBuildParamTemplate.h"
#include "templates/CCostRecordBuildTemplateDataObject.h"
#include "templates/CItemLayerBuildTemplateDataObject.h"
#include "templates/CJdlxFormulaTableTemplate.h"
#include "templates/CKcSjJlfTemplate.h"
#include "templates/CReckonTableBuildTemplateDataObject.h"
#include "templates/RecordConditions.h"
#include "templates/TemplateKinds.h"
#include "vemo/model/Enums.h"

#include <gtest/gtest.h>

namespace {

struct KindRow {
    unsigned flag;
    const wchar_t* category;
    const wchar_t* templateName;
};

const KindRow LayerRows[] = {
    {0x1, L"线路", L"线路项目划分模板"},
    {0x2, L"余物清理建筑", L"余物清理建筑项目划分模板"},
    {0x4, L"余物清理安装", L"余物清理安装项目划分模板"},
    {0x8, L"余物清理", L"余物清理项目划分模板"},
    {0x20, L"措施二拆除", L"措施二拆除项目划分模板"},
    {0x40, L"建筑", L"建筑项目划分模板"},
    {0x80, L"措施二线路", L"措施二线路项目划分模板"},
    {0x100, L"安装", L"安装项目划分模板"},
    {0x200, L"拆除", L"拆除项目划分模板"},
    {0x1000, L"措施二建筑", L"措施二建筑项目划分模板"},
    {0x2000, L"其他计日工", L"其他计日工项目划分模板"},
    {0x8000, L"措施二安装", L"措施二安装项目划分模板"},
    {0x10000, L"组合件", L"组合件项目划分模板"},
};

const KindRow CostRows[] = {
    {0x1, L"措施建筑", L"措施建筑项目划分模板"},
    {0x2, L"措施安装", L"措施安装项目划分模板"},
    {0x4, L"措施线路", L"措施线路项目划分模板"},
    {0x8, L"措施拆除", L"措施拆除项目划分模板"},
    {0x10, L"其他招标", L"其他招标项目划分模板"},
    {0x20, L"其他投标", L"其他投标项目划分模板"},
    {0x40, L"规费建筑", L"规费建筑费用模板"},
    {0x80, L"规费安装", L"规费安装费用模板"},
    {0x100, L"规费线路", L"规费线路费用模板"},
    {0x200, L"规费拆除", L"规费拆除费用模板"},
    {0x400, L"工程费用", L"工程费用费用模板"},
    {0x4000, L"辅助费用", L"辅助费用模板"},
    {0x8000, L"其他费用", L"其他费用模板"},
    {0x10000, L"场地征用费", L"场地征用费模板"},
    {0x20000, L"总算表", L"总算表模板"},
    {0x100000, L"编制期价差建筑", L"编制期价差建筑费用模板"},
    {0x200000, L"编制期价差安装", L"编制期价差安装费用模板"},
    {0x400000, L"编制期价差线路", L"编制期价差线路费用模板"},
};

TEST(TemplateKinds, LayerKindsNameTheirCategoryAndTemplate)
{
    ASSERT_EQ(ItemLayerTemplateKinds().size(), std::size(LayerRows));
    for (const KindRow& row : LayerRows) {
        CItemLayerBuildTemplateDataObject builder(nullptr, row.flag);
        EXPECT_EQ(builder.GetCategoryName(), row.category) << row.flag;
        EXPECT_EQ(builder.GetTemplateName(), row.templateName) << row.flag;
        EXPECT_EQ(GetItemLayerKindName(row.flag), row.category);
        EXPECT_EQ(GetItemLayerKindName(row.flag), VemoProjectLib::bpBillItemTypeEnumToText(row.flag))
            << "the model library names the kind alike";
    }
    for (unsigned other : {0x0u, 0x10u, 0x400u, 0x800u, 0x4000u, 0x20000u, 0x41u})
        EXPECT_EQ(GetItemLayerKindName(other), L"") << other;
    EXPECT_EQ(CItemLayerBuildTemplateDataObject(nullptr, 0x10).GetTemplateName(), L"");
}

TEST(TemplateKinds, CostKindsNameTheirCategoryAndTemplate)
{
    ASSERT_EQ(CostTemplateKinds().size(), std::size(CostRows));
    for (const KindRow& row : CostRows) {
        CCostRecordBuildTemplateDataObject builder(nullptr, row.flag, nullptr, nullptr);
        EXPECT_EQ(builder.GetCategoryName(), row.category) << row.flag;
        EXPECT_EQ(builder.GetTemplateName(), row.templateName) << row.flag;
        EXPECT_EQ(GetCostKindName(row.flag), VemoProjectLib::bpBillItemCostTypeEnumToText(row.flag))
            << "the 费用类型 condition uses the model's text of the same kind";
    }
    for (unsigned other : {0x0u, 0x800u, 0x1000u, 0x2000u, 0x40000u, 0x80000u, 0x3u})
        EXPECT_EQ(GetCostKindName(other), L"") << other;
}

TEST(TemplateKinds, SingleTableBuildersHaveFixedNamesAndNoCategory)
{
    CReckonTableBuildTemplateDataObject reckon(nullptr, nullptr, nullptr);
    CBuildParamTemplate parameters(nullptr, nullptr, nullptr);
    CJdlxFormulaTableTemplate loan(nullptr);
    const std::pair<const IBuildTemplateData*, const wchar_t*> rows[] = {
        {&reckon, L"取费表模板"},
        {&parameters, L"工程参数模板"},
        {&loan, L"建贷利息模板"},
    };
    for (const auto& [builder, name] : rows) {
        EXPECT_EQ(builder->GetTemplateName(), name);
        EXPECT_EQ(builder->GetCategoryName(), L"") << name;
    }
    const std::pair<int, const wchar_t*> fees[] = {
        {1, L"勘察费模板"}, {2, L"设计费模板"}, {3, L"监理费模板"}, {0, L""}, {4, L""}, {-1, L""}};
    for (const auto& [kind, name] : fees) {
        CKcSjJlfTemplate builder(nullptr, kind, nullptr, nullptr);
        EXPECT_EQ(builder.GetTemplateName(), name) << kind;
        EXPECT_EQ(builder.GetCategoryName(), L"");
    }
}

TEST(TemplateKinds, ProfessionOwnerOfCostAndFeeTables)
{
    const std::pair<unsigned, const wchar_t*> costs[] = {
        {0x1, L"建筑"}, {0x40, L"建筑"}, {0x100000, L"建筑"}, {0x2, L"安装"}, {0x80, L"安装"},
        {0x200000, L"安装"}, {0x4, L"线路"}, {0x100, L"线路"}, {0x400000, L"线路"}, {0x8, L"拆除"},
        {0x200, L"拆除"}, {0x10, L""}, {0x20, L""}, {0x400, L""}, {0x8000, L""}, {0x20000, L""}, {0, L""},
    };
    for (const auto& [kind, name] : costs)
        EXPECT_EQ(GetCostProfessionName(kind), name) << kind;
    const std::pair<int, const wchar_t*> fees[] = {
        {1, L"建筑"}, {2, L"安装"}, {3, L"线路"}, {4, L"余物清理"}, {5, L"检修"}, {6, L"计日工"},
        {7, L"余物清理建筑"}, {8, L"余物清理安装"}, {0, L""}, {9, L""}, {-1, L""},
    };
    for (const auto& [number, name] : fees)
        EXPECT_EQ(GetReckonProfessionName(number), name) << number;
}

} // namespace
