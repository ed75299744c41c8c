#include "CreatedAccount.h"

#include "../AttributeNames.h"
#include "../ProjectPtr.h"
#include "ProjectView.h"

#include "corvid/BundleContext.h"
#include "services/ITemplateConfigService.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "vemo/common/ConfigToolkit.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace qxhost::newcmd {

namespace {

using inspect::Value;
using tessel::text::FromUtf8;

// The information items of the pages' choices, in the order the pages ask them.
const char* const kChoices[] = {"工程名称", "工程类型", "项目类型", "本期单台容量", "本期台数", "本期容量",
                                "冷却方式", "组价方式", "计税方式", "电压等级",     "地区类型", "工程所在地",
                                "工程改造性质", "海拔高度", "甲供材料计入综合单价", "清单规范"};

std::map<std::string, std::string> InfoItems(const Value& report)
{
    std::map<std::string, std::string> items;
    report.Get("info").Get("items").ForEachItem(
        [&](const Value& item) { items.emplace(item.Get("key").text, item.Get("value").text); });
    return items;
}

void CountItems(const Value& nodes, std::size_t& count)
{
    nodes.ForEachItem([&](const Value& node) {
        count += node.Get("billItems").ItemCount();
        CountItems(node.Get("nodes"), count);
    });
}

// The plateau provinces of the product (the adjustment configuration's "高原地区").
std::vector<std::wstring> PlateauLocations(const std::wstring& pluginName)
{
    std::vector<std::wstring> locations;
    auto service = std::dynamic_pointer_cast<Bill_Rcp::Service_Rcp::ITemplateConfigService>(
        corvid::BundleContext::Host().getService(L"QD_配置模板服务"));
    if (!service)
        return locations;
    Bill_Rcp::Service_Rcp::ConditionMap conditions;
    conditions[L"配置文件路径"] =
        CConfigToolkit::GetSystemDirectory() + L"Template\\工程方案模板\\费率配置\\调差系数文件配置.xmd";
    conditions[L"插件名称"] = pluginName;
    std::wstring answer;
    std::wstring suffix;
    if (!service->FindFormula(L"高原地区", L"", conditions, answer, suffix))
        return locations;
    std::wstringstream words(answer);
    for (std::wstring word; std::getline(words, word, L',');)
        if (!word.empty())
            locations.push_back(word);
    return locations;
}

} // namespace

std::wstring PlateauSentence(const std::wstring& location, const std::wstring& profession)
{
    return L"工程所在地" + location + L"是高原地区，本工程没有选择海拔高度，按海拔≤2000m计价；要按实际海拔计价，" +
           (profession == L"线路" ? L"请用“新建高海拔线路清单计价工程”新建。" : L"请在工程基本信息页选择海拔高度。");
}

bool AccountOfCreated(const std::string& posixPath, CreatedAccount& account, bool withSummary)
{
    ProjectPtr project = NewProject();
    if (!project || !project->Open(tessel::path::FromPosix(posixPath), L"", 0))
        return false;
    const Value report = inspect::Collect(*project, FromUtf8(posixPath));
    const std::map<std::string, std::string> info = InfoItems(report);
    const auto value = [&info](const std::string& key) {
        const auto found = info.find(key);
        return found == info.end() ? std::string() : found->second;
    };
    const std::string profession = value("专业类型");
    account = CreatedAccount();
    for (const char* key : kChoices) {
        const std::string text = value(key);
        if (text.empty())
            continue;
        const std::string unit = AttributeUnit(key);
        account.attributes.emplace_back(FromUtf8(AttributeName(key, profession)),
                                        FromUtf8(unit.empty() ? text : text + " " + unit));
    }
    if (value("工程量清单转换") == "是") {
        std::size_t items = 0;
        report.Get("layers").ForEachItem([&](const Value& layer) { CountItems(layer.Get("nodes"), items); });
        const std::string bill = value("工程量清单名称");
        account.imported = (bill.empty() ? std::wstring(L"导入的工程量清单") : L"“" + FromUtf8(bill) + L"”") +
                           L"（清单项目 " + std::to_wstring(items) + L" 项）";
    }
    const std::wstring location = FromUtf8(value("工程所在地"));
    if (value("工程类型") != "工程量清单" && value("海拔高度").empty() && !location.empty()) {
        const std::vector<std::wstring> plateau = PlateauLocations(FromUtf8(value("插件名称")));
        if (std::find(plateau.begin(), plateau.end(), location) != plateau.end())
            account.plateau = PlateauSentence(location, FromUtf8(profession));
    }
    if (withSummary) {
        std::ostringstream out;
        inspect::WriteProjectSummary(out, *project, report);
        account.summary = out.str();
    }
    return true;
}

} // namespace qxhost::newcmd
