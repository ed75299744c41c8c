// Printing the report of qxhost inspect: JSON and indented text.

#include "ProjectView.h"

#include "../UserText.h"

#include "qxservices/Formula.h"

#include "tessel/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace qxhost::inspect {

namespace {

// Where the text made so far goes while it is written (WriteJson, WriteText): the
// report of a large project is never held as one text.
thread_local std::ostream* t_sink = nullptr;

void Flush(std::string& out)
{
    if (t_sink && out.size() >= (std::size_t{1} << 16)) {
        t_sink->write(out.data(), static_cast<std::streamsize>(out.size()));
        out.clear();
    }
}

// JSON string rules, and every character that steers a terminal (DEL, C1 controls,
// line separators, bidirectional controls) as \uXXXX too, so that the document is
// safe to show; the decoded text is the same.
void Quote(std::string& out, const std::string& text)
{
    out += '"';
    for (std::size_t i = 0, length = 1; i < text.size(); i += length) {
        const char32_t c = CharAt(text, i, length);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (Steers(c)) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
                out += buffer;
            } else {
                out.append(text, i, length);
            }
        }
    }
    out += '"';
}

bool Flat(const Value& value)
{
    for (const auto& member : value.members)
        if (!member.second.IsScalar() && !(member.second.kind == Value::Kind::Object && Flat(member.second)))
            return false;
    for (const Value& item : value.items)
        if (!item.IsScalar())
            return false;
    return true;
}

void Json(std::string& out, const Value& value, int indent)
{
    switch (value.kind) {
    case Value::Kind::Null: out += "null"; return;
    case Value::Kind::Bool: out += value.flag ? "true" : "false"; return;
    case Value::Kind::Number: out += value.exact ? value.decimal.ToString() : FormatNumber(value.number); return;
    case Value::Kind::Text: Quote(out, value.text); return;
    default: break;
    }
    const bool object = value.kind == Value::Kind::Object;
    const std::size_t count = object ? value.members.size() : value.ItemCount();
    if (count == 0) {
        out += object ? "{}" : "[]";
        return;
    }
    // Objects of scalars stay on one line; everything else gets one line per element.
    const bool flat = object && Flat(value);
    const std::string pad(static_cast<std::size_t>(indent + 2), ' ');
    out += object ? "{" : "[";
    std::size_t written = 0;
    auto next = [&] {
        out += written ? (flat ? ", " : ",\n") : (flat ? "" : "\n");
        if (!flat)
            out += pad;
        ++written;
    };
    if (object) {
        for (const auto& [key, member] : value.members) {
            next();
            Quote(out, key);
            out += ": ";
            Json(out, member, indent + 2);
        }
    } else {
        value.ForEachItem([&](const Value& item) {
            next();
            Json(out, item, indent + 2);
            Flush(out);
        });
    }
    if (written == 0) { // a lazy array that gave no item
        out += "]";
        return;
    }
    if (!flat)
        out += "\n" + std::string(static_cast<std::size_t>(indent), ' ');
    out += object ? "}" : "]";
}

// The text form goes to a terminal: a file's texts never reach it raw.
std::string Scalar(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Bool: return value.flag ? "是" : "否";
    case Value::Kind::Number: return value.exact ? value.decimal.ToString() : FormatNumber(value.number);
    case Value::Kind::Text: return Printable(value.text);
    default: return std::string();
    }
}

// "key=value" for the given members that are present: the file's own names, for -v.
std::string Fields(const Value& object, std::initializer_list<const char*> keys)
{
    std::string out;
    for (const char* key : keys) {
        const Value& v = object.Get(key);
        if (v.kind == Value::Kind::Null)
            continue;
        out += "  ";
        out += key;
        out += '=';
        out += Scalar(v);
    }
    return out;
}

// "  label value" for the given members that are present, in the estimator's words.
std::string Labelled(const Value& object, std::initializer_list<std::pair<const char*, const char*>> keys)
{
    std::string out;
    for (const auto& [key, label] : keys) {
        const Value& v = object.Get(key);
        if (v.kind == Value::Kind::Null)
            continue;
        out += "  ";
        out += label;
        if (v.kind != Value::Kind::Bool) {
            out += ' ';
            out += v.kind == Value::Kind::Number ? GroupThousands(Scalar(v)) : Scalar(v);
        }
    }
    return out;
}

std::string Head(const Value& object)
{
    std::string out;
    for (const char* key : {"serial", "code", "name"}) {
        const std::string text = Scalar(object.Get(key));
        if (text.empty())
            continue;
        if (!out.empty())
            out += ' ';
        out += text;
    }
    return out;
}

// The text left-aligned in a column of that many terminal columns, and at least two
// blanks before the next column.
std::string Cell(const std::string& text, std::size_t width)
{
    const std::size_t used = DisplayWidth(text);
    return text + std::string(used + 2 <= width ? width - used : 2, ' ');
}

// The text right-aligned in a column of that many terminal columns, with at least two
// blanks before it.
std::string RightCell(const std::string& text, std::size_t width)
{
    const std::size_t used = DisplayWidth(text);
    return std::string(used + 2 <= width ? width - used : 2, ' ') + text;
}

void TrimEnd(std::string& line)
{
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
}

// Column widths of one fee table: at least these, and wide enough for its longest cell
// and two blanks, so a long basis such as "措施建筑.CS01+措施安装.CS01" never pushes the
// columns after it out of line. The rate and the amount are right-aligned, their widths
// including the two blanks before them.
struct FeeColumns {
    std::size_t serial = 10, code = 12, name = 36, base = 30, rate = 10, amount = 18;
};

std::string IndentedName(const Value& row, int depth)
{
    return std::string(static_cast<std::size_t>(depth * 2), ' ') + Scalar(row.Get("name"));
}

// A rate as the estimator reads it: a number with at least two decimals ("1.5" → "1.50",
// "18" → "18.00"); anything else as written.
std::string RateText(const Value& rate)
{
    if (rate.kind == Value::Kind::Null)
        return std::string();
    const std::string text = Scalar(rate);
    tessel::number::Decimal number;
    if (rate.kind != Value::Kind::Text || !qxservices::formula::ReadNumber(tessel::text::FromUtf8(rate.text), number))
        return text;
    const std::string plain = number.ToString();
    const std::size_t dot = plain.find('.');
    return dot == std::string::npos || plain.size() - dot - 1 < 2 ? number.ToString(2) : plain;
}

// 计算基础 and 费率 of a row: a converted row that holds its rate as the formula and its
// base as the second value shows each in its column.
std::pair<std::string, std::string> BaseAndRate(const Value& row)
{
    if (row.Get("baseInSecond").flag)
        return {Scalar(row.Get("second")), RateText(row.Get("formula"))};
    return {Scalar(row.Get("formula")), RateText(row.Get("second"))};
}

std::string Money(const Value& amount)
{
    return amount.exact ? FormatMoney(amount.decimal) : FormatMoney(amount.number);
}

void MeasureFeeRows(const Value& rows, int depth, FeeColumns& columns)
{
    rows.ForEachItem([&](const Value& row) {
        const auto fit = [](std::size_t& width, const std::string& text) {
            width = std::max(width, DisplayWidth(text) + 2);
        };
        fit(columns.serial, Scalar(row.Get("serial")));
        fit(columns.code, Scalar(row.Get("code")));
        fit(columns.name, IndentedName(row, depth));
        const auto [base, rate] = BaseAndRate(row);
        fit(columns.base, base);
        fit(columns.rate, rate);
        if (const Value& amount = row.Get("amount"); amount.kind != Value::Kind::Null)
            fit(columns.amount, Money(amount));
        MeasureFeeRows(row.Get("rows"), depth + 1, columns);
    });
}

void FeeRowsAt(std::string& out, const Value& rows, const std::string& pad, int depth, const FeeColumns& columns,
               bool amounts, bool details)
{
    rows.ForEachItem([&](const Value& row) {
        const auto [base, rate] = BaseAndRate(row);
        std::string line = pad + Cell(Scalar(row.Get("serial")), columns.serial)
                           + Cell(Scalar(row.Get("code")), columns.code) + Cell(IndentedName(row, depth), columns.name)
                           + Cell(base, columns.base) + RightCell(rate, columns.rate);
        if (amounts)
            line += RightCell(Money(row.Get("amount")), columns.amount);
        if (details) {
            if (row.Get("baseInSecond").flag)
                line += Fields(row, {"formula", "second"});
            line += Fields(row, {"type", "kind", "number", "third", "value", "flag", "totalStop", "bidImport",
                                 "tenderImport"});
        }
        TrimEnd(line);
        out += line + "\n";
        FeeRowsAt(out, row.Get("rows"), pad, depth + 1, columns, amounts, details);
        Flush(out);
    });
}

// The bill items of a layer in the columns 编码 (indented as its node), 名称, 单位,
// 工程量, 综合单价 and 合价; the numbers right-aligned, the widths those of the layer's
// longest cells, a code (with its indentation), name or unit longer than its most pushing
// the rest of its own line on: one odd item never widens every line.
struct ItemColumns {
    static constexpr std::size_t kMaxCode = 60, kMaxName = 44, kMaxUnit = 16;
    std::size_t code = 16, name = 24, unit = 8, quantity = 12, price = 14, amount = 16;
    bool any = false; // the layer has a bill item
};

// The quantity as the file holds it (0 when it has none), thousands grouped.
std::string ItemQuantity(const Value& item)
{
    const Value& quantity = item.Get("quantity");
    return quantity.kind == Value::Kind::Number ? GroupThousands(Scalar(quantity)) : "0";
}

// An exact number of an item (its rounded unit price, its 合价); "" when it has none.
std::string ItemNumber(const Value& number, int decimals)
{
    return number.exact ? FormatDecimal(number.decimal, decimals) : std::string();
}

void MeasureItems(const Value& nodes, std::size_t indent, int decimals, ItemColumns& columns)
{
    nodes.ForEachItem([&](const Value& node) {
        node.Get("billItems").ForEachItem([&](const Value& item) {
            columns.any = true;
            const auto fit = [](std::size_t& width, std::size_t used, std::size_t most) {
                width = std::max(width, std::min(used + 2, most));
            };
            // The code column starts at the heading; an item's code is indented as its node.
            fit(columns.code, indent + DisplayWidth(Scalar(item.Get("code"))), ItemColumns::kMaxCode);
            fit(columns.name, DisplayWidth(Scalar(item.Get("name"))), ItemColumns::kMaxName);
            fit(columns.unit, DisplayWidth(Scalar(item.Get("unit"))), ItemColumns::kMaxUnit);
            if (item.Get("problem").kind == Value::Kind::Null) {
                fit(columns.quantity, DisplayWidth(ItemQuantity(item)), std::string::npos);
                fit(columns.price, DisplayWidth(ItemNumber(item.Get("roundedUnitPrice"), decimals)), std::string::npos);
                fit(columns.amount, DisplayWidth(ItemNumber(item.Get("amount"), 2)), std::string::npos);
            }
        });
        MeasureItems(node.Get("nodes"), indent + 2, decimals, columns);
    });
}

const char* ResourceLabel(const Value& resource)
{
    const std::string& kind = resource.Get("kind").text;
    if (kind == "wasteMaterial")
        return "[回收材料]";
    if (kind == "wasteResource")
        return "[回收人材机]";
    return "[人材机]";
}

void Resources(std::string& out, const std::string& pad, const Value& resources, bool verbose)
{
    resources.ForEachItem([&](const Value& resource) {
        out += pad + ResourceLabel(resource) + " " + Head(resource)
               + (verbose ? Fields(resource, {"unit", "quantity", "price"})
                          : Labelled(resource, {{"unit", "单位"}, {"quantity", "数量"}, {"price", "单价"}}))
               + "\n";
        Flush(out);
    });
}

void BillItemLine(std::string& out, const std::string& pad, const Value& item, const ItemColumns& columns,
                  int decimals, bool verbose)
{
    // The heading starts four columns in; pad is deeper by the item's indentation (an
    // item deeper than the column is wide pushes its line on).
    const std::size_t codeWidth = columns.code + 4 > pad.size() ? columns.code + 4 - pad.size() : 0;
    std::string line = pad + Cell(Scalar(item.Get("code")), codeWidth)
                       + Cell(Scalar(item.Get("name")), columns.name) + Cell(Scalar(item.Get("unit")), columns.unit);
    if (const Value& problem = item.Get("problem"); problem.kind != Value::Kind::Null) {
        // Numbers the calculation cannot count: why, in place of them.
        line += "  不能计价：" + Scalar(problem);
    } else {
        line += RightCell(ItemQuantity(item), columns.quantity)
                + RightCell(ItemNumber(item.Get("roundedUnitPrice"), decimals), columns.price)
                + RightCell(ItemNumber(item.Get("amount"), 2), columns.amount);
    }
    line += Labelled(item, {{"typeText", "取费类型"}});
    if (verbose)
        line += Fields(item, {"quantity", "unitPrice", "labourPrice", "materialPrice", "machineryPrice", "ownerPrice",
                              "ownerEquipmentPrice", "reference", "color", "bidImport", "tenderImport"});
    TrimEnd(line);
    out += line + "\n";
    for (const Value& record : item.Get("contRecords").items)
        out += pad + "  [定额] " + Head(record)
               + (verbose ? Fields(record, {"quantity"}) : Labelled(record, {{"quantity", "工程量"}})) + "\n";
    for (const Value& sub : item.Get("subEntries").items)
        out += pad + "  [子目] " + Head(sub) + (verbose ? Fields(sub, {"isAutoStat"}) : std::string()) + "\n";
    Resources(out, pad + "  ", item.Get("resources"), verbose);
}

// A node's fields an estimator reads, by name; the coefficients only where they are not 1.
std::string NodeNotes(const Value& node, bool verbose)
{
    if (verbose) {
        std::string out = Fields(node, {"unit", "value", "flag", "typeText", "recycle", "color", "bidImport",
                                        "tenderImport"});
        for (const auto& [field, value] : node.Get("fields").members)
            out += "  " + field + "=" + Scalar(value);
        return out;
    }
    std::string out = Labelled(node, {{"unit", "单位"}, {"typeText", "取费类型"}, {"recycle", "回收"}});
    out += Labelled(node.Get("fields"), {{"F1", "工程量"}, {"F2", "费用系数"}, {"F3", "人工系数"}, {"F4", "机械系数"}});
    return out;
}

void LayerNodes(std::string& out, const Value& nodes, int depth, const ItemColumns& columns, int decimals,
                bool verbose)
{
    const std::string pad(static_cast<std::size_t>(depth * 2), ' ');
    nodes.ForEachItem([&](const Value& node) {
        out += pad + Head(node) + NodeNotes(node, verbose) + "\n";
        node.Get("billItems").ForEachItem([&](const Value& item) {
            BillItemLine(out, pad + "  ", item, columns, decimals, verbose);
            Flush(out);
        });
        Resources(out, pad + "  ", node.Get("resources"), verbose);
        LayerNodes(out, node.Get("nodes"), depth + 1, columns, decimals, verbose);
        Flush(out);
    });
}

// The estimator's names of the cost tables by kind.
struct TableName {
    unsigned kind;
    const char* name;
};
constexpr TableName kTableNames[] = {
    {0x1, "措施项目（建筑）"},   {0x2, "措施项目（安装）"},     {0x4, "措施项目（线路）"},
    {0x8, "措施项目（拆除）"},   {0x10, "其他项目"},            {0x20, "其他项目"},
    {0x40, "规费（建筑）"},      {0x80, "规费（安装）"},        {0x100, "规费（线路）"},
    {0x200, "规费（拆除）"},     {0x400, "单位工程费用汇总"},   {0x100000, "编制期价差（建筑）"},
    {0x200000, "编制期价差（安装）"}, {0x400000, "编制期价差（线路）"},
};
constexpr unsigned kOtherTender = 0x10; // 其他招标
constexpr unsigned kOtherBid = 0x20;    // 其他投标

} // namespace

std::string CostTableTitle(const Value& table, bool bothOther)
{
    const double kind = table.Get("kind").number;
    const std::string category = Scalar(table.Get("category"));
    const std::string own = Scalar(table.Get("name"));
    std::string title;
    for (const TableName& known : kTableNames)
        if (known.kind == kind)
            title = known.name;
    if (bothOther && kind == kOtherTender)
        title += "（招标人）";
    else if (bothOther && kind == kOtherBid)
        title += "（投标人）";
    if (title.empty())
        return own.empty() ? category : own;
    if (!own.empty() && own != category && own != title)
        title += "  " + own;
    return title;
}

bool BothOtherTables(const Value& costTables, bool withRows)
{
    bool tender = false, bid = false;
    for (const Value& table : costTables.items) {
        if (withRows && table.Get("rows").ItemCount() == 0)
            continue;
        tender = tender || table.Get("kind").number == kOtherTender;
        bid = bid || table.Get("kind").number == kOtherBid;
    }
    return tender && bid;
}

bool HasAmounts(const Value& rows)
{
    bool found = false;
    rows.ForEachItem([&](const Value& row) {
        if (!found)
            found = row.Get("amount").number != 0.0 || HasAmounts(row.Get("rows"));
    });
    return found;
}

void FeeRows(std::string& out, const Value& rows, const std::string& pad, bool amounts, bool details)
{
    FeeColumns columns;
    MeasureFeeRows(rows, 0, columns);
    std::string heading = pad + Cell("序号", columns.serial) + Cell("代码", columns.code) + Cell("名称", columns.name)
                          + Cell("计算基础", columns.base) + RightCell("费率 (%)", columns.rate);
    if (amounts)
        heading += RightCell("金额 (元)", columns.amount);
    TrimEnd(heading);
    out += heading + "\n";
    FeeRowsAt(out, rows, pad, 0, columns, amounts, details);
}

std::string ToJson(const Value& report)
{
    std::string out;
    Json(out, report, 0);
    out += '\n';
    return out;
}

void WriteJson(std::ostream& out, const Value& report)
{
    t_sink = &out;
    const std::string rest = ToJson(report);
    t_sink = nullptr;
    out << rest;
}

void WriteText(std::ostream& out, const Value& report, bool verbose)
{
    t_sink = &out;
    const std::string rest = ToText(report, verbose);
    t_sink = nullptr;
    out << rest;
}

std::string ToText(const Value& report, bool verbose)
{
    std::string out = "工程文件：" + Scalar(report.Get("file")) + "\n";
    out += "格式版本：" + Scalar(report.Get("formatVersion"));
    if (verbose && !report.Get("itemType").text.empty())
        out += "    ItemTpye: " + Scalar(report.Get("itemType"));
    if (report.Get("restricted").flag)
        out += "    受限工程";
    out += "\n\n[工程信息]\n";
    const Value& info = report.Get("info");
    info.Get("items").ForEachItem([&](const Value& item) {
        out += "  " + Scalar(item.Get("key")) + " = " + Scalar(item.Get("value")) + "\n";
        Flush(out);
    });
    if (verbose)
        for (const char* key : {"projectType", "style", "profession", "voltage", "quality", "reformQuality"}) {
            const Value& typed = info.Get(key);
            out += "  (" + std::string(key) + ": " + Scalar(typed.Get("value")) + " " + Scalar(typed.Get("text")) + ")\n";
        }
    out += "\n[计算设置]\n";
    for (const Value& component : info.Get("calcSettings").items) {
        out += "  " + Scalar(component.Get("name")) + "\n";
        for (const Value& setting : component.Get("settings").items)
            out += "    " + Scalar(setting.Get("key")) + " = " + Scalar(setting.Get("value")) + "\n";
    }
    // A table none of whose rows has an amount is marked, its amount column left out:
    // zeros there are no results, the project holds nothing priced they could come from.
    const auto table = [&out, verbose](const std::string& title, const Value& rows) {
        const bool amounts = HasAmounts(rows);
        out += title + (amounts ? "" : "  未计价") + "\n";
        if (rows.ItemCount() > 0)
            FeeRows(out, rows, "    ", amounts, verbose);
    };
    if (info.Get("loanInterest").kind == Value::Kind::Array) {
        out += "\n[建设期贷款利息]\n";
        table("  建设期贷款利息", info.Get("loanInterest"));
    }
    out += "\n[工程参数]\n";
    report.Get("parameters").ForEachItem([&](const Value& parameter) {
        out += "  " + Scalar(parameter.Get("code")) + " " + Scalar(parameter.Get("name")) + " = "
               + Scalar(parameter.Get("value")) + (parameter.Get("unit").text.empty() ? "" : " " + Scalar(parameter.Get("unit")))
               + "\n";
        Flush(out);
    });
    Resources(out, "  ", report.Get("parameterResources"), verbose);
    out += "\n[项目划分]\n";
    const int decimals = static_cast<int>(report.Get("unitPriceDecimals").number);
    for (const Value& layer : report.Get("layers").items) {
        const std::string category = Scalar(layer.Get("category"));
        const std::string name = Scalar(layer.Get("name"));
        out += "  " + category + (name.empty() || name == category ? "" : "  " + name)
               + (verbose ? "  (kind " + Scalar(layer.Get("kind")) + ")" : "") + "\n";
        ItemColumns columns;
        MeasureItems(layer.Get("nodes"), 2, decimals, columns);
        if (columns.any) {
            std::string heading = "    " + Cell("编码", columns.code) + Cell("名称", columns.name)
                                  + Cell("单位", columns.unit) + RightCell("工程量", columns.quantity)
                                  + RightCell("综合单价", columns.price) + RightCell("合价", columns.amount);
            TrimEnd(heading);
            out += heading + "\n";
        }
        LayerNodes(out, layer.Get("nodes"), 2, columns, decimals, verbose);
    }
    out += "\n[费用表]\n";
    const Value& costTables = report.Get("costTables");
    const bool bothOther = BothOtherTables(costTables, false);
    for (const Value& t : costTables.items)
        table("  " + CostTableTitle(t, bothOther)
                  + (verbose ? "  (" + Scalar(t.Get("category")) + ", kind " + Scalar(t.Get("kind")) + ")" : ""),
              t.Get("rows"));
    for (const Value& t : report.Get("feeRateTables").items)
        table("  " + Scalar(t.Get("name")), t.Get("rows"));
    out += "\n[取费表]\n";
    const Value& feeTables = report.Get("feeTables");
    if (feeTables.ItemCount() > 0)
        out += "  清单项目按综合单价计价，取费表列出单价的构成和费率，不另计金额\n";
    for (const Value& t : feeTables.items) {
        const std::string type = Scalar(t.Get("feeType"));
        out += "  " + Scalar(t.Get("name")) + (type.empty() ? "" : "（" + type + "）")
               + (verbose ? "  (专业 " + Scalar(t.Get("professionNumber")) + ")" : "") + "\n";
        if (t.Get("rows").ItemCount() > 0)
            FeeRows(out, t.Get("rows"), "    ", false, verbose);
    }
    const Value& feeSets = report.Get("feeSets");
    out += "\n[费用集合] 当前：" + Scalar(feeSets.Get("current")) + "\n";
    for (const Value& set : feeSets.Get("sets").items)
        out += "  " + Scalar(set.Get("name")) + "（" + Scalar(set.Get("tables")) + " 张取费表）\n";
    if (verbose)
        out += "\n[编辑状态] " + Scalar(report.Get("editState")) + "\n";
    out += "\n[自由报表]\n";
    report.Get("freeReports").ForEachItem([&](const Value& r) {
        out += "  " + Scalar(r.Get("name")) + (verbose ? " (kind " + Scalar(r.Get("kind")) + ")" : "") + "\n";
        Flush(out);
    });
    if (verbose) {
        out += "\n[工程数据]\n";
        report.Get("dataEntries").ForEachItem([&](const Value& e) {
            out += "  " + Scalar(e.Get("name")) + "\n";
            Flush(out);
        });
    }
    return out;
}

} // namespace qxhost::inspect
