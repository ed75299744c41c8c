// The rule files of the template configuration service (ParseRuleFile and RuleSet,
// docs/rule-files.md), and the same input as the price adjustment coefficient file
// "Template\工程方案模板\费率配置\调差系数文件配置.xmd" that a creation reads
// (CCreateBillProject::ApplyAdjustmentDefaults). Properties:
//   - every rule read has a code;
//   - under a map that meets all of a rule's conditions, its code matches a rule, and the
//     rule that matches has all its conditions met and at least as many as that rule;
//   - a rule whose condition a map does not meet is never the match under that map;
//   - the coefficient defaults taken from the file (items 160 and 172) are one
//     comma-separated field of a value: no comma in them.

#include "FuzzSupport.h"

#include "RuleSet.h"
#include "corvid/HostPaths.h"
#include "create/CCreateBillProject.h"
#include "tessel/Utf8.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/CommonPart.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ProjectInfo.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

using qxservices::rules::Rule;
using ConditionMap = Bill_Rcp::Service_Rcp::ConditionMap;

// The map that meets every condition of the rule: each key's first value.
ConditionMap Meeting(const Rule& rule)
{
    ConditionMap map;
    for (const auto& condition : rule.conditions)
        map[condition.key] = condition.values.empty() ? std::wstring() : condition.values.front();
    return map;
}

bool Meets(const ConditionMap& map, const Rule& rule)
{
    for (const auto& condition : rule.conditions) {
        const auto found = map.find(condition.key);
        const std::wstring value = found == map.end() ? std::wstring() : found->second;
        bool one = false;
        for (const std::wstring& alternative : condition.values)
            one = one || alternative == value;
        if (!one)
            return false;
    }
    return true;
}

std::string Code(const Rule& rule)
{
    return qxfuzz::Around(tessel::text::ToUtf8(rule.code), 0);
}

void CheckRules(const std::string& file)
{
    const auto rules = qxservices::rules::ParseRuleFile(file);
    if (!rules)
        qxfuzz::Finding("a rule file always gives a rule list", "ParseRuleFile answered null");
    const qxservices::rules::RuleSet set({rules});
    std::size_t checked = 0;
    for (const Rule& rule : *rules) {
        if (rule.code.empty())
            qxfuzz::Finding("every rule read has a code", "a rule without a code");
        if (++checked > 64)
            break; // enough to see the matcher work; a long file would only slow the run
        const ConditionMap map = Meeting(rule);
        if (!Meets(map, rule))
            continue; // a condition of one key listed twice with different values
        const Rule* match = set.Match(rule.code, map);
        if (!match)
            qxfuzz::Finding("a rule whose conditions are met matches", "code " + Code(rule) + " answered no rule");
        if (!Meets(map, *match) || match->conditions.size() < rule.conditions.size())
            qxfuzz::Finding("the most specific rule whose conditions are all met wins",
                            "code " + Code(rule) + ": the match has " + std::to_string(match->conditions.size()) +
                                " conditions, met: " + (Meets(map, *match) ? "yes" : "no") + "; a met rule has " +
                                std::to_string(rule.conditions.size()));
        for (const Rule* any : set.MatchIgnoring(rule.code, map, L""))
            if (!Meets(map, *any))
                qxfuzz::Finding("MatchIgnoring answers only rules whose conditions are met", "code " + Code(rule));
    }
}

void CheckAdjustmentDefaults(const std::string& bytes)
{
    static const std::string home = [] {
        const std::string folder = qxfuzz::Scratch() + "/home";
        std::filesystem::create_directories(folder + "/Template/工程方案模板/费率配置");
        corvid::HostPaths::Configure(folder, qxfuzz::Scratch() + "/user");
        return folder;
    }();
    if (!qxfuzz::WriteFile(home + "/Template/工程方案模板/费率配置/调差系数文件配置.xmd", bytes))
        qxfuzz::Finding("set-up", "cannot write the coefficient file");
    for (int profession : {0, 1}) {
        VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
        VemoProjectLib::IBillProjectInfo* info = project->GetCommonPart()->GetProjectInfo();
        info->SetInfo(L"专业类型", profession == 0 ? L"线路" : L"变电", L"");
        CCreateBillProject::ApplyAdjustmentDefaults(info);
        for (int item : {160, 172}) {
            const std::wstring value = info->GetInfo(VemoProjectLib::ProjectInfoEnumToText(item), L"");
            if (value.find(L',') != std::wstring::npos)
                qxfuzz::Finding("a coefficient default is one comma-separated field",
                                "item " + std::to_string(item) + " = " + qxfuzz::Around(tessel::text::ToUtf8(value), 0));
        }
        project->Release();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string file = qxfuzz::Scratch() + "/规则.xmd";
    if (!qxfuzz::WriteFile(file, bytes))
        qxfuzz::Finding("set-up", "cannot write " + file);
    CheckRules(file);
    CheckAdjustmentDefaults(bytes);
    return 0;
}
