#pragma once

// Names of the project information items that callers address by number
// (ProjectInfoEnumToText, TextToProjectInfoEnum of vemo/model/Enums.h). The numbers
// and their key texts are the model's (docs/project-info-items.md); a test checks every
// name against the model's table.

namespace VemoProjectLib {

enum ProjectInfoItem : int {
    kInfoBillStandard = 4,                     // 清单规范
    kInfoLocation = 8,                         // 工程所在地
    kInfoPhaseCapacity = 11,                   // 本期容量
    kInfoPhaseUnits = 12,                      // 本期台数
    kInfoPhaseUnitCapacity = 13,               // 本期单台容量
    kInfoCreationDate = 22,                    // 创建日期
    kInfoModifiedDate = 23,                    // 修改日期
    kInfoMaterialAdjustment = 29,              // 材料调差系数
    kInfoMachineryAdjustment = 30,             // 机械调差系数
    kInfoBuildingLabourAdjustment = 63,        // 建筑人工调差系数
    kInfoLabourAdjustment = 65,                // 人工调差系数
    kInfoLabourPriceDifference = 67,           // 人工价差系数
    kInfoPricingMethod = 81,                   // 组价方式
    kInfoRegionalEdition = 95,                 // 软件地区版本
    kInfoConvertedFromBill = 96,               // 工程量清单转换
    kInfoOwnerMaterialInUnitPrice = 97,        // 甲供材料计入综合单价
    kInfoSavedVersion = 98,                    // 保存软件版本
    kInfoBillName = 110,                       // 工程量清单名称
    kInfoProjectPassword = 117,                // 工程密码
    kInfoReadOnlyPassword = 118,               // 工程只读密码
    kInfoMaterialPriceDifference = 134,        // 材料价差系数
    kInfoMachineryPriceDifference = 136,       // 机械价差系数
    kInfoContingencyRate = 145,                // 基本预备费费率
    kInfoOwnerMaterialTaxed = 146,             // 甲供材料是否计取税金
    kInfoAdjustmentFile = 160,                 // 人材机调整系数文件
    kInfoTaxMethod = 161,                      // 计税方式
    kInfoBuildingLabourPriceDifference = 163,  // 建筑人工价差系数
    kInfoBuildingMaterialPriceDifference = 164,  // 建筑材料价差系数
    kInfoBuildingMachineryPriceDifference = 165, // 建筑机械价差系数
    kInfoPriceDifferenceFile = 172,            // 价差系数文件
    kInfoUnitCapacityCoefficient = 176,        // 机组容量调整系数
    kInfoSpecialRegion = 186,                  // 特殊地区
    kInfoBudgetWord = 187,                     // 造价类型
};

} // namespace VemoProjectLib
