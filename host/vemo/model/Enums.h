#pragma once

// Enumerations of the project model and their texts. Every ...ToText answers a text
// that lives as long as the program (empty for an unknown value); every TextTo...
// answers the default for an unknown text. Texts compare exactly. The tables are in
// docs/project-info-items.md.

#include "vemo/Export.h"

#include <string>

namespace VemoProjectLib {

// Item-division layer kinds (bill item types).
enum LayerKind : unsigned {
    kLayerLine = 0x1,               // 线路
    kLayerDebrisBuilding = 0x2,     // 余物清理建筑
    kLayerDebrisInstall = 0x4,      // 余物清理安装
    kLayerDebris = 0x8,             // 余物清理
    kLayerMeasureDemolish = 0x20,   // 措施二拆除
    kLayerBuilding = 0x40,          // 建筑
    kLayerMeasureLine = 0x80,       // 措施二线路
    kLayerInstall = 0x100,          // 安装
    kLayerDemolish = 0x200,         // 拆除
    kLayerMeasureBuilding = 0x1000, // 措施二建筑
    kLayerDaywork = 0x2000,         // 其他计日工
    kLayerMeasureInstall = 0x8000,  // 措施二安装
    kLayerComponent = 0x10000,      // 组合件
};

// Cost table kinds (bill item cost types).
enum CostKind : unsigned {
    kCostMeasureBuilding = 0x1, kCostMeasureInstall = 0x2, kCostMeasureLine = 0x4, kCostMeasureDemolish = 0x8,
    kCostOtherTender = 0x10, kCostOtherBid = 0x20,
    kCostFeeBuilding = 0x40, kCostFeeInstall = 0x80, kCostFeeLine = 0x100, kCostFeeDemolish = 0x200,
    kCostProject = 0x400, kCostAuxiliary = 0x4000, kCostOther = 0x8000, kCostSiteLand = 0x10000,
    kCostSummary = 0x20000,
    kCostPriceDiffBuilding = 0x100000, kCostPriceDiffInstall = 0x200000, kCostPriceDiffLine = 0x400000,
};

// Fee analysis types (BILLAPI_GetAnaysisItemType): one per priced layer, and recovery.
enum AnalysisType : int {
    kAnalysisNone = 0,
    kAnalysisBuilding = 1,        // 建筑, 措施二建筑
    kAnalysisInstall = 2,         // 安装, 措施二安装
    kAnalysisLine = 4,            // 线路, 措施二线路
    kAnalysisDemolish = 8,        // 拆除, 措施二拆除
    kAnalysisDebrisBuilding = 16, // 余物清理建筑
    kAnalysisDebrisInstall = 32,  // 余物清理安装
    kAnalysisDebris = 64,         // 余物清理
    kAnalysisDaywork = 256,       // 其他计日工
    kAnalysisComponent = 512,     // 组合件
    kAnalysisRecovery = 8192,     // 拆除回收: a node marked Recycle, whatever its layer
};

// Grouping kinds of cost table rows (ICostTableRecord::GetRecordKind).
enum RecordKind : int {
    kRecordUngrouped = 0,
    kRecordOtherTender = 16, // other items of the tender
    kRecordOtherBid = 32,    // other items of the bid
};

// Free report kinds (IFreeReport::GetKind).
enum FreeReportKind : int {
    kReportBillOnly = 1, // belongs to the bill of quantities only
    kReportGeneral = 2,  // valid for every project kind
};

// Professions (专业类型), bpBillSpeTypeEnumToText.
enum Profession : int {
    kProfessionLine = 0,       // 线路
    kProfessionSubstation = 1, // 变电
    kProfessionGeneration = 2, // 发电
    kProfessionNuclear = 3,    // 核电
};

// The bill project styles (工程类别) callers name; bpBillPrjStyleEnumToText.
enum BillProjectStyle : int {
    kStyleOverheadLine = 10,      // 架空输电线路工程
    kStyleCableLine = 11,         // 电缆输电线路工程
    kStyleCommunicationLine = 13, // 通信线路工程
};

// The direct-current voltage levels, ±1100kV to ±400kV; bpProjectVoltageEnumToText.
inline constexpr int kVoltageFirstDirectCurrent = 8;
inline constexpr int kVoltageLastDirectCurrent = 12;

// Project information item numbers -> key texts ("清单规范" for 4, ...); the numbers
// callers use are named in vemo/model/ProjectInfoItems.h.
VEMO_API const std::wstring& ProjectInfoEnumToText(int item);
VEMO_API int TextToProjectInfoEnum(const std::wstring& text, int defaultValue);

// Project types: 0 工程量清单, 1 招标控制价, 2 投标报价, 3 初设概算, 4 施工图预算,
// 5 可研估算, 6 竣工结算, 7 建安预算, 8 全口径预算.
VEMO_API const std::wstring& bpProjectTypeToText(int type);
VEMO_API int TextTobpProjectType(const std::wstring& text, int defaultValue);

// Bill project styles (工程类别); 10 架空输电线路工程, 11 电缆输电线路工程, 13 通信线路工程.
VEMO_API const std::wstring& bpBillPrjStyleEnumToText(int style);
VEMO_API int TextTobpBillPrjStyleEnum(const std::wstring& text, int defaultValue);

// Voltage levels; 8 to 12 are the direct-current levels ±1100kV to ±400kV.
VEMO_API const std::wstring& bpProjectVoltageEnumToText(int level);
VEMO_API int TextTobpProjectVoltageEnum(const std::wstring& text, int defaultValue);

// Professions: 0 线路, 1 变电, 2 发电, 3 核电.
VEMO_API const std::wstring& bpBillSpeTypeEnumToText(int profession);
VEMO_API int TextTobpBillSpeTypeEnum(const std::wstring& text, int defaultValue);

// Cost kinds -> category texts ("措施建筑" for 0x1, ...).
VEMO_API const std::wstring& bpBillItemCostTypeEnumToText(unsigned kind);
VEMO_API unsigned TextTobpBillItemCostTypeEnum(const std::wstring& text, unsigned defaultValue);
// Layer kinds -> category texts ("建筑" for 0x40, ...).
VEMO_API const std::wstring& bpBillItemTypeEnumToText(unsigned kind);
VEMO_API unsigned TextTobpBillItemTypeEnum(const std::wstring& text, unsigned defaultValue);

// Project quality (工程性质) and reform quality (工程改造性质), one vocabulary:
// 0 新建, 1 扩建, 2 改造, 3 检修工程, 4 迁改. Reading also accepts "改建" for 改造 and
// each text with or without a trailing "工程".
VEMO_API const std::wstring& bpProjectQualityToText(int quality);
VEMO_API int TextTobpProjectQuality(const std::wstring& text, int defaultValue);
VEMO_API const std::wstring& bpProjectReformQualityToText(int quality);
VEMO_API int TextTobpProjectReformQuality(const std::wstring& text, int defaultValue);

} // namespace VemoProjectLib
