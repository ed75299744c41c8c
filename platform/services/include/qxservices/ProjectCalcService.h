#pragma once

// "ProjectCalcServiceName": recomputes the amounts of a project's cost-table and fee-table
// rows from their formulas and the project's own bill items. Platform code only; the rules
// are in docs/host-services.md.

#include "services/IProjectCalcService.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace VemoProjectLib {
class IBillProject;
}

namespace qxservices {

// The bases one item-division layer gives the formulas ("建筑.人工费"), in 元.
struct LayerBases {
    unsigned kind = 0;
    std::wstring category; // "建筑", "安装", ...
    int items = 0;         // bill items of the layer
    int priced = 0;        // of them, those with a unit price
    double works = 0.0;    // 分部分项工程费
    double labour = 0.0;   // 人工费
    double material = 0.0; // 材料费
    double machinery = 0.0; // 机械费
    double direct = 0.0;    // 直接工程费
    double ownerSupplied = 0.0; // 甲供材料费
};

// What a calculation found besides the rows' amounts.
struct CalculationReport {
    // Every layer of the project, in the project's order.
    std::vector<LayerBases> layers;
    // The parameters the formulas used, each once, in the order they were first used,
    // with their values.
    std::vector<std::pair<std::wstring, double>> parameters;
    // True when at least one bill item has a unit price.
    bool Priced() const;
};

// Computes every cost table, fee-rate table and fee table of one project without changing
// it. False with the error (the table, the row and the formula, up to ten) when a formula
// cannot be computed.
CORVID_API bool CalculateProject(VemoProjectLib::IBillProject* project, CalculationReport& report, std::wstring& error);

// The same, and writes the amounts: all or nothing, on any error no amount changes.
CORVID_API bool RecalculateProject(VemoProjectLib::IBillProject* project, std::wstring& error);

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
