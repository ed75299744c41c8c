#pragma once

// The key vocabulary shared by every part of the module: dialog-settings keys,
// user-configuration keys, and the display names of host services. Keys compare
// exactly, case and width included; a key nobody has put reads as "".
//
// Keys private to the new-project wizard ("插件名称", "模板路径", ...) are written as
// literals where they are used; so are the few display names used by one file only.
//
// The constants are inline so that each translation unit that includes this header
// first sees them constructed before its own statics.

#include <string>

namespace keys {

// Project information. Also user-configuration keys when prefixed with the profession.
inline const std::wstring NewProjectPath = L"新建工程路径";
inline const std::wstring ProjectCoefficientAdjust = L"工程按系数调差";
inline const std::wstring MaterialAdjustCoefficient = L"材料调差系数";
inline const std::wstring MachineryAdjustCoefficient = L"机械调差系数";
inline const std::wstring ProjectTaxRate = L"工程税率";
inline const std::wstring WageAllowanceDifference = L"工资津贴补差";
inline const std::wstring CustomResourceNumberPrefix = L"自定义资源编号前缀";
inline const std::wstring DefaultNetworkProject = L"默认新建网络工程";
inline const std::wstring NewProjectStage = L"新建工程阶段";
inline const std::wstring BillStandard = L"清单规范";
inline const std::wstring ProjectCategory = L"工程类别";
inline const std::wstring VoltageLevel = L"电压等级";
inline const std::wstring RegionType = L"地区类型";
inline const std::wstring ProjectLocation = L"工程所在地";
inline const std::wstring Altitude = L"海拔高度";
inline const std::wstring OwnerMaterialTaxed = L"甲供材料是否计取税金";
inline const std::wstring OwnerMaterialInUnitPrice = L"甲供材料计入综合单价";
inline const std::wstring PricingMethod = L"组价方式";
inline const std::wstring TaxMethod = L"计税方式";
inline const std::wstring UnitCapacity = L"本期单台容量";
inline const std::wstring UnitCount = L"本期台数";
inline const std::wstring PhaseCapacity = L"本期容量";
inline const std::wstring ProjectType = L"工程类型";
inline const std::wstring DesignDepth = L"工程深度";
inline const std::wstring CoolingMethod = L"冷却方式";
inline const std::wstring ReformNature = L"工程改造性质";
inline const std::wstring BudgetType = L"预算类型";
inline const std::wstring ConfigurationOptions = L"配置选项";
inline const std::wstring InstalledCapacity = L"装机容量";
inline const std::wstring ReportType = L"报表类型";
inline const std::wstring StringingType = L"架线类型";
inline const std::wstring StatisticsScope = L"统计范围";

// Last file or folder chosen by the host's import and conversion functions.
inline const std::wstring ImportBoqForTenderPath = L"导入工程量清单新建招标控制价文件路径";
inline const std::wstring ImportBoqForBidPath = L"导入工程量清单新建投标报价文件路径";
inline const std::wstring ImportTenderPath = L"导入招标控制价文件路径";
inline const std::wstring ImportBudgetPath = L"导入建安预算文件路径";
inline const std::wstring ImportBidPath = L"导入投标报价文件路径";
inline const std::wstring BudgetToTenderPath = L"建安预算转招标路径";
inline const std::wstring TenderToBoqPath = L"招标转工程量清单路径";
inline const std::wstring TenderToBidPath = L"招标转投标报价路径";
inline const std::wstring BudgetToDrawingBudgetPath = L"建安预算转施工图预算路径";
inline const std::wstring TenderToBudgetPath = L"招标转建安预算路径";
inline const std::wstring StringingMergeSchemePath = L"架线合并方案选择路径";
inline const std::wstring MergeQuantitiesPath = L"合并工程量路径";

// Display names of host services.
inline const std::wstring UserConfigServiceName = L"QD_用户配置服务";
inline const std::wstring LoadSystemConfigServiceName = L"QD_加载系统配置文件服务";
inline const std::wstring LoadNewWizardServiceName = L"QD_导入新建向导服务";
inline const std::wstring SoftwareListenerServiceName = L"QD_软件监听服务";
inline const std::wstring CreateBillProjectServiceName = L"QD_新建清单工程服务";
inline const std::wstring MainModuleServiceName = L"QD_主程序模块服务";
// Same text as NewProjectPath; the two are interchangeable.
inline const std::wstring NewProjectPathName = L"新建工程路径";
inline const std::wstring CostTableUpdateServiceName = L"费用表更新服务";

} // namespace keys
