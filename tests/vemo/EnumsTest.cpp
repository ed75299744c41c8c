// The converters, both ways, on the values the callers use.

#include "VemoTestUtil.h"

#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfoItems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace VemoProjectLib;

namespace {

TEST(Enums, ItemNumbersTheCallersUseHaveDistinctKeys)
{
    const struct {
        int item;
        const wchar_t* text;
    } rows[] = {
        {4, L"清单规范"}, {8, L"工程所在地"}, {11, L"本期容量"}, {12, L"本期台数"}, {13, L"本期单台容量"},
        {22, L"创建日期"}, {81, L"组价方式"}, {98, L"保存软件版本"}, {117, L"工程密码"}, {118, L"工程只读密码"},
        {161, L"计税方式"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ProjectInfoEnumToText(row.item), row.text);
        EXPECT_EQ(TextToProjectInfoEnum(row.text, 0), row.item);
    }
    std::set<std::wstring> texts;
    for (int item : {4, 8, 11, 12, 13, 22, 29, 30, 63, 65, 67, 81, 95, 96, 97, 98, 110, 117, 118, 134, 136, 145,
                     146, 160, 161, 163, 164, 165, 172, 176, 186, 187}) {
        SCOPED_TRACE(item);
        const std::wstring& text = ProjectInfoEnumToText(item);
        EXPECT_FALSE(text.empty());
        EXPECT_TRUE(texts.insert(text).second) << "duplicate key text";
        EXPECT_EQ(TextToProjectInfoEnum(text, -1), item);
    }
    EXPECT_EQ(TextToProjectInfoEnum(L"没有这一项", 0), 0);
    EXPECT_EQ(&ProjectInfoEnumToText(4), &ProjectInfoEnumToText(4)) << "texts are static";
}

// Every name of vemo/model/ProjectInfoItems.h is the item of its key text.
TEST(Enums, NamedItemNumbersAreTheItemsOfTheirKeys)
{
    const struct {
        ProjectInfoItem item;
        const wchar_t* text;
    } rows[] = {
        {kInfoBillStandard, L"清单规范"}, {kInfoLocation, L"工程所在地"}, {kInfoPhaseCapacity, L"本期容量"},
        {kInfoPhaseUnits, L"本期台数"}, {kInfoPhaseUnitCapacity, L"本期单台容量"}, {kInfoCreationDate, L"创建日期"},
        {kInfoModifiedDate, L"修改日期"}, {kInfoMaterialAdjustment, L"材料调差系数"},
        {kInfoMachineryAdjustment, L"机械调差系数"}, {kInfoBuildingLabourAdjustment, L"建筑人工调差系数"},
        {kInfoLabourAdjustment, L"人工调差系数"}, {kInfoLabourPriceDifference, L"人工价差系数"},
        {kInfoPricingMethod, L"组价方式"}, {kInfoRegionalEdition, L"软件地区版本"},
        {kInfoConvertedFromBill, L"工程量清单转换"}, {kInfoOwnerMaterialInUnitPrice, L"甲供材料计入综合单价"},
        {kInfoSavedVersion, L"保存软件版本"}, {kInfoBillName, L"工程量清单名称"}, {kInfoProjectPassword, L"工程密码"},
        {kInfoReadOnlyPassword, L"工程只读密码"}, {kInfoMaterialPriceDifference, L"材料价差系数"},
        {kInfoMachineryPriceDifference, L"机械价差系数"}, {kInfoContingencyRate, L"基本预备费费率"},
        {kInfoOwnerMaterialTaxed, L"甲供材料是否计取税金"}, {kInfoAdjustmentFile, L"人材机调整系数文件"},
        {kInfoTaxMethod, L"计税方式"}, {kInfoBuildingLabourPriceDifference, L"建筑人工价差系数"},
        {kInfoBuildingMaterialPriceDifference, L"建筑材料价差系数"},
        {kInfoBuildingMachineryPriceDifference, L"建筑机械价差系数"}, {kInfoPriceDifferenceFile, L"价差系数文件"},
        {kInfoUnitCapacityCoefficient, L"机组容量调整系数"}, {kInfoSpecialRegion, L"特殊地区"},
        {kInfoBudgetWord, L"造价类型"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.item));
        EXPECT_EQ(ProjectInfoEnumToText(row.item), row.text);
        EXPECT_EQ(TextToProjectInfoEnum(row.text, 0), row.item);
    }
}

TEST(Enums, TypedConvertersBothWays)
{
    using ToText = const std::wstring& (*)(int);
    using FromText = int (*)(const std::wstring&, int);
    const struct {
        const char* name;
        ToText to;
        FromText from;
        int value;
        const wchar_t* text;
    } rows[] = {
        {"project type 0", bpProjectTypeToText, TextTobpProjectType, 0, L"工程量清单"},
        {"project type 4", bpProjectTypeToText, TextTobpProjectType, 4, L"施工图预算"},
        {"style 10", bpBillPrjStyleEnumToText, TextTobpBillPrjStyleEnum, 10, L"架空输电线路工程"},
        {"style 4", bpBillPrjStyleEnumToText, TextTobpBillPrjStyleEnum, 4, L"燃煤发电工程"},
        {"voltage 4", bpProjectVoltageEnumToText, TextTobpProjectVoltageEnum, 4, L"220kV"},
        {"voltage 9", bpProjectVoltageEnumToText, TextTobpProjectVoltageEnum, 9, L"±800kV"},
        {"profession 1", bpBillSpeTypeEnumToText, TextTobpBillSpeTypeEnum, 1, L"变电"},
        {"profession 3", bpBillSpeTypeEnumToText, TextTobpBillSpeTypeEnum, 3, L"核电"},
        {"quality 3", bpProjectQualityToText, TextTobpProjectQuality, 3, L"检修工程"},
        {"reform 2", bpProjectReformQualityToText, TextTobpProjectReformQuality, 2, L"改造"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.to(row.value), row.text);
        EXPECT_EQ(row.from(row.text, -7), row.value);
        EXPECT_EQ(row.to(-1), L"");
        EXPECT_EQ(row.from(L"不认识", -7), -7);
    }
    EXPECT_EQ(TextTobpProjectQuality(L"新建工程", -1), 0);
    EXPECT_EQ(TextTobpProjectQuality(L"改建", -1), 2);
    EXPECT_EQ(TextTobpProjectQuality(L"检修", -1), 3);
}

TEST(Enums, KindFlagsNameTheirCategories)
{
    EXPECT_EQ(bpBillItemCostTypeEnumToText(kCostOther), L"其他费用");
    EXPECT_EQ(bpBillItemCostTypeEnumToText(kCostProject), L"工程费用");
    EXPECT_EQ(TextTobpBillItemCostTypeEnum(L"规费线路", 0), kCostFeeLine);
    EXPECT_EQ(bpBillItemCostTypeEnumToText(0x800), L"");
    EXPECT_EQ(bpBillItemTypeEnumToText(kLayerMeasureInstall), L"措施二安装");
    const std::vector<unsigned> layers = GetbpBillItemTypeEnumDefines();
    EXPECT_EQ(layers.size(), 13u);
    EXPECT_TRUE(std::is_sorted(layers.begin(), layers.end()));
}

TEST(Enums, TypedInformationFollowsItsText)
{
    vemotest::ProjectPtr project = vemotest::NewProject();
    IBillProjectInfo* info = vemotest::Info(project.get());
    EXPECT_EQ(info->GetProjectType(), -1) << "an untyped project is no bill of quantities";
    info->SetBillProjectStyle(10);
    EXPECT_EQ(info->GetInfo(L"项目类型", L""), L"架空输电线路工程");
    info->SetInfo(L"项目类型", L"电缆输电线路工程", L"");
    EXPECT_EQ(info->GetBillProjectStyle(), 11);
    info->SetBillProjectStyle(77);
    EXPECT_EQ(info->GetBillProjectStyle(), 77);
    info->SetInfo(L"电压等级", L"±800kV", L"");
    EXPECT_EQ(info->GetVoltageLevel(), 9);
    info->SetInfo(L"工程性质", L"扩建工程", L"");
    EXPECT_EQ(info->GetProjectQuality(), 1);
    EXPECT_EQ(info->GetReformQuality(), -1);
}

} // namespace
