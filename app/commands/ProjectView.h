#pragma once

// What qxhost inspect shows of a project, as one value tree that is printed either as
// JSON or as indented text (docs/project-view.md).

#include "tessel/Decimal.h"

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace VemoProjectLib {
class IBillProject;
}

namespace qxservices {
struct CalculationReport;
}

namespace qxhost::inspect {

struct Value {
    enum class Kind { Null, Bool, Number, Text, Array, Object };
    Kind kind = Kind::Null;
    bool flag = false;
    double number = 0.0; // for an exact number, the nearest double
    std::string text;    // UTF-8
    // A Number made by Exact: the decimal it is, which JSON and the text form write.
    bool exact = false;
    tessel::number::Decimal decimal;
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> members;
    // A lazy array: its items are made one at a time while it is printed, so that a
    // table of millions of rows is never held as values all at once. lazyItem answers
    // false for an index that gives no item.
    std::size_t lazyCount = 0;
    std::function<bool(std::size_t, Value&)> lazyItem;

    static Value Bool(bool on);
    static Value Number(double value);
    // A number kept exactly: JSON writes its decimal text as it is, not the nearest double.
    static Value Exact(const tessel::number::Decimal& value);
    // The same when the nearest double is known already (the model's reading of the text).
    static Value Exact(const tessel::number::Decimal& value, double nearest);
    static Value Text(std::string utf8);
    static Value Text(const std::wstring& text);
    static Value Array();
    static Value Object();
    static Value Lazy(std::size_t count, std::function<bool(std::size_t, Value&)> make);

    Value& Add(Value item);
    Value& Set(const std::string& key, Value value);
    // Null value when the member is missing.
    const Value& Get(const std::string& key) const;
    bool IsScalar() const { return kind != Kind::Array && kind != Kind::Object; }
    // At least the number of items (a lazy array may skip some).
    std::size_t ItemCount() const { return lazyItem ? lazyCount : items.size(); }
    // Calls f with every item in order, made on demand for a lazy array.
    template <class F>
    void ForEachItem(F&& f) const
    {
        if (!lazyItem) {
            for (const Value& item : items)
                f(item);
            return;
        }
        for (std::size_t i = 0; i < lazyCount; ++i) {
            Value item;
            if (lazyItem(i, item))
                f(item);
        }
    }
};

// The report of an opened project; passwords show as "(已设置)", never their verifiers.
// Rows and layer nodes are lazy arrays that read the project while the report is
// printed: the project must stay open until then.
Value Collect(VemoProjectLib::IBillProject& project, const std::wstring& path);

std::string ToJson(const Value& report);
// The text form as an estimator reads it: Chinese labels and columns, no internal field
// of the file; verbose (qxhost -v inspect) adds those fields (kinds, flags, raw names).
std::string ToText(const Value& report, bool verbose = false);
// The same, written to out as it is made (a few dozen KiB at a time).
void WriteJson(std::ostream& out, const Value& report);
void WriteText(std::ostream& out, const Value& report, bool verbose = false);
// A number as the file would hold it (shortest exact form).
std::string FormatNumber(double value);

// An amount as an estimator reads it: to the cent, with thousands separators
// ("1,234,567.80", "-12.50").
std::string FormatMoney(double value);
std::string FormatMoney(const tessel::number::Decimal& value);
// The same with that many decimals (a unit price at the project's unit-price decimals).
std::string FormatDecimal(const tessel::number::Decimal& value, int decimals);
// A plain decimal text ("-1234567.5") with its thousands grouped ("-1,234,567.5").
std::string GroupThousands(const std::string& plain);
// Columns a text takes on a terminal: two for wide (CJK) characters, one for others.
std::size_t DisplayWidth(const std::string& utf8);

// The summary (qxhost inspect --summary): key attributes, each layer with its priced
// items and bases, the calculation bases, every cost table in the estimator's columns
// and the total. bases is what the calculation service found; computed says whether it
// computed the rows' amounts (the report's rows then hold them), else calcError says why,
// one reason a line, and the rows hold what the file stores.
void WriteSummary(std::ostream& out, const Value& report, const qxservices::CalculationReport& bases, bool computed,
                  const std::wstring& calcError);
// The summary of the open project whose report this is: the project is computed in
// memory first (never saved; a project opened read-only cannot be), so every amount
// shown is the calculation's, or, when it fails, what the file stores, said so.
void WriteProjectSummary(std::ostream& out, VemoProjectLib::IBillProject& project, const Value& report);

// The rows of a cost or fee table in the columns 序号, 代码, 名称, 计算基础, 费率 (%),
// 金额 (元), indented by pad; the heading line first. Rates are right-aligned, a
// converted row's base and rate each in its column. Without amounts (a table that holds
// none, a fee table) there is no amount column. details adds the row's other fields.
void FeeRows(std::string& out, const Value& rows, const std::string& pad, bool amounts, bool details);
// True when any row of the table, at any depth, has an amount other than 0.
bool HasAmounts(const Value& rows);

// The estimator's name of a cost table of the report ("措施项目（建筑）", "其他项目",
// "单位工程费用汇总"); bothOther: the project has both other-items tables, which are then
// told apart (其他项目（招标人）, 其他项目（投标人）). A name of the file's own that differs
// follows it.
std::string CostTableTitle(const Value& table, bool bothOther);
// True when the tables hold both other-items tables (其他招标 and 其他投标); withRows:
// counting only tables that have rows.
bool BothOtherTables(const Value& costTables, bool withRows);

// The key attributes the summary names (工程名称, 工程类型, 项目类型, …), those with a
// value, in that order.
std::vector<std::pair<std::string, std::string>> KeyAttributes(const Value& report);
// For the message after a project was made in a window: its key attributes and the
// summary of qxhost inspect --summary, of the project file (opened read-only); false when
// it does not open.
bool SummarizeProject(const std::string& posixPath, std::vector<std::pair<std::string, std::string>>& attributes,
                      std::string& summary);

} // namespace qxhost::inspect
