#pragma once

// The conditions under which the template configuration service matches the rows of
// the cost tables and fee tables loaded from templates: keys and where their values
// come from, in one place for both builders.

#include "rcp/wizard/DialogSettings.h"
#include "services/ITemplateConfigService.h"

#include <string>

namespace VemoProjectLib {
class IBillProject;
}

namespace conditions {

inline const std::wstring SpecialRegion = L"特殊地区";
inline const std::wstring ProjectType = L"工程类型";
inline const std::wstring ReformNature = L"工程改造性质";
inline const std::wstring ProjectNature = L"工程性质";
inline const std::wstring PluginName = L"插件名称";
inline const std::wstring CoolingMethod = L"冷却方式";
inline const std::wstring PricingKind = L"计价方式";
inline const std::wstring StringingType = L"架线类型";
inline const std::wstring ContractorEquipmentTaxed = L"乙供安装设备计取税金";
inline const std::wstring RecordKind = L"记录类型";
inline const std::wstring CreationTemplate = L"创建模板";
inline const std::wstring ProfessionOwner = L"专业归属";
inline const std::wstring CostType = L"费用类型";
inline const std::wstring FeeType = L"取费类型";

} // namespace conditions

// Empties the map and puts the keys both tables share, from 专业类型 to 特殊地区 (with the
// altitude band 海拔高度 among them); the capacity keys (本期台数, 本期单台容量, 本期容量)
// only for a 发电 project (profession 2), also when their settings are empty.
void PutCommonConditions(Bill_Rcp::Service_Rcp::ConditionMap& map, const rcp::wizard::DialogSettings& settings,
                         VemoProjectLib::IBillProject* project);

// 专业归属 of a cost table by its kind flag; "" for the kinds without one.
std::wstring GetCostProfessionName(unsigned costKind);
// 专业归属 of a fee table by its profession number; "" for another number.
std::wstring GetReckonProfessionName(int professionNumber);
