// The short account of a project that the host shows after a new project was made in a
// window: its key attributes, the top divisions of each layer and the top rows of each
// cost table with their amounts (what scripts/run prints for the sample).

#include "ProjectView.h"

#include "vemo/model/BillApi.h"

#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace qxhost::inspect {

namespace {

// "28,100,000.5 元": thousands separated, the fraction as the file holds it.
std::string Money(double amount)
{
    std::string text = FormatNumber(amount);
    const std::size_t sign = text[0] == '-' ? 1 : 0;
    std::size_t end = text.find_first_of(".eE");
    if (end == std::string::npos)
        end = text.size();
    for (std::size_t at = end; at > sign + 3; at -= 3)
        text.insert(at - 3, ",");
    return text + " 元";
}

std::string Label(const Value& entry)
{
    std::string label;
    for (const char* key : {"serial", "code", "name"}) {
        const std::string& text = entry.Get(key).text;
        if (!text.empty())
            label += (label.empty() ? "" : " ") + text;
    }
    return label;
}

} // namespace

std::vector<std::pair<std::string, std::string>> KeyAttributes(const Value& report)
{
    static const char* const keys[] = {"工程类型", "项目类型", "清单规范", "组价方式", "电压等级",
                                       "地区类型", "工程所在地", "海拔高度"};
    std::vector<std::pair<std::string, std::string>> attributes;
    report.Get("info").Get("items").ForEachItem([&](const Value& item) {
        for (const char* key : keys)
            if (item.Get("key").text == key && !item.Get("value").text.empty())
                attributes.emplace_back(key, item.Get("value").text);
    });
    return attributes;
}

std::string Summary(const Value& report)
{
    std::string text;
    for (const auto& [key, value] : KeyAttributes(report))
        text += (text.empty() ? "工程信息：" : "；") + key + " = " + value;
    text += "\n\n项目划分：\n";
    report.Get("layers").ForEachItem([&](const Value& layer) {
        text += "  " + layer.Get("name").text + "\n";
        layer.Get("nodes").ForEachItem([&](const Value& node) { text += "    " + Label(node) + "\n"; });
    });
    text += "\n费用表：\n";
    report.Get("costTables").ForEachItem([&](const Value& table) {
        text += "  " + table.Get("name").text + "\n";
        table.Get("rows").ForEachItem([&](const Value& row) {
            text += "    " + Label(row);
            if (row.Get("amount").kind == Value::Kind::Number)
                text += "：" + Money(row.Get("amount").number);
            else if (!row.Get("formula").text.empty())
                text += "：" + Money(0);
            text += "\n";
        });
    });
    return text;
}

bool SummarizeProject(const std::string& posixPath, std::vector<std::pair<std::string, std::string>>& attributes,
                      std::string& summary)
{
    std::unique_ptr<VemoProjectLib::IBillProject, void (*)(VemoProjectLib::IBillProject*)> project(
        VemoProjectLib::BILLAPI_NewBillProject(), [](VemoProjectLib::IBillProject* p) {
            if (p)
                p->Release();
        });
    if (!project || !project->Open(tessel::path::FromPosix(posixPath), L"", 0))
        return false;
    const Value report = Collect(*project, tessel::text::FromUtf8(posixPath));
    attributes = KeyAttributes(report);
    summary = Summary(report);
    return true;
}

} // namespace qxhost::inspect
