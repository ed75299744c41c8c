#include "templates/RecordConditions.h"

#include "common/ModuleSupport.h"
#include "vemo/model/BillProject.h"
#include "vemo/model/Enums.h"

namespace {

// Condition key <- settings key, in the order they are put.
struct SettingsCondition {
    const wchar_t* condition;
    const wchar_t* settingsKey;
};

constexpr SettingsCondition LeadingConditions[] = {
    {L"专业类型", L"专业类型"},
    {L"阶段类型", L"新建工程阶段"},
    {L"工程性质", L"工程性质"},
    {L"项目类型", L"工程类别"},
    {L"地区类型", L"地区类型"},
    {L"电压等级", L"电压等级"},
    {L"甲供材料是否计取税金", L"甲供材料是否计取税金"},
    {L"甲供材料计入综合单价", L"甲供材料计入综合单价"},
    {L"清单规范", L"清单规范"},
    {L"组价方式", L"组价方式"},
};

constexpr SettingsCondition GenerationConditions[] = {
    {L"本期台数", L"本期台数"},
    {L"本期单台容量", L"本期单台容量"},
    {L"本期容量", L"本期容量"},
};

constexpr SettingsCondition TrailingConditions[] = {
    {L"计税方式", L"计税方式"},
    {L"配置选项", L"配置选项"},
    {L"报表类型", L"报表类型"},
    // The altitude band decides the special-area rates (特殊地区施工增加费) of a plateau
    // project; without it every project would be priced as below 2000 m.
    {L"海拔高度", L"海拔高度"},
};

int Profession(VemoProjectLib::IBillProject* project)
{
    VemoProjectLib::IBillProjectInfo* info = common::ProjectInfoOf(project);
    return info ? info->GetProfession() : -1;
}

template <std::size_t N>
void Put(Bill_Rcp::Service_Rcp::ConditionMap& map, const rcp::wizard::DialogSettings& settings,
         const SettingsCondition (&rows)[N])
{
    for (const SettingsCondition& row : rows)
        map[row.condition] = settings.get(row.settingsKey);
}

} // namespace

void PutCommonConditions(Bill_Rcp::Service_Rcp::ConditionMap& map, const rcp::wizard::DialogSettings& settings,
                         VemoProjectLib::IBillProject* project)
{
    map.clear();
    Put(map, settings, LeadingConditions);
    if (Profession(project) == VemoProjectLib::kProfessionGeneration)
        Put(map, settings, GenerationConditions);
    Put(map, settings, TrailingConditions);
    map[conditions::SpecialRegion] = L"常规地区";
}

std::wstring GetCostProfessionName(unsigned costKind)
{
    using namespace VemoProjectLib;
    switch (costKind) {
    case kCostMeasureBuilding: case kCostFeeBuilding: case kCostPriceDiffBuilding:
        return L"建筑";
    case kCostMeasureInstall: case kCostFeeInstall: case kCostPriceDiffInstall:
        return L"安装";
    case kCostMeasureLine: case kCostFeeLine: case kCostPriceDiffLine:
        return L"线路";
    case kCostMeasureDemolish: case kCostFeeDemolish:
        return L"拆除";
    default:
        return L"";
    }
}

std::wstring GetReckonProfessionName(int professionNumber)
{
    static const wchar_t* const Names[] = {L"建筑", L"安装", L"线路", L"余物清理",
                                           L"检修", L"计日工", L"余物清理建筑", L"余物清理安装"};
    if (professionNumber < 1 || professionNumber > static_cast<int>(std::size(Names)))
        return L"";
    return Names[professionNumber - 1];
}
