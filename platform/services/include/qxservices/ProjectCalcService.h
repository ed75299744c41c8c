#pragma once

// "ProjectCalcServiceName": recomputes the amounts of a project's cost-table and fee-table
// rows from their formulas and the project's own bill items. Platform code only; the rules
// are in docs/host-services.md.

#include "services/IProjectCalcService.h"
#include "tessel/Decimal.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace VemoProjectLib {
class IBillItem;
class IBillProject;
}

namespace qxservices {

// The bases one item-division layer gives the formulas ("建筑.人工费"), in 元, each the sum
// of its priced bill items' amounts rounded to the cent item by item.
struct LayerBases {
    using Decimal = tessel::number::Decimal;
    unsigned kind = 0;
    std::wstring category; // "建筑", "安装", ...
    int items = 0;         // bill items of the layer
    int priced = 0;        // of them, those with a unit price
    // The first reason an item of the layer cannot be counted ("" when every one can):
    // a number that is no decimal. The layer is then not priced and gives no bases.
    std::wstring problem;
    Decimal works;             // 分部分项工程费: Σ 合价
    Decimal labour;            // 人工费, at the items' price level
    Decimal material;          // 材料费: the contractor's, and the owner's when counted in
    Decimal machinery;         // 机械费
    Decimal direct;            // 直接工程费 = 人工费 + 材料费 + 机械费
    Decimal ownerMaterial;     // 甲供材料费
    Decimal ownerEquipment;    // 甲供设备费
    Decimal labourAdjustment;  // 人工价差: what the labour coefficients add
    Decimal materialAdjustment;  // 材料价差
    Decimal machineryAdjustment; // 机械价差
    Decimal adjustment;        // 人材机价差 = the three
};

// One priced bill item as the calculation counts it, per its whole quantity.
struct BillItemAmounts {
    using Decimal = tessel::number::Decimal;
    Decimal quantity;
    Decimal unitPrice; // rounded to the project's unit-price decimals
    Decimal amount;    // 合价 = 工程量 × 综合单价, to the cent
    Decimal labour, material, machinery, ownerMaterial, ownerEquipment; // quantity × part, to the cent
};

// The decimals of a unit price (综合单价) in the project: its calculation settings'
// 精度设置 "单价" ("2 位小数"), 2 when it says nothing readable.
CORVID_API int UnitPriceDecimals(VemoProjectLib::IBillProject& project);

// Reads a priced item's quantity and prices as the file holds them. False with the
// reason ("工程量“NaN”不是数") when one of them is no decimal number; a part never set
// is 0, a unit price set to "" is no number.
CORVID_API bool ReadBillItem(const VemoProjectLib::IBillItem& item, int unitDecimals, BillItemAmounts& amounts,
                             std::wstring& reason);

// What a calculation found besides the rows' amounts.
struct CalculationReport {
    // Every layer of the project, in the project's order.
    std::vector<LayerBases> layers;
    // The parameters the formulas used, each once, in the order they were first used,
    // with their values.
    std::vector<std::pair<std::wstring, tessel::number::Decimal>> parameters;
    // True when at least one bill item has a unit price.
    bool Priced() const;
};

// Computes every cost table, fee-rate table and fee table of one project without changing
// it. False with the error (the table, the row and the formula, up to ten) when a formula
// cannot be computed. Each distinct formula text is parsed once and its codes resolved
// once a table, for this call only: the rows' texts are read once at its start, so the
// project must not change while it runs (only the thread that works on the project calls
// it).
CORVID_API bool CalculateProject(VemoProjectLib::IBillProject* project, CalculationReport& report, std::wstring& error);

// The same, and writes the amounts: all or nothing, on any error no amount changes.
CORVID_API bool RecalculateProject(VemoProjectLib::IBillProject* project, std::wstring& error);
// The same, with what the calculation found (filled as CalculateProject fills it, also
// when it fails: the layers' bases are read before any formula).
CORVID_API bool RecalculateProject(VemoProjectLib::IBillProject* project, CalculationReport& report,
                                   std::wstring& error);

class CORVID_API ProjectCalculator final : public bll::calc::IProjectCalculatorEx {
public:
    explicit ProjectCalculator(std::wstring projectKey) : m_key(std::move(projectKey)) {}

    std::wstring GetProjectKey() const override { return m_key; }
    // False, with LastError and a log line, when the project is not open or a formula
    // cannot be computed.
    bool Recalculate() override;
    // "" after a success.
    std::wstring LastError() const;

private:
    const std::wstring m_key;
    mutable std::mutex m_mutex;
    std::wstring m_error;
};

class CORVID_API ProjectCalcService final : public IProjectCalcService {
public:
    // Null for a key that names no open project; with flag 0 also null when no
    // calculator was made for it yet. A project closed and opened again gets a new one.
    tessel::share_ptr<bll::calc::IProjectCalculator> GetProjectCalculator(const std::wstring& projectKey,
                                                                          int flag) override;

private:
    struct Held {
        std::uint64_t opening = 0;
        tessel::share_ptr<ProjectCalculator> calculator;
    };
    std::mutex m_mutex;
    std::map<std::wstring, Held> m_calculators;
};

} // namespace qxservices
