#include "qxservices/ProjectCalcService.h"

#include "qxservices/Formula.h"

#include "LayerBases.h"

#include "tessel/Log.h"
#include "tessel/Utf8.h"
#include "vemo/CostRowText.h"
#include "vemo/ProjectRegistry.h"
#include "vemo/model/BillProject.h"
#include "vemo/model/CommonPart.h"
#include "vemo/model/CostTable.h"
#include "vemo/model/Enums.h"
#include "vemo/model/FeeTables.h"
#include "vemo/model/TableContainer.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qxservices {

namespace {

using VemoProjectLib::ICostTableRecord;
using VemoProjectLib::IParameter;
using formula::Trim;
using tessel::number::Decimal;

constexpr std::size_t kMaxReportedErrors = 10;

enum class Rule {
    Keep,       // a leaf without formula or fixed amount: its amount stays as entered
    Sum,        // the sum of its child rows (also a table's total)
    Expression, // formula, times the rate in percent when there is one; or the fixed amount
};

// What a code of a formula stands for: a node of the calculation, or a constant (a
// layer's base, a table the project does not have).
struct Reference {
    int node = -1;
    Decimal constant;
};

// What a code resolved to, remembered per table: each (table, code) is resolved once
// however many rows name it.
struct Resolved {
    Reference ref;
    std::wstring reason; // not empty: the code cannot be resolved
};

// A formula text as a row holds it, read once for the whole project however many rows
// hold the same text: the text without its blanks, and its parsed formula.
struct FormulaText {
    std::wstring text; // trimmed
    bool parsed = false;
    bool ok = false;
    formula::Parsed formula;
    std::wstring reason; // when it is no formula
};

// A formula text as seen from one table (or from the parameters): what each of its codes
// resolves to, resolved at the first row of the table that computes with it.
struct FormulaUse {
    FormulaText* text = nullptr;
    bool prepared = false;
    bool ok = false;
    std::vector<Reference> refs; // per code of the formula
    std::wstring reason;         // the first reason it cannot be computed
};

struct Node {
    enum class Type { Row, Total, Parameter };
    Type type = Type::Row;
    ICostTableRecord* record = nullptr; // Row
    IParameter* parameter = nullptr;    // Parameter
    int table = -1;                     // Row, Total
    int parent = -1;
    int position = 0; // 1-based, in table order
    std::vector<int> children;
    Rule rule = Rule::Keep;
    bool fixed = false; // the amount is the third value
    bool hasRate = false;
    // The formulas with their codes' references, shared by the rows of a table that hold
    // the same text.
    const FormulaUse* base = nullptr;
    const FormulaUse* rate = nullptr;
    Decimal amount;
};

// Calls f with every node the node's amount is computed from, in the order of its
// formulas' codes (a node named twice is given twice).
template <class F>
void ForEachDependency(const Node& node, F&& f)
{
    if (node.rule == Rule::Sum) {
        for (int child : node.children)
            if (!f(child))
                return;
        return;
    }
    if (node.rule != Rule::Expression)
        return;
    for (const FormulaUse* use : {node.base, node.hasRate ? node.rate : nullptr})
        if (use)
            for (const Reference& ref : use->refs)
                if (ref.node >= 0 && !f(ref.node))
                    return;
}

struct Table {
    std::wstring name;
    unsigned kind = 0; // cost kind; 0 for fee-rate and fee tables
    // A fee table (取费表) lists how a unit price is composed: its formulas are checked,
    // but it gets no amounts, which would stand beside the items' own 合价 as a second
    // result for the same works.
    bool amounts = true;
    std::vector<int> top;
    // By the rows' codes as the model keeps them (UTF-8).
    std::unordered_map<std::string_view, int> byCode;
    int total = -1; // its Total node, made when a formula names the table
};

std::wstring CostTableName(VemoProjectLib::ICostTable* table, unsigned kind)
{
    const std::wstring name = table->GetName();
    if (!name.empty())
        return name;
    const std::wstring& text = VemoProjectLib::bpBillItemCostTypeEnumToText(kind);
    if (!text.empty())
        return text;
    wchar_t hex[16];
    std::swprintf(hex, std::size(hex), L"0x%X", kind);
    return hex;
}

// Every row of every table of one project, the table totals and the parameters the
// formulas name, ordered by their references across the whole project.
class ProjectCalculation {
public:
    ProjectCalculation(VemoProjectLib::IBillProject& project, CalculationReport& report) : m_report(report)
    {
        // The parameters by code, once: a formula's code is looked up in constant time.
        if (VemoProjectLib::IParameterTable* table =
                project.GetCommonPart() ? project.GetCommonPart()->GetParameterTable() : nullptr)
            for (int i = 0; i < table->GetCount(); ++i)
                if (IParameter* parameter = table->GetAt(i))
                    m_parameterByCode.emplace(parameter->GetCode(), parameter);
        bases::Collect(project, m_report.layers, [this](const std::wstring& line) { AddError(line); });
        if (VemoProjectLib::ITableContainer* container = project.GetTableContainer()) {
            for (unsigned kind : container->GetCostTableKinds())
                if (VemoProjectLib::ICostTable* table = container->GetCostTable(kind))
                    Add(CostTableName(table, kind), kind, table->GetRootRecord());
            for (VemoProjectLib::ICostTable* table :
                 {container->GetSurveyFeeTable(), container->GetDesignFeeTable(), container->GetSupervisionFeeTable()})
                if (table)
                    Add(table->GetName(), 0, table->GetRootRecord());
        }
        if (VemoProjectLib::IFeeTableContainer* fees = project.GetFeeTableContainer()) {
            VemoProjectLib::IReckonTableCollection* collection = fees->GetFeeTables();
            for (int i = 0; collection && i < collection->GetChildCount(); ++i)
                if (auto* table = dynamic_cast<VemoProjectLib::IReckonTable*>(collection->GetChild(i)))
                    Add(table->GetTableName(), 0, table->GetRootRecord(), false);
        }
    }

    // False when an error was recorded; the errors are then in Errors().
    bool Compute()
    {
        IndexCodes();
        m_nodes.reserve(m_nodes.size() + m_parameterByCode.size() + m_tables.size());
        m_resolved.resize(m_tables.size() + 1);
        m_uses.resize(m_tables.size() + 1);
        // Parameters are added while formulas name them, so the list grows as it is walked.
        const std::size_t rows = m_nodes.size();
        for (std::size_t i = 0; i < rows; ++i)
            Prepare(static_cast<int>(i));
        for (std::size_t i = 0; i < m_parameterNodes.size(); ++i)
            PrepareParameter(m_parameterNodes[i]);
        if (m_failed)
            return false;
        std::vector<int> order;
        if (!Order(order))
            return false;
        for (int index : order)
            if (!Evaluate(m_nodes[index]))
                return false;
        for (int index : m_parameterNodes)
            m_report.parameters.emplace_back(m_nodes[index].parameter->GetCode(), m_nodes[index].amount);
        return true;
    }

    void Apply()
    {
        for (Node& node : m_nodes) {
            if (node.type != Node::Type::Row || node.rule == Rule::Keep || !m_tables[node.table].amounts)
                continue;
            // The amount as it was read: no row's amount changed since.
            Decimal stored;
            if (!Decimal::Parse(m_texts[&node - m_nodes.data()].amount, stored) || stored != node.amount)
                vemo::SetCostRowAmount(*node.record, node.amount.ToString());
        }
    }

    std::wstring Errors() const
    {
        std::wstring text;
        for (const std::wstring& line : m_errors)
            text += (text.empty() ? L"" : L"\n") + line;
        return text;
    }

private:
    void Add(std::wstring name, unsigned kind, ICostTableRecord* root, bool amounts = true)
    {
        if (!root)
            return;
        const int tableIndex = static_cast<int>(m_tables.size());
        Table table;
        table.name = std::move(name);
        table.kind = kind;
        table.amounts = amounts;
        // Depth first with an explicit stack: a deep table cannot exhaust the call stack.
        std::vector<std::pair<ICostTableRecord*, int>> stack;
        for (int i = root->GetChildCount() - 1; i >= 0; --i)
            if (ICostTableRecord* child = root->GetChild(i))
                stack.emplace_back(child, -1);
        int position = 0;
        while (!stack.empty()) {
            auto [record, parent] = stack.back();
            stack.pop_back();
            const int index = static_cast<int>(m_nodes.size());
            Node node;
            node.record = record;
            node.table = tableIndex;
            node.parent = parent;
            node.position = ++position;
            m_nodes.push_back(std::move(node));
            m_texts.push_back(ReadTexts(*record));
            if (parent >= 0)
                m_nodes[parent].children.push_back(index);
            else
                table.top.push_back(index);
            for (int i = record->GetChildCount() - 1; i >= 0; --i)
                if (ICostTableRecord* child = record->GetChild(i))
                    stack.emplace_back(child, index);
        }
        if (kind != 0)
            m_tableByKind.emplace(kind, tableIndex);
        m_tables.push_back(std::move(table));
    }

    void IndexCodes()
    {
        for (std::size_t i = 0; i < m_nodes.size(); ++i) {
            const std::string_view code = m_texts[i].code;
            if (code.empty())
                continue;
            auto [it, inserted] = m_tables[m_nodes[i].table].byCode.emplace(code, static_cast<int>(i));
            if (!inserted)
                it->second = kAmbiguous;
        }
    }

    std::wstring Label(const Node& node) const
    {
        if (node.type == Node::Type::Parameter)
            return L"工程参数“" + node.parameter->GetCode() + L"”";
        if (node.type == Node::Type::Total)
            return L"费用表“" + m_tables[node.table].name + L"”的合计";
        const std::wstring code = node.record->GetCode();
        const std::wstring name = node.record->GetName();
        if (!code.empty())
            return name.empty() ? code : code + L"（" + name + L"）";
        if (!name.empty())
            return name;
        return L"第 " + std::to_wstring(node.position) + L" 行";
    }

    // One reason a line; past the listed ones only the count matters: a template with a
    // broken formula in every row fails each of them, and its lines would be written for
    // nothing.
    void AddError(const std::wstring& line)
    {
        m_failed = true;
        if (m_errors.size() > kMaxReportedErrors)
            return;
        if (m_errors.size() == kMaxReportedErrors) {
            m_errors.push_back(L"……");
            return;
        }
        m_errors.push_back(line);
    }

    bool Listing() const { return m_errors.size() < kMaxReportedErrors; }

    void Error(const Node& node, const std::wstring& what, const std::wstring& text, const std::wstring& reason)
    {
        if (!Listing()) {
            AddError(std::wstring());
            return;
        }
        std::wstring line;
        if (node.type == Node::Type::Parameter)
            line = L"工程参数“" + node.parameter->GetCode() + L"”的值“" + text + L"”无法计算：" + reason;
        else
            line = L"费用表“" + m_tables[node.table].name + L"”中行“" + Label(node) + L"”的" + what + L"“" + text
                   + L"”无法计算：" + reason;
        // A reason never spans lines: one error, one line.
        for (wchar_t& c : line)
            if (c == L'\n' || c == L'\r')
                c = L' ';
        AddError(line);
    }

    // The node of a table's total, made at its first use.
    int TotalOf(int tableIndex)
    {
        Table& table = m_tables[tableIndex];
        if (table.total < 0) {
            Node node;
            node.type = Node::Type::Total;
            node.table = tableIndex;
            node.rule = Rule::Sum;
            node.children = table.top;
            table.total = static_cast<int>(m_nodes.size());
            m_nodes.push_back(std::move(node));
        }
        return table.total;
    }

    // The node of a parameter, made (and later prepared) at its first use.
    int ParameterNode(IParameter* parameter)
    {
        auto [it, inserted] = m_parameterIndex.emplace(parameter, static_cast<int>(m_nodes.size()));
        if (inserted) {
            Node node;
            node.type = Node::Type::Parameter;
            node.parameter = parameter;
            node.rule = Rule::Expression;
            m_nodes.push_back(std::move(node));
            m_parameterNodes.push_back(it->second);
        }
        return it->second;
    }

    // What a code names, seen from a row of table (-1 from a parameter): a row of the same
    // table; a table ("措施建筑", its total) or a row of it ("其他招标.QT1"); a base of a layer
    // ("建筑.人工费"); a project parameter. False with the reason.
    bool Resolve(int table, const std::wstring& code, Reference& ref, std::wstring& reason)
    {
        auto& known = m_resolved[static_cast<std::size_t>(table + 1)];
        if (const auto found = known.find(code); found != known.end()) {
            ref = found->second.ref;
            reason = found->second.reason;
            return reason.empty();
        }
        Resolved resolved;
        const bool done = ResolveOnce(table, code, resolved.ref, resolved.reason);
        // A code that cannot be resolved is reported at its first row; its reason is
        // built only while errors are still listed.
        ref = resolved.ref;
        reason = resolved.reason;
        known.emplace(code, std::move(resolved));
        return done;
    }

    bool ResolveOnce(int table, const std::wstring& code, Reference& ref, std::wstring& reason)
    {
        if (table >= 0) {
            const auto found = m_tables[table].byCode.find(tessel::text::ToUtf8(code));
            if (found != m_tables[table].byCode.end()) {
                if (found->second == kAmbiguous) {
                    reason = L"行代码“" + code + L"”在表中不唯一";
                    return false;
                }
                ref.node = found->second;
                return true;
            }
        }
        if (const unsigned kind = VemoProjectLib::TextTobpBillItemCostTypeEnum(code, 0); kind != 0) {
            const auto other = m_tableByKind.find(kind);
            if (other != m_tableByKind.end())
                ref.node = TotalOf(other->second);
            return true; // a table the project does not have counts 0
        }
        if (const std::size_t dot = code.find(L'.'); dot != std::wstring::npos && dot > 0) {
            const std::wstring prefix = code.substr(0, dot);
            const std::wstring rest = code.substr(dot + 1);
            if (const unsigned kind = VemoProjectLib::TextTobpBillItemTypeEnum(prefix, 0); kind != 0)
                return LayerBase(kind, prefix, rest, ref, reason);
            if (const unsigned kind = VemoProjectLib::TextTobpBillItemCostTypeEnum(prefix, 0); kind != 0)
                return RowOfTable(kind, prefix, rest, ref, reason);
        }
        if (const auto parameter = m_parameterByCode.find(code); parameter != m_parameterByCode.end()) {
            ref.node = ParameterNode(parameter->second);
            return true;
        }
        reason = L"引用了不存在的行代码“" + code + L"”";
        return false;
    }

    bool LayerBase(unsigned kind, const std::wstring& layer, const std::wstring& name, Reference& ref,
                   std::wstring& reason)
    {
        for (const LayerBases& bases : m_report.layers)
            if (bases.kind == kind) {
                if (bases::Find(bases, name, ref.constant))
                    return true;
                reason = L"项目划分“" + layer + L"”没有基数“" + name + L"”（可用：" + bases::Names() + L"）";
                return false;
            }
        Decimal unused;
        if (bases::Find(LayerBases{}, name, unused))
            return true; // a layer the project does not have counts 0
        reason = L"项目划分“" + layer + L"”没有基数“" + name + L"”（可用：" + bases::Names() + L"）";
        return false;
    }

    bool RowOfTable(unsigned kind, const std::wstring& tableName, const std::wstring& code, Reference& ref,
                    std::wstring& reason)
    {
        const auto other = m_tableByKind.find(kind);
        if (other == m_tableByKind.end())
            return true; // a table the project does not have counts 0
        const Table& table = m_tables[other->second];
        const auto found = table.byCode.find(tessel::text::ToUtf8(code));
        if (found == table.byCode.end()) {
            reason = L"费用表“" + tableName + L"”中没有行代码“" + code + L"”";
            return false;
        }
        if (found->second == kAmbiguous) {
            reason = L"行代码“" + code + L"”在费用表“" + tableName + L"”中不唯一";
            return false;
        }
        ref.node = found->second;
        return true;
    }

    // The texts of a row; through the interface for a row of another implementation.
    vemo::CostRowText ReadTexts(const ICostTableRecord& record)
    {
        vemo::CostRowText text;
        if (vemo::ReadCostRowText(record, text))
            return text;
        const auto keep = [this](const std::wstring& wide) -> std::string_view {
            return m_ownTexts.emplace_back(tessel::text::ToUtf8(wide));
        };
        text.code = keep(record.GetCode());
        text.formula = keep(record.GetFormula());
        text.second = keep(record.GetSecondValue());
        text.third = keep(record.GetThirdValue());
        text.amount = keep(record.GetAmountText());
        return text;
    }

    // The formula text of a row's text, read at its first use anywhere in the project.
    FormulaText& FormulaTextOf(std::string_view raw)
    {
        auto [it, added] = m_textByRaw.try_emplace(raw, nullptr);
        if (added) {
            it->second = &m_formulaTexts.emplace_back();
            it->second->text = Trim(tessel::text::FromUtf8(raw));
        }
        return *it->second;
    }

    // A row's text as its table uses it: one lookup a row and text.
    FormulaUse& UseOf(int table, std::string_view raw)
    {
        auto [it, added] = m_uses[static_cast<std::size_t>(table + 1)].try_emplace(raw);
        if (added)
            it->second.text = &FormulaTextOf(raw);
        return it->second;
    }

    // A parameter's value (trimmed) as the parameters use it.
    FormulaUse& ParameterUseOf(const std::wstring& value)
    {
        auto [it, added] = m_parameterUses.try_emplace(value);
        if (added) {
            it->second.text = &m_formulaTexts.emplace_back();
            it->second.text->text = value;
        }
        return it->second;
    }

    // Parses the text (once) and resolves its codes from the table (once a table); false
    // with the reason when either fails.
    bool PrepareUse(FormulaUse& use, int table)
    {
        if (use.prepared)
            return use.ok;
        use.prepared = true;
        FormulaText& text = *use.text;
        if (!text.parsed) {
            text.parsed = true;
            text.ok = formula::Parse(text.text, text.formula, text.reason);
        }
        if (!text.ok) {
            use.reason = text.reason;
            return false;
        }
        use.refs.reserve(text.formula.codes.size());
        for (const std::wstring& code : text.formula.codes) {
            Reference ref;
            if (!Resolve(table, code, ref, use.reason)) {
                use.refs.clear();
                return false;
            }
            use.refs.push_back(ref);
        }
        use.ok = true;
        return true;
    }

    bool ParsePart(int index, const wchar_t* what, FormulaUse& use, bool rate)
    {
        // The nodes were reserved for every parameter and table total a formula can add,
        // so this one stays where it is while the codes are resolved.
        const int table = m_nodes[index].type == Node::Type::Row ? m_nodes[index].table : -1;
        if (!PrepareUse(use, table)) {
            Error(m_nodes[index], what, use.text->text, use.reason);
            return false;
        }
        (rate ? m_nodes[index].rate : m_nodes[index].base) = &use;
        return true;
    }

    void Prepare(int index)
    {
        ICostTableRecord* record = m_nodes[index].record;
        const vemo::CostRowText& texts = m_texts[static_cast<std::size_t>(index)];
        const int table = m_nodes[index].table;
        Rule rule = Rule::Keep;
        if (record->GetRecordType() == -1) {
            rule = m_nodes[index].children.empty() ? Rule::Keep : Rule::Sum;
        } else if (FormulaUse& base = UseOf(table, texts.formula); !base.text->text.empty()) {
            m_nodes[index].rule = Rule::Expression;
            if (!ParsePart(index, L"公式", base, false))
                return;
            FormulaUse& rate = UseOf(table, texts.second);
            m_nodes[index].hasRate = !rate.text->text.empty();
            if (m_nodes[index].hasRate)
                ParsePart(index, L"费率", rate, true);
            return;
        } else if (!m_nodes[index].children.empty()) {
            rule = Rule::Sum;
        } else if (FormulaUse& fixed = UseOf(table, texts.third); !fixed.text->text.empty()) {
            m_nodes[index].rule = Rule::Expression;
            m_nodes[index].fixed = true;
            ParsePart(index, L"金额", fixed, false);
            return;
        }
        Node& node = m_nodes[index];
        node.rule = rule;
        if (rule == Rule::Keep && !texts.amount.empty()) {
            // An amount entered by hand: a number, or no amount (0).
            const std::wstring entered = Trim(tessel::text::FromUtf8(texts.amount));
            if (!entered.empty() && !formula::ReadNumber(entered, node.amount))
                Error(node, L"金额", entered, L"不是数");
        }
    }

    void PrepareParameter(int index)
    {
        const std::wstring value = Trim(m_nodes[index].parameter->GetValue());
        if (value.empty()) {
            Error(m_nodes[index], L"值", value, L"没有值");
            return;
        }
        ParsePart(index, L"值", ParameterUseOf(value), false);
    }

    std::wstring TextOf(const Node& node) const
    {
        if (node.base)
            return node.base->text->text;
        if (node.type == Node::Type::Parameter)
            return Trim(node.parameter->GetValue());
        return Trim(node.fixed ? node.record->GetThirdValue() : node.record->GetFormula());
    }

    // Kahn's order over the references; a cycle is reported with its rows.
    bool Order(std::vector<int>& order)
    {
        const std::size_t count = m_nodes.size();
        // Who waits for whom, as one list per node in one block: a node named n times
        // by another is listed n times and counted n times.
        std::vector<int> pending(count, 0);
        std::vector<std::size_t> first(count + 1, 0);
        for (std::size_t i = 0; i < count; ++i)
            ForEachDependency(m_nodes[i], [&](int dep) {
                ++pending[i];
                ++first[static_cast<std::size_t>(dep) + 1];
                return true;
            });
        for (std::size_t i = 0; i < count; ++i)
            first[i + 1] += first[i];
        std::vector<int> dependents(first[count]);
        {
            std::vector<std::size_t> next(first.begin(), first.end() - 1);
            for (std::size_t i = 0; i < count; ++i)
                ForEachDependency(m_nodes[i], [&](int dep) {
                    dependents[next[static_cast<std::size_t>(dep)]++] = static_cast<int>(i);
                    return true;
                });
        }
        // The order is the queue of the nodes that are ready: each is taken in the order
        // it became ready.
        order.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            if (pending[i] == 0)
                order.push_back(static_cast<int>(i));
        for (std::size_t next = 0; next < order.size(); ++next) {
            const auto index = static_cast<std::size_t>(order[next]);
            for (std::size_t k = first[index]; k < first[index + 1]; ++k)
                if (--pending[static_cast<std::size_t>(dependents[k])] == 0)
                    order.push_back(dependents[k]);
        }
        if (order.size() == count)
            return true;

        // Every node left waits for another node left: walking those waits meets one twice.
        int start = 0;
        while (pending[start] == 0)
            ++start;
        std::vector<int> path;
        std::vector<int> seenAt(count, -1);
        int current = start;
        while (seenAt[current] < 0) {
            seenAt[current] = static_cast<int>(path.size());
            path.push_back(current);
            ForEachDependency(m_nodes[current], [&](int dep) {
                if (pending[dep] == 0)
                    return true;
                current = dep;
                return false;
            });
        }
        std::wstring cycle;
        for (std::size_t i = static_cast<std::size_t>(seenAt[current]); i < path.size(); ++i)
            cycle += Label(m_nodes[path[i]]) + L" → ";
        cycle += Label(m_nodes[current]);
        // Reported at a row where there is one: a total has no text of its own.
        int at = current;
        for (std::size_t i = static_cast<std::size_t>(seenAt[current]); i < path.size(); ++i)
            if (m_nodes[path[i]].type != Node::Type::Total) {
                at = path[i];
                break;
            }
        const Node& reported = m_nodes[at];
        const bool sum = reported.rule == Rule::Sum;
        Error(reported, sum ? L"合计" : L"公式", sum ? L"子行之和" : TextOf(reported), L"循环引用：" + cycle);
        return false;
    }
    bool Evaluate(Node& node)
    {
        if (node.rule == Rule::Keep)
            return true;
        if (node.rule == Rule::Sum) {
            Decimal sum;
            for (int child : node.children)
                if (!Decimal::Add(sum, m_nodes[child].amount, sum)) {
                    Error(node, L"合计", L"子行之和", L"结果超出数值范围");
                    return false;
                }
            node.amount = formula::RoundToCent(sum);
            return true;
        }
        auto value = [this](const std::vector<Reference>& refs) {
            return [this, &refs](int code) {
                return refs[code].node >= 0 ? m_nodes[refs[code].node].amount : refs[code].constant;
            };
        };
        const wchar_t* what = node.type == Node::Type::Parameter ? L"值" : node.fixed ? L"金额" : L"公式";
        Decimal base;
        std::wstring reason;
        if (!formula::Evaluate(node.base->text->formula, value(node.base->refs), base, reason)) {
            Error(node, what, TextOf(node), reason);
            return false;
        }
        Decimal result = base;
        if (node.hasRate) {
            Decimal rate;
            if (!formula::Evaluate(node.rate->text->formula, value(node.rate->refs), rate, reason)) {
                Error(node, L"费率", node.rate->text->text, reason);
                return false;
            }
            // base × rate %: the division by 100 is exact.
            static const Decimal hundred = Decimal::FromInteger(100);
            if (!Decimal::Multiply(base, rate, result) || !Decimal::Divide(result, hundred, result)) {
                Error(node, what, TextOf(node), L"结果超出数值范围");
                return false;
            }
        }
        // A parameter may be a rate: only amounts are kept to the cent.
        node.amount = node.type == Node::Type::Parameter ? result : formula::RoundToCent(result);
        return true;
    }

    static constexpr int kAmbiguous = -2;
    std::unordered_map<std::wstring, IParameter*> m_parameterByCode;
    // Every distinct formula text of the rows, by the rows' text; parameters' values.
    std::deque<FormulaText> m_formulaTexts;
    std::unordered_map<std::string_view, FormulaText*> m_textByRaw;
    // Per table, then one more for the parameters (index 0), by the rows' text.
    std::vector<std::unordered_map<std::string_view, FormulaUse>> m_uses;
    std::unordered_map<std::wstring, FormulaUse> m_parameterUses;
    // Per table, then one more for the parameters (index 0).
    std::vector<std::unordered_map<std::wstring, Resolved>> m_resolved;
    CalculationReport& m_report;
    std::vector<std::wstring> m_errors;
    bool m_failed = false;
    std::vector<Node> m_nodes;
    // The texts of the rows, by node (the rows are the first nodes).
    std::vector<vemo::CostRowText> m_texts;
    // Texts of rows read through the interface.
    std::deque<std::string> m_ownTexts;
    std::vector<Table> m_tables;
    std::unordered_map<unsigned, int> m_tableByKind;
    std::unordered_map<IParameter*, int> m_parameterIndex;
    std::vector<int> m_parameterNodes;
};

bool Calculate(VemoProjectLib::IBillProject* project, CalculationReport& report, std::wstring& error, bool apply)
{
    error.clear();
    report = CalculationReport{};
    if (!project) {
        error = L"没有工程";
        return false;
    }
    ProjectCalculation calculation(*project, report);
    if (!calculation.Compute()) {
        error = calculation.Errors();
        return false;
    }
    if (apply)
        calculation.Apply();
    return true;
}

} // namespace

bool CalculationReport::Priced() const
{
    for (const LayerBases& layer : layers)
        if (layer.priced > 0)
            return true;
    return false;
}

bool CalculateProject(VemoProjectLib::IBillProject* project, CalculationReport& report, std::wstring& error)
{
    return Calculate(project, report, error, false);
}

bool RecalculateProject(VemoProjectLib::IBillProject* project, std::wstring& error)
{
    CalculationReport report;
    return Calculate(project, report, error, true);
}

bool RecalculateProject(VemoProjectLib::IBillProject* project, CalculationReport& report, std::wstring& error)
{
    return Calculate(project, report, error, true);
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
    // One log line a reason, as the message lists them.
    std::size_t start = 0;
    while (start <= m_error.size()) {
        std::size_t end = m_error.find(L'\n', start);
        if (end == std::wstring::npos)
            end = m_error.size();
        tessel::commkit::CBLog::WriteLog(1, m_error.substr(start, end - start));
        start = end + 1;
    }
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
