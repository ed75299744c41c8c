#include "qxservices/ProjectCalcService.h"

#include "qxservices/Formula.h"

#include "tessel/Log.h"
#include "vemo/ProjectRegistry.h"
#include "vemo/model/BillProject.h"
#include "vemo/model/Enums.h"

#include <charconv>
#include <cmath>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qxservices {

namespace {

using VemoProjectLib::ICostTableRecord;

constexpr std::size_t kMaxReportedErrors = 10;

std::wstring Trim(const std::wstring& text)
{
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\u3000'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Amounts are kept to the cent, half away from zero; the nudge makes 1.005 (stored as
// 1.00499999...) round as a person would round it.
double RoundToCent(double value)
{
    const double scaled = value * 100.0 * (1.0 + 1e-13);
    return std::round(scaled) / 100.0;
}

bool ReadNumber(const std::wstring& text, double& number)
{
    const std::wstring trimmed = Trim(text);
    std::string ascii;
    for (wchar_t c : trimmed) {
        if (c > 0x7F)
            return false;
        ascii.push_back(static_cast<char>(c));
    }
    if (ascii.empty())
        return false;
    const char* first = ascii.data();
    if (*first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, ascii.data() + ascii.size(), number);
    return ec == std::errc() && end == ascii.data() + ascii.size() && std::isfinite(number);
}

enum class Rule {
    Keep,       // a leaf without formula or fixed amount: its amount stays as entered
    Sum,        // the sum of its child rows
    Expression, // formula, times the rate in percent when there is one; or the fixed amount
};

struct Reference {
    int row = -1;
    double parameter = 0.0;
};

struct Row {
    ICostTableRecord* record = nullptr;
    int parent = -1;
    int position = 0; // 1-based, in table order
    std::vector<int> children;
    Rule rule = Rule::Keep;
    bool fixed = false; // the amount is the third value
    formula::Parsed base;
    formula::Parsed rate;
    bool hasRate = false;
    // Per code of base, then rate: a row index, or -1 and a parameter's value.
    std::vector<Reference> baseRefs, rateRefs;
    std::vector<int> dependsOn;
    double amount = 0.0;
};

class TableCalculation {
public:
    TableCalculation(std::wstring tableName, ICostTableRecord* root, VemoProjectLib::IParameterTable* parameters,
                     std::vector<std::wstring>& errors)
        : m_table(std::move(tableName)), m_parameters(parameters), m_errors(errors)
    {
        Collect(root);
    }

    // False when an error was recorded.
    bool Compute()
    {
        IndexCodes();
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            Prepare(static_cast<int>(i));
        if (m_failed)
            return false;
        std::vector<int> order;
        if (!Order(order))
            return false;
        for (int index : order)
            if (!Evaluate(m_rows[index]))
                return false;
        return true;
    }

    void Apply()
    {
        for (Row& row : m_rows)
            if (row.rule != Rule::Keep && row.record->GetAmount() != row.amount)
                row.record->SetAmount(row.amount);
    }

private:
    void Collect(ICostTableRecord* root)
    {
        if (!root)
            return;
        // Depth first with an explicit stack: a deep table cannot exhaust the call stack.
        std::vector<std::pair<ICostTableRecord*, int>> stack;
        for (int i = root->GetChildCount() - 1; i >= 0; --i)
            if (ICostTableRecord* child = root->GetChild(i))
                stack.emplace_back(child, -1);
        while (!stack.empty()) {
            auto [record, parent] = stack.back();
            stack.pop_back();
            const int index = static_cast<int>(m_rows.size());
            Row row;
            row.record = record;
            row.parent = parent;
            row.position = index + 1;
            row.amount = record->GetAmount();
            m_rows.push_back(std::move(row));
            if (parent >= 0)
                m_rows[parent].children.push_back(index);
            for (int i = record->GetChildCount() - 1; i >= 0; --i)
                if (ICostTableRecord* child = record->GetChild(i))
                    stack.emplace_back(child, index);
        }
    }

    void IndexCodes()
    {
        m_byCode.reserve(m_rows.size());
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            const std::wstring code = m_rows[i].record->GetCode();
            if (code.empty())
                continue;
            auto [it, inserted] = m_byCode.emplace(code, static_cast<int>(i));
            if (!inserted)
                it->second = kAmbiguous;
        }
    }

    std::wstring Label(const Row& row) const
    {
        const std::wstring code = row.record->GetCode();
        const std::wstring name = row.record->GetName();
        if (!code.empty())
            return name.empty() ? code : code + L"（" + name + L"）";
        if (!name.empty())
            return name;
        return L"第 " + std::to_wstring(row.position) + L" 行";
    }

    void Error(const Row& row, const std::wstring& what, const std::wstring& text, const std::wstring& reason)
    {
        m_failed = true;
        if (m_errors.size() < kMaxReportedErrors)
            m_errors.push_back(L"费用表“" + m_table + L"”中行“" + Label(row) + L"”的" + what + L"“" + text + L"”无法计算："
                               + reason);
        else if (m_errors.size() == kMaxReportedErrors)
            m_errors.push_back(L"……");
    }

    bool ParsePart(Row& row, const std::wstring& what, const std::wstring& text, formula::Parsed& parsed,
                   std::vector<Reference>& refs)
    {
        std::wstring reason;
        if (!formula::Parse(text, parsed, reason)) {
            Error(row, what, text, reason);
            return false;
        }
        for (const std::wstring& code : parsed.codes) {
            auto found = m_byCode.find(code);
            if (found != m_byCode.end() && found->second == kAmbiguous) {
                Error(row, what, text, L"行代码“" + code + L"”在表中不唯一");
                return false;
            }
            if (found != m_byCode.end()) {
                refs.push_back({found->second, 0.0});
                row.dependsOn.push_back(found->second);
                continue;
            }
            VemoProjectLib::IParameter* parameter = m_parameters ? m_parameters->Find(code) : nullptr;
            if (!parameter) {
                Error(row, what, text, L"引用了不存在的行代码“" + code + L"”");
                return false;
            }
            double number = 0.0;
            if (!ReadNumber(parameter->GetValue(), number)) {
                Error(row, what, text, L"工程参数“" + code + L"”的值“" + parameter->GetValue() + L"”不是数字");
                return false;
            }
            refs.push_back({-1, number});
        }
        return true;
    }

    void Prepare(int index)
    {
        Row& row = m_rows[index];
        ICostTableRecord* record = row.record;
        const std::wstring base = Trim(record->GetFormula());
        if (record->GetRecordType() == -1) {
            row.rule = row.children.empty() ? Rule::Keep : Rule::Sum;
        } else if (!base.empty()) {
            row.rule = Rule::Expression;
            if (!ParsePart(row, L"公式", base, row.base, row.baseRefs))
                return;
            const std::wstring rate = Trim(record->GetSecondValue());
            row.hasRate = !rate.empty();
            if (row.hasRate && !ParsePart(row, L"费率", rate, row.rate, row.rateRefs))
                return;
        } else if (!row.children.empty()) {
            row.rule = Rule::Sum;
        } else if (const std::wstring fixed = Trim(record->GetThirdValue()); !fixed.empty()) {
            row.rule = Rule::Expression;
            row.fixed = true;
            ParsePart(row, L"金额", fixed, row.base, row.baseRefs);
        }
        if (row.rule == Rule::Sum)
            row.dependsOn.insert(row.dependsOn.end(), row.children.begin(), row.children.end());
    }

    // Kahn's order over the references; a cycle is reported with its rows.
    bool Order(std::vector<int>& order)
    {
        const std::size_t count = m_rows.size();
        std::vector<int> pending(count, 0);
        std::vector<std::vector<int>> dependents(count);
        for (std::size_t i = 0; i < count; ++i) {
            std::vector<int> deps = m_rows[i].dependsOn;
            std::sort(deps.begin(), deps.end());
            deps.erase(std::unique(deps.begin(), deps.end()), deps.end());
            pending[i] = static_cast<int>(deps.size());
            for (int dep : deps)
                dependents[dep].push_back(static_cast<int>(i));
        }
        std::deque<int> ready;
        for (std::size_t i = 0; i < count; ++i)
            if (pending[i] == 0)
                ready.push_back(static_cast<int>(i));
        while (!ready.empty()) {
            const int index = ready.front();
            ready.pop_front();
            order.push_back(index);
            for (int dependent : dependents[index])
                if (--pending[dependent] == 0)
                    ready.push_back(dependent);
        }
        if (order.size() == count)
            return true;

        // Every row left waits for another row left: walking those waits meets a row twice.
        int start = 0;
        while (pending[start] == 0)
            ++start;
        std::vector<int> path;
        std::vector<int> seenAt(count, -1);
        int current = start;
        while (seenAt[current] < 0) {
            seenAt[current] = static_cast<int>(path.size());
            path.push_back(current);
            for (int dep : m_rows[current].dependsOn)
                if (pending[dep] > 0) {
                    current = dep;
                    break;
                }
        }
        std::wstring cycle;
        for (std::size_t i = static_cast<std::size_t>(seenAt[current]); i < path.size(); ++i)
            cycle += Label(m_rows[path[i]]) + L" → ";
        cycle += Label(m_rows[current]);
        const Row& first = m_rows[current];
        const bool sum = first.rule == Rule::Sum;
        Error(first, sum ? L"合计" : L"公式", sum ? L"子行之和" : Trim(first.record->GetFormula()), L"循环引用：" + cycle);
        return false;
    }

    bool Evaluate(Row& row)
    {
        if (row.rule == Rule::Keep)
            return true;
        if (row.rule == Rule::Sum) {
            double sum = 0.0;
            for (int child : row.children)
                sum += m_rows[child].amount;
            row.amount = RoundToCent(sum);
            return true;
        }
        auto value = [this](const std::vector<Reference>& refs) {
            return [this, &refs](int code) {
                return refs[code].row >= 0 ? m_rows[refs[code].row].amount : refs[code].parameter;
            };
        };
        auto baseText = [&row] { return Trim(row.fixed ? row.record->GetThirdValue() : row.record->GetFormula()); };
        double base = 0.0;
        std::wstring reason;
        if (!formula::Evaluate(row.base, value(row.baseRefs), base, reason)) {
            Error(row, row.fixed ? L"金额" : L"公式", baseText(), reason);
            return false;
        }
        double result = base;
        if (row.hasRate) {
            double rate = 0.0;
            if (!formula::Evaluate(row.rate, value(row.rateRefs), rate, reason)) {
                Error(row, L"费率", Trim(row.record->GetSecondValue()), reason);
                return false;
            }
            result = base * rate / 100.0;
        }
        if (!std::isfinite(result)) {
            Error(row, L"公式", baseText(), L"结果超出数值范围");
            return false;
        }
        row.amount = RoundToCent(result);
        return true;
    }

    static constexpr int kAmbiguous = -2;
    std::wstring m_table;
    VemoProjectLib::IParameterTable* m_parameters;
    std::vector<std::wstring>& m_errors;
    bool m_failed = false;
    std::vector<Row> m_rows;
    std::unordered_map<std::wstring, int> m_byCode;
};

std::wstring CostTableName(VemoProjectLib::ICostTable* table, unsigned kind)
{
    const std::wstring name = table->GetName();
    if (!name.empty())
        return name;
    const std::wstring& text = VemoProjectLib::bpBillItemCostTypeEnumToText(kind);
    return text.empty() ? L"0x" + std::to_wstring(kind) : text;
}

} // namespace

bool RecalculateProject(VemoProjectLib::IBillProject* project, std::wstring& error)
{
    error.clear();
    if (!project) {
        error = L"没有工程";
        return false;
    }
    VemoProjectLib::IParameterTable* parameters =
        project->GetCommonPart() ? project->GetCommonPart()->GetParameterTable() : nullptr;
    std::vector<std::wstring> errors;
    std::vector<std::unique_ptr<TableCalculation>> tables;
    auto add = [&](std::wstring name, ICostTableRecord* root) {
        if (root)
            tables.push_back(std::make_unique<TableCalculation>(std::move(name), root, parameters, errors));
    };
    if (VemoProjectLib::ITableContainer* container = project->GetTableContainer()) {
        for (unsigned kind : container->GetCostTableKinds())
            if (VemoProjectLib::ICostTable* table = container->GetCostTable(kind))
                add(CostTableName(table, kind), table->GetRootRecord());
        for (VemoProjectLib::ICostTable* table :
             {container->GetSurveyFeeTable(), container->GetDesignFeeTable(), container->GetSupervisionFeeTable()})
            if (table)
                add(table->GetName(), table->GetRootRecord());
    }
    if (VemoProjectLib::IFeeTableContainer* fees = project->GetFeeTableContainer()) {
        VemoProjectLib::IReckonTableCollection* collection = fees->GetFeeTables();
        for (int i = 0; collection && i < collection->GetChildCount(); ++i)
            if (auto* table = dynamic_cast<VemoProjectLib::IReckonTable*>(collection->GetChild(i)))
                add(table->GetTableName(), table->GetRootRecord());
    }
    bool ok = true;
    for (auto& table : tables)
        ok = table->Compute() && ok;
    if (!ok) {
        for (const std::wstring& line : errors)
            error += (error.empty() ? L"" : L"\n") + line;
        return false;
    }
    for (auto& table : tables)
        table->Apply();
    return true;
}

bool ProjectCalculator::Recalculate()
{
    std::lock_guard lock(m_mutex);
    const vemo::OpenProject open = vemo::FindOpenProject(m_key);
    if (!open.project) {
        m_error = L"工程计算失败：工程“" + m_key + L"”未打开";
    } else if (RecalculateProject(open.project, m_error)) {
        return true;
    } else {
        m_error = L"工程计算失败，金额未改变：\n" + m_error;
    }
    tessel::commkit::CBLog::WriteLog(1, m_error);
    return false;
}

std::wstring ProjectCalculator::LastError() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

tessel::share_ptr<bll::calc::IProjectCalculator> ProjectCalcService::GetProjectCalculator(
    const std::wstring& projectKey, int flag)
{
    const vemo::OpenProject open = vemo::FindOpenProject(projectKey);
    std::lock_guard lock(m_mutex);
    // Calculators of projects that are no longer open are dropped here.
    for (auto it = m_calculators.begin(); it != m_calculators.end();) {
        const vemo::OpenProject now = it->first == projectKey ? open : vemo::FindOpenProject(it->first);
        if (!now.project || now.opening != it->second.opening)
            it = m_calculators.erase(it);
        else
            ++it;
    }
    if (!open.project)
        return nullptr;
    auto found = m_calculators.find(projectKey);
    if (found != m_calculators.end())
        return found->second.calculator;
    if (flag != 1)
        return nullptr;
    auto calculator = std::make_shared<ProjectCalculator>(projectKey);
    m_calculators[projectKey] = Held{open.opening, calculator};
    return calculator;
}

} // namespace qxservices
