// qxhost inspect --summary: what an estimator looks at first (docs/project-view.md).

#include "ProjectView.h"

#include "../AttributeNames.h"
#include "../UserText.h"

#include "qxservices/ProjectCalcService.h"

#include "tessel/Utf8.h"

#include <algorithm>
#include <ostream>

namespace qxhost::inspect {

namespace {

std::string Text(const Value& value) { return Printable(value.text); }
std::string Text(const std::wstring& text) { return Printable(tessel::text::ToUtf8(text)); }

// The information items the summary names, in this order, when they have a value.
const char* const kKeyItems[] = {"工程名称", "工程类型", "项目类型", "专业类型", "清单规范", "组价方式", "计税方式",
                                 "电压等级", "地区类型", "工程所在地", "海拔高度", "本期容量", "本期台数", "本期单台容量",
                                 "冷却方式"};

std::string InfoLine(const Value& report)
{
    std::string line;
    for (const auto& [key, value] : KeyAttributes(report))
        line += (line.empty() ? "" : "；") + Printable(key) + " = " + Printable(value);
    return line;
}

const qxservices::LayerBases* BasesOf(const qxservices::CalculationReport& bases, double kind)
{
    for (const qxservices::LayerBases& layer : bases.layers)
        if (layer.kind == kind)
            return &layer;
    return nullptr;
}

// One layer's bases as the calculation counts them, or why it cannot.
std::string LayerLine(const qxservices::LayerBases& b)
{
    std::string line = "：清单项目 " + std::to_string(b.items) + " 项";
    if (!b.problem.empty())
        return line + "；" + Text(b.problem);
    if (b.items == 0)
        return line;
    if (b.priced == 0)
        return line + "，未计价";
    line += "，已计价 " + std::to_string(b.priced) + " 项；分部分项工程费 " + FormatMoney(b.works) + " 元（人工费 "
            + FormatMoney(b.labour) + "，材料费 " + FormatMoney(b.material) + "，机械费 " + FormatMoney(b.machinery)
            + "，甲供材料费 " + FormatMoney(b.ownerMaterial) + "，甲供设备费 " + FormatMoney(b.ownerEquipment) + "）";
    // What the project's coefficients add to the items' parts, on a line of its own in
    // the summary table, not inside the 分部分项工程费.
    if (!b.adjustment.IsZero())
        line += "；人材机价差 " + FormatMoney(b.adjustment) + " 元（人工价差 " + FormatMoney(b.labourAdjustment)
                + "，材料价差 " + FormatMoney(b.materialAdjustment) + "，机械价差 "
                + FormatMoney(b.machineryAdjustment) + "）";
    return line;
}

void Layers(std::string& out, const Value& report, const qxservices::CalculationReport& bases)
{
    out += "\n项目划分：\n";
    for (const Value& layer : report.Get("layers").items) {
        out += "  " + Text(layer.Get("category"));
        if (const qxservices::LayerBases* b = BasesOf(bases, layer.Get("kind").number))
            out += LayerLine(*b);
        out += "\n";
        layer.Get("nodes").ForEachItem([&](const Value& node) {
            std::string head;
            for (const char* key : {"serial", "code", "name"})
                if (!node.Get(key).text.empty())
                    head += (head.empty() ? "" : " ") + Text(node.Get(key));
            out += "    " + head + "\n";
        });
    }
}

// The parameters the formulas use, in the file's order, with their computed values.
void Parameters(std::string& out, const Value& report, const qxservices::CalculationReport& bases)
{
    if (bases.parameters.empty())
        return;
    out += "\n计算基数（工程参数，由工程计算服务按工程自己的清单项目算出）：\n";
    report.Get("parameters").ForEachItem([&](const Value& parameter) {
        const std::wstring code = tessel::text::FromUtf8(parameter.Get("code").text);
        for (const auto& [used, value] : bases.parameters)
            if (used == code)
                out += "  " + Text(parameter.Get("code")) + " " + Text(parameter.Get("name")) + " = "
                       + Text(parameter.Get("value")) + " = " + FormatMoney(value) + "\n";
    });
}

// The amount of the row of that code at the top of the summary table, if there is one.
bool TopAmount(const Value& report, unsigned kind, const std::string& code, tessel::number::Decimal& amount)
{
    bool found = false;
    for (const Value& table : report.Get("costTables").items)
        if (table.Get("kind").number == kind)
            table.Get("rows").ForEachItem([&](const Value& row) {
                if (found || row.Get("code").text != code)
                    return;
                found = true;
                const Value& value = row.Get("amount");
                if (value.exact)
                    amount = value.decimal;
                else
                    tessel::number::Decimal::FromDouble(value.number, amount);
            });
    return found;
}

constexpr unsigned kSummaryKind = 0x400; // 单位工程费用汇总

// Where the calculation failed, every amount shown is the file's, and says so.
constexpr const char* kStored = "文件中保存的金额（未重新计算）";

} // namespace

std::vector<std::pair<std::string, std::string>> KeyAttributes(const Value& report)
{
    std::string profession;
    report.Get("info").Get("items").ForEachItem([&](const Value& item) {
        if (item.Get("key").text == "专业类型")
            profession = item.Get("value").text;
    });
    // By the names the key information pages give them.
    std::vector<std::pair<std::string, std::string>> attributes;
    for (const char* key : kKeyItems)
        report.Get("info").Get("items").ForEachItem([&](const Value& item) {
            if (item.Get("key").text == key && !item.Get("value").text.empty())
                attributes.emplace_back(AttributeName(key, profession), item.Get("value").text);
        });
    return attributes;
}

void WriteSummary(std::ostream& stream, const Value& report, const qxservices::CalculationReport& bases, bool computed,
                  const std::wstring& calcError)
{
    std::string out = "工程文件：" + Text(report.Get("file")) + "\n";
    out += "工程信息：" + InfoLine(report) + "\n";
    const bool priced = bases.Priced();
    if (!computed) {
        out += "计价：无法计算（原因如下），下面的金额是" + std::string(kStored) + "\n";
        // One reason a line: each is escaped on its own, a line break between them is none.
        std::size_t from = 0;
        while (from <= calcError.size()) {
            const std::size_t to = std::min(calcError.find(L'\n', from), calcError.size());
            if (to > from)
                out += "  " + Text(calcError.substr(from, to - from)) + "\n";
            from = to + 1;
        }
    } else if (!priced) {
        out += "计价：未计价（没有一项清单项目有综合单价，各费用按费率列出，金额待计价后算出）\n";
    } else {
        out += "计价：已计价（金额由工程计算服务按工程自己的清单项目和各行的计算基础、费率算出）\n";
    }
    Layers(out, report, bases);
    if (computed)
        Parameters(out, report, bases);
    out += computed ? "\n费用表：\n" : "\n费用表：" + std::string(kStored) + "\n";
    const Value& costTables = report.Get("costTables");
    const bool bothOther = BothOtherTables(costTables, true);
    for (const Value& table : costTables.items) {
        const Value& rows = table.Get("rows");
        if (rows.ItemCount() == 0)
            continue;
        const bool amounts = HasAmounts(rows);
        out += "  " + CostTableTitle(table, bothOther) + (amounts ? "" : "  未计价") + "\n";
        FeeRows(out, rows, "    ", amounts, false);
    }
    tessel::number::Decimal total;
    if (TopAmount(report, kSummaryKind, "HJ", total)) {
        const std::string stored = computed ? "" : "，" + std::string(kStored);
        if (priced || !computed)
            out += "\n合计：" + FormatMoney(total) + " 元" + stored + "\n";
        else if (!total.IsZero())
            out += "\n合计：" + FormatMoney(total) + " 元（未计价：只含清单中列出的金额）\n";
        else
            out += "\n合计：未计价\n";
    }
    stream << out;
}

} // namespace qxhost::inspect
