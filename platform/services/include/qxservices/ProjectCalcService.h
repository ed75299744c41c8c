#pragma once

// "ProjectCalcServiceName": recomputes the amounts of a project's cost-table and fee-table
// rows from their formulas. Platform code only; the rules are in docs/host-services.md.

#include "services/IProjectCalcService.h"

#include <map>
#include <mutex>
#include <string>

namespace VemoProjectLib {
class IBillProject;
}

namespace qxservices {

// Recalculates every cost table, fee-rate table and fee table of one project, all or
// nothing: on any error no amount changes, and the error names the table, the row and
// the formula.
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
