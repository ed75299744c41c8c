// Printing the report of qxhost inspect: JSON and indented text.

#include "ProjectView.h"

#include "../UserText.h"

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
    case Value::Kind::Number: out += FormatNumber(value.number); return;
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
    case Value::Kind::Number: return FormatNumber(value.number);
    case Value::Kind::Text: return Printable(value.text);
    default: return std::string();
    }
}

// "key=value" for the given members that are present.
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

void Rows(std::string& out, const Value& rows, int depth)
{
    rows.ForEachItem([&](const Value& row) {
        out += std::string(static_cast<std::size_t>(depth * 2), ' ') + Head(row)
               + Fields(row, {"type", "kind", "number", "formula", "second", "third", "value", "amount", "flag",
                              "totalStop", "bidImport", "tenderImport"})
               + "\n";
        Rows(out, row.Get("rows"), depth + 1);
        Flush(out);
    });
}

// The text left-aligned in a column of that many terminal columns, and at least two
// blanks before the next column.
std::string Cell(const std::string& text, std::size_t width)
{
    const std::size_t used = DisplayWidth(text);
    return text + std::string(used + 2 <= width ? width - used : 2, ' ');
}

std::string RightCell(const std::string& text, std::size_t width)
{
    const std::size_t used = DisplayWidth(text);
    return std::string(used < width ? width - used : 0, ' ') + text;
}

constexpr std::size_t kAmountWidth = 16;

// Column widths of one fee table: at least these, and wide enough for its longest cell
// and two blanks, so a long basis such as "措施建筑.CS01+措施安装.CS01" never pushes the
// columns after it out of line.
struct FeeColumns {
    std::size_t serial = 10, code = 12, name = 36, base = 30, rate = 12;
};

std::string IndentedName(const Value& row, int depth)
{
    return std::string(static_cast<std::size_t>(depth * 2), ' ') + Scalar(row.Get("name"));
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
        fit(columns.base, Scalar(row.Get("formula")));
        fit(columns.rate, Scalar(row.Get("second")));
        MeasureFeeRows(row.Get("rows"), depth + 1, columns);
    });
}

void FeeRowsAt(std::string& out, const Value& rows, const std::string& pad, int depth, const FeeColumns& columns,
               bool amounts, bool details)
{
    rows.ForEachItem([&](const Value& row) {
        std::string line = pad + Cell(Scalar(row.Get("serial")), columns.serial)
                           + Cell(Scalar(row.Get("code")), columns.code) + Cell(IndentedName(row, depth), columns.name)
                           + Cell(Scalar(row.Get("formula")), columns.base)
                           + Cell(Scalar(row.Get("second")), columns.rate);
        if (amounts)
            line += RightCell(FormatMoney(row.Get("amount").number), kAmountWidth);
        if (details)
            line += Fields(row, {"type", "kind", "number", "third", "value", "flag", "totalStop", "bidImport",
                                 "tenderImport"});
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out += line + "\n";
        FeeRowsAt(out, row.Get("rows"), pad, depth + 1, columns, amounts, details);
        Flush(out);
    });
}

void LayerNodes(std::string& out, const Value& nodes, int depth)
{
    const std::string pad(static_cast<std::size_t>(depth * 2), ' ');
    nodes.ForEachItem([&](const Value& node) {
        out += pad + Head(node) + Fields(node, {"unit", "value", "flag", "typeText", "recycle", "color", "bidImport",
                                                "tenderImport"});
        for (const auto& [field, value] : node.Get("fields").members)
            out += "  " + field + "=" + Scalar(value);
        out += "\n";
        node.Get("billItems").ForEachItem([&](const Value& item) {
            out += pad + "  [清单] " + Head(item)
                   + Fields(item, {"quantity", "unit", "unitPrice", "labourPrice", "materialPrice", "machineryPrice",
                                   "ownerPrice", "typeText", "reference", "color", "bidImport", "tenderImport"})
                   + "\n";
            for (const Value& record : item.Get("contRecords").items)
                out += pad + "    [定额] " + Head(record) + Fields(record, {"quantity"}) + "\n";
            for (const Value& sub : item.Get("subEntries").items)
                out += pad + "    [子目] " + Head(sub) + Fields(sub, {"isAutoStat"}) + "\n";
            item.Get("resources").ForEachItem([&](const Value& resource) {
                out += pad + "    [" + Scalar(resource.Get("kind")) + "] " + Head(resource)
                       + Fields(resource, {"quantity", "price"}) + "\n";
                Flush(out);
            });
            Flush(out);
        });
        LayerNodes(out, node.Get("nodes"), depth + 1);
        Flush(out);
    });
}

} // namespace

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
                          + Cell("计算基础", columns.base) + Cell("费率 (%)", columns.rate);
    heading += amounts ? RightCell("金额 (元)", kAmountWidth) : std::string();
    while (!heading.empty() && heading.back() == ' ')
        heading.pop_back();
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

void WriteText(std::ostream& out, const Value& report)
{
    t_sink = &out;
    const std::string rest = ToText(report);
    t_sink = nullptr;
    out << rest;
}

std::string ToText(const Value& report)
{
    std::string out = "工程文件: " + Scalar(report.Get("file")) + "\n";
    out += "格式版本: " + Scalar(report.Get("formatVersion"));
    if (!report.Get("itemType").text.empty())
        out += "    ItemTpye: " + Scalar(report.Get("itemType"));
    if (report.Get("restricted").flag)
        out += "    受限工程";
    out += "\n\n[工程信息]\n";
    const Value& info = report.Get("info");
    info.Get("items").ForEachItem([&](const Value& item) {
        out += "  " + Scalar(item.Get("key")) + " = " + Scalar(item.Get("value")) + "\n";
        Flush(out);
    });
    for (const char* key : {"projectType", "style", "profession", "voltage", "quality", "reformQuality"}) {
        const Value& typed = info.Get(key);
        out += "  (" + std::string(key) + ": " + Scalar(typed.Get("value")) + " " + Scalar(typed.Get("text")) + ")\n";
    }
    out += "\n[计算设置]\n";
    for (const Value& component : info.Get("calcSettings").items) {
        out += "  " + Scalar(component.Get("name")) + ":";
        for (const Value& setting : component.Get("settings").items) {
            out += ' ';
            out += Scalar(setting.Get("key"));
            out += '=';
            out += Scalar(setting.Get("value"));
        }
        out += "\n";
    }
    if (info.Get("loanInterest").kind == Value::Kind::Array) {
        out += "\n[建设期贷款利息]\n";
        Rows(out, info.Get("loanInterest"), 1);
    }
    out += "\n[工程参数]\n";
    report.Get("parameters").ForEachItem([&](const Value& parameter) {
        out += "  " + Scalar(parameter.Get("code")) + " " + Scalar(parameter.Get("name")) + " = "
               + Scalar(parameter.Get("value")) + (parameter.Get("unit").text.empty() ? "" : " " + Scalar(parameter.Get("unit")))
               + "\n";
        Flush(out);
    });
    report.Get("parameterResources").ForEachItem([&](const Value& resource) {
        out += "  [资源] " + Head(resource) + Fields(resource, {"unit", "quantity", "price"}) + "\n";
        Flush(out);
    });
    out += "\n[项目划分]\n";
    for (const Value& layer : report.Get("layers").items) {
        out += "  " + Scalar(layer.Get("category")) + " (kind " + Scalar(layer.Get("kind")) + ") "
               + Scalar(layer.Get("name")) + "\n";
        LayerNodes(out, layer.Get("nodes"), 2);
    }
    // A table none of whose rows has an amount is marked, its amount column left empty:
    // zeros there are no results, the project holds nothing priced they could come from.
    const auto table = [&out](const std::string& title, const Value& rows) {
        const bool amounts = HasAmounts(rows);
        out += title + (amounts ? "" : "  未计价") + "\n";
        if (rows.ItemCount() > 0)
            FeeRows(out, rows, "    ", amounts, true);
    };
    out += "\n[费用表]\n";
    for (const Value& t : report.Get("costTables").items)
        table("  " + Scalar(t.Get("category")) + " (kind " + Scalar(t.Get("kind")) + ") " + Scalar(t.Get("name")),
              t.Get("rows"));
    for (const Value& t : report.Get("feeRateTables").items)
        table("  " + Scalar(t.Get("name")), t.Get("rows"));
    out += "\n[取费表]\n";
    for (const Value& t : report.Get("feeTables").items)
        table("  " + Scalar(t.Get("name")) + " (专业 " + Scalar(t.Get("professionNumber")) + ", " + Scalar(t.Get("feeType"))
                  + ")",
              t.Get("rows"));
    const Value& feeSets = report.Get("feeSets");
    out += "\n[费用集合] 当前: " + Scalar(feeSets.Get("current")) + "\n";
    for (const Value& set : feeSets.Get("sets").items)
        out += "  " + Scalar(set.Get("name")) + " (" + Scalar(set.Get("tables")) + " 张取费表)\n";
    out += "\n[编辑状态] " + Scalar(report.Get("editState")) + "\n";
    out += "\n[自由报表]\n";
    report.Get("freeReports").ForEachItem([&](const Value& r) {
        out += "  " + Scalar(r.Get("name")) + " (kind " + Scalar(r.Get("kind")) + ")\n";
        Flush(out);
    });
    out += "\n[工程数据]\n";
    report.Get("dataEntries").ForEachItem([&](const Value& e) {
        out += "  " + Scalar(e.Get("name")) + "\n";
        Flush(out);
    });
    return out;
}

} // namespace qxhost::inspect
