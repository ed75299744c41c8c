#include "create/UpdateCoefficients.h"

#include "common/ModuleSupport.h"
#include "create/CreationSupport.h"
#include "tessel/DataConvert.h"
#include "tessel/Log.h"
#include "vemo/common/ConfigToolkit.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfoItems.h"

#include <utility>

namespace {

using Bill_Rcp::Service_Rcp::ConditionMap;
using Bill_Rcp::Service_Rcp::ITemplateConfigService;
using tessel::commkit::CBLog;
using namespace VemoProjectLib;

const wchar_t* const RuleFileKey = L"配置文件路径";
const wchar_t* const RowNameKey = L"项目名称";
const wchar_t* const UnitCapacityKey = L"本期单台容量";
const wchar_t* const CapacityKey = L"本期容量";

// Map key <- settings key.
const std::pair<const wchar_t*, const wchar_t*> MapFromSettings[] = {
    {L"专业类型", L"专业类型"},
    {L"工程所在地", L"工程所在地"},
    {L"阶段类型", L"新建工程阶段"},
    {L"工程性质", L"工程性质"},
    {L"项目类型", L"工程类别"},
    {L"地区类型", L"地区类型"},
    {L"电压等级", L"电压等级"},
    {L"甲供材料是否计取税金", L"甲供材料是否计取税金"},
    {L"甲供材料计入综合单价", L"甲供材料计入综合单价"},
    {L"清单规范", L"清单规范"},
    {L"组价方式", L"组价方式"},
    {L"本期台数", L"本期台数"},
    {L"本期单台容量", L"本期单台容量"},
    {L"本期容量", L"本期容量"},
    {L"冷却方式", L"冷却方式"},
    {L"配置选项", L"配置选项"},
    {L"报表类型", L"报表类型"},
    {L"工程类型", L"预算类型"},
    {L"工程改造性质", L"工程改造性质"},
};

// Information items naming the two rate configuration files.
constexpr int FirstRuleFileItem = kInfoAdjustmentFile;
constexpr int SecondRuleFileItem = kInfoPriceDifferenceFile;

constexpr int LineStyles[] = {kStyleOverheadLine, kStyleCommunicationLine, kStyleCableLine};
constexpr int LineFirstCodes[] = {kInfoLabourAdjustment, kInfoMaterialAdjustment, kInfoMachineryAdjustment};
constexpr int LineSecondCodes[] = {kInfoLabourPriceDifference, kInfoMaterialPriceDifference,
                                   kInfoMachineryPriceDifference};

// A plant's labour, material and machinery are adjusted as a station's; its units also
// by their capacity (the layer walk).
constexpr int GenerationCodes[] = {kInfoBuildingLabourAdjustment, kInfoLabourAdjustment, kInfoMaterialAdjustment,
                                   kInfoMachineryAdjustment};
constexpr unsigned GenerationLayerKind = kLayerInstall;
constexpr int GenerationLayerCode = kInfoUnitCapacityCoefficient;

constexpr int OtherFirstCodes[] = {kInfoBuildingLabourAdjustment, kInfoLabourAdjustment, kInfoMaterialAdjustment,
                                   kInfoMachineryAdjustment};
constexpr int OtherSecondCodes[] = {kInfoBuildingLabourPriceDifference, kInfoLabourPriceDifference,
                                    kInfoBuildingMaterialPriceDifference, kInfoMaterialPriceDifference,
                                    kInfoBuildingMachineryPriceDifference, kInfoMachineryPriceDifference};

// The nodes at this depth below the layer carry the layer coefficients.
constexpr int AskedDepth = 3;

tessel::share_ptr<ITemplateConfigService> TemplateConfigService()
{
    CServiceLocator* locator = common::Locator();
    return locator ? locator->GetTemplateConfigService() : nullptr;
}

// The service's value for the code, when it finds one that starts with a number. An
// answer such as "不调整" or an empty one is skipped with a log line: read as _wtof
// reads it, it would be a coefficient of 0, which wipes out that cost of the project.
bool FindValue(int code, ConditionMap& conditions, double& number)
{
    const tessel::share_ptr<ITemplateConfigService> service = TemplateConfigService();
    if (!service)
        return false;
    std::wstring value;
    std::wstring suffix;
    const std::wstring& key = ProjectInfoEnumToText(code);
    if (!service->FindFormula(key, L"", conditions, value, suffix))
        return false;
    if (!creation::StartsWithNumber(value)) {
        const auto file = conditions.find(RuleFileKey);
        const auto row = conditions.find(RowNameKey);
        CBLog::WriteLog(0, (file == conditions.end() ? std::wstring() : file->second) + L"：系数“" + key + L"”" +
                               (row == conditions.end() ? L"" : L"（" + row->second + L"）") + L"的值“" + value +
                               L"”不是数值，保留原有的系数");
        return false;
    }
    number = tessel::commkit::Wtof(value);
    return true;
}

std::wstring RuleFile(IBillProjectInfo* info, int item)
{
    const std::wstring name = info ? info->GetInfo(ProjectInfoEnumToText(item), L"") : std::wstring();
    return CConfigToolkit::GetSystemDirectory() + L"Template\\工程方案模板\\费率配置\\" + name + L".xmd";
}

template <std::size_t N>
void SetResourceCoefficients(IBillProject* project, const int (&codes)[N], ConditionMap& conditions)
{
    for (int code : codes)
        SetResourceCoefficient(project, code, conditions);
}

bool IsLineStyle(int style)
{
    for (int lineStyle : LineStyles) {
        if (style == lineStyle)
            return true;
    }
    return false;
}

// One child of a layer or node at the given depth.
void VisitChild(IItemLayerNode* child, int code, ConditionMap& conditions, int depth)
{
    if (!child)
        return;
    if (depth < AskedDepth) {
        SetTableCoefficients(child, code, conditions, depth + 1);
    } else if (depth == AskedDepth) {
        conditions[RowNameKey] = child->GetName();
        double number = 0.0;
        // The row's name must not stay in the map for the next question, also when the
        // service throws.
        struct RemoveRowName {
            ConditionMap& map;
            ~RemoveRowName() { map.erase(RowNameKey); }
        } removeRowName{conditions};
        if (FindValue(code, conditions, number))
            SetRowCoefficient(child, number);
    }
}

} // namespace

void BuildConditionMap(ConditionMap& conditions, const rcp::wizard::DialogSettings& settings)
{
    conditions.clear();
    for (const auto& [mapKey, settingsKey] : MapFromSettings)
        conditions[mapKey] = settings.get(settingsKey);
    conditions[L"特殊地区"] = L"常规地区";
}

void UpdateCoefficients(IBillProject* project, ConditionMap& conditions, const rcp::wizard::DialogSettings& settings)
{
    BuildConditionMap(conditions, settings);
    if (!project)
        return;
    IBillCommonPart* common = project->GetCommonPart();
    IBillProjectInfo* info = common ? common->GetProjectInfo() : nullptr;
    if (!info)
        return;
    const std::wstring firstFile = RuleFile(info, FirstRuleFileItem);
    const std::wstring secondFile = RuleFile(info, SecondRuleFileItem);

    if (IsLineStyle(info->GetBillProjectStyle())) {
        conditions[RuleFileKey] = firstFile;
        SetResourceCoefficients(project, LineFirstCodes, conditions);
        conditions[RuleFileKey] = secondFile;
        SetResourceCoefficients(project, LineSecondCodes, conditions);
    } else if (info->GetProfession() == kProfessionGeneration) {
        conditions[RuleFileKey] = firstFile;
        if (conditions[UnitCapacityKey].empty())
            conditions[UnitCapacityKey] = conditions[CapacityKey];
        SetResourceCoefficients(project, GenerationCodes, conditions);
        ITableContainer* tables = project->GetTableContainer();
        SetTableCoefficients(tables ? tables->GetItemLayer(GenerationLayerKind) : nullptr, GenerationLayerCode,
                             conditions, 1);
    } else {
        conditions[RuleFileKey] = firstFile;
        SetResourceCoefficients(project, OtherFirstCodes, conditions);
        conditions[RuleFileKey] = secondFile;
        SetResourceCoefficients(project, OtherSecondCodes, conditions);
    }
}

void SetResourceCoefficient(IBillProject* project, int code, ConditionMap& conditions)
{
    double number = 0.0;
    if (FindValue(code, conditions, number))
        BILLAPI_SetResTcXs(code, project, number);
}

void SetTableCoefficients(IItemLayerManager* layer, int code, ConditionMap& conditions, int depth)
{
    if (!layer)
        return;
    const int count = layer->GetItemCount();
    for (int i = 0; i < count; ++i)
        VisitChild(layer->GetItem(i), code, conditions, depth);
}

void SetTableCoefficients(IItemLayerNode* node, int code, ConditionMap& conditions, int depth)
{
    if (!node)
        return;
    const int count = node->GetSubNodeCount();
    for (int i = 0; i < count; ++i)
        VisitChild(node->GetSubNode(i), code, conditions, depth);
}

void SetRowCoefficient(IItemLayerNode* row, double number)
{
    if (!row)
        return;
    row->SetNumField(3, number);
    row->SetNumField(4, number);
    const int count = row->GetSubNodeCount();
    for (int i = 0; i < count; ++i)
        SetRowCoefficient(row->GetSubNode(i), number);
}
