#include "RuleSet.h"

#include "tessel/HostPath.h"
#include "tessel/Log.h"
#include "tessel/Reasons.h"
#include "tessel/Utf8.h"
#include "tessel/XmlSafety.h"

#include <algorithm>
#include <string_view>

namespace qxservices::rules {

namespace {

using Bill_Rcp::Service_Rcp::ConditionMap;

void Log(const std::wstring& message)
{
    tessel::commkit::CBLog::WriteLog(1, L"模板配置服务：" + message);
}

std::wstring_view Trim(std::wstring_view text)
{
    const std::size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

// Calls f with each part of the text between separators, in order (one part for a text
// without one, an empty part at each end that is a separator).
template <class F>
void ForEachPart(std::wstring_view text, wchar_t separator, F&& f)
{
    for (;;) {
        const std::size_t end = text.find(separator);
        if (!f(text.substr(0, end)))
            return;
        if (end == std::wstring_view::npos)
            return;
        text.remove_prefix(end + 1);
    }
}

std::wstring Attr(const pugi::xml_node& node, const char* name)
{
    return tessel::text::FromUtf8(node.attribute(name).value());
}

const std::wstring kEmpty;
const std::wstring kUnresolved;

} // namespace

// The map's value of each of a code's keys, looked up at most once per match.
class KeyValues {
public:
    KeyValues(const ConditionMap& map, const std::vector<std::wstring>& keys) : m_map(map), m_keys(keys)
    {
        if (keys.size() > kInline)
            m_more.assign(keys.size(), &kUnresolved);
        else
            std::fill(m_inline, m_inline + keys.size(), &kUnresolved);
    }
    const std::wstring& operator[](std::uint32_t index)
    {
        const std::wstring*& slot = m_more.empty() ? m_inline[index] : m_more[index];
        if (slot == &kUnresolved) {
            const auto it = m_map.find(m_keys[index]);
            slot = it == m_map.end() ? &kEmpty : &it->second;
        }
        return *slot;
    }

private:
    static constexpr std::size_t kInline = 16;
    const ConditionMap& m_map;
    const std::vector<std::wstring>& m_keys;
    const std::wstring* m_inline[kInline]{};
    std::vector<const std::wstring*> m_more;
};

bool ParseConditions(const std::wstring& text, std::vector<Condition>& conditions, std::wstring& problem)
{
    conditions.clear();
    // Read through views of the text: only the keys and values kept are copied.
    bool ok = true;
    ForEachPart(text, L';', [&](std::wstring_view raw) {
        const std::wstring_view part = Trim(raw);
        if (part.empty())
            return true;
        const std::size_t equals = part.find(L'=');
        if (equals == std::wstring_view::npos) {
            problem = L"条件“" + std::wstring(part) + L"”缺少“=”";
            return ok = false;
        }
        Condition condition;
        condition.key = Trim(part.substr(0, equals));
        if (condition.key.empty()) {
            problem = L"条件“" + std::wstring(part) + L"”没有键";
            return ok = false;
        }
        ForEachPart(part.substr(equals + 1), L'|', [&](std::wstring_view value) {
            condition.values.emplace_back(Trim(value));
            return true;
        });
        for (const Condition& earlier : conditions)
            if (earlier.key == condition.key) {
                problem = L"条件键“" + condition.key + L"”出现了两次";
                return ok = false;
            }
        conditions.push_back(std::move(condition));
        return true;
    });
    return ok;
}

std::shared_ptr<const RuleList> ParseRuleFile(const std::string& posixPath)
{
    auto list = std::make_shared<RuleList>();
    list->path = posixPath;
    const std::wstring where = tessel::path::FromPosix(posixPath);
    pugi::xml_document document;
    std::wstring reason;
    if (!tessel::xml::LoadFileChecked(document, posixPath, reason)) {
        const std::wstring named = tessel::text::FromUtf8(posixPath) + L": ";
        list->damaged = tessel::text::ReasonForUser(reason.compare(0, named.size(), named) == 0 ? reason.substr(named.size()) : reason);
        Log(L"规则文件 " + where + L" 无法读取，其中的规则都不用：" + list->damaged);
        return list;
    }
    std::size_t groupIndex = 0;
    for (const pugi::xml_node& group : document.document_element().children()) {
        if (group.type() != pugi::node_element)
            continue;
        ++groupIndex;
        const std::wstring code = Attr(group, "Code");
        if (code.empty()) {
            Log(where + L"：第 " + std::to_wstring(groupIndex) + L" 个元素 <" +
                tessel::text::FromUtf8(group.name()) + L"> 没有代码（Code），其下的规则不用");
            continue;
        }
        std::size_t ruleIndex = 0;
        for (const pugi::xml_node& element : group.children()) {
            if (element.type() != pugi::node_element)
                continue;
            ++ruleIndex;
            Rule rule;
            rule.code = code;
            std::wstring problem;
            if (!ParseConditions(Attr(element, "Condition"), rule.conditions, problem)) {
                Log(where + L"：代码“" + code + L"”的第 " + std::to_wstring(ruleIndex) + L" 条规则不用，" + problem);
                continue;
            }
            const pugi::xml_attribute formula = element.attribute("Formula");
            rule.formula = tessel::text::FromUtf8(formula ? formula.value() : element.attribute("Value").value());
            rule.suffix = Attr(element, "Suffix");
            rule.second = Attr(element, "Second");
            rule.third = Attr(element, "Third");
            list->push_back(std::move(rule));
        }
    }
    return list;
}

RuleSet::RuleSet(std::vector<std::shared_ptr<const RuleList>> files)
    : m_files(std::move(files))
{
    std::size_t order = 0;
    for (const auto& file : m_files) {
        if (!file)
            continue;
        if (!file->damaged.empty())
            m_damaged.push_back(file);
        for (const Rule& rule : *file) {
            Code& code = m_codes[rule.code];
            Entry entry{&rule, static_cast<std::uint32_t>(code.checks.size()),
                        static_cast<std::uint32_t>(rule.conditions.size()), order++};
            for (const Condition& condition : rule.conditions) {
                m_keys.insert(condition.key);
                auto it = std::find(code.keys.begin(), code.keys.end(), condition.key);
                if (it == code.keys.end())
                    it = code.keys.insert(code.keys.end(), condition.key);
                code.checks.push_back(Check{static_cast<std::uint32_t>(it - code.keys.begin()),
                                            static_cast<std::uint32_t>(code.values.size()),
                                            static_cast<std::uint32_t>(condition.values.size())});
                for (const std::wstring& value : condition.values) {
                    code.values.push_back(Value{static_cast<std::uint32_t>(code.text.size()),
                                                static_cast<std::uint32_t>(value.size())});
                    code.text += value;
                }
            }
            code.entries.push_back(entry);
            ++m_ruleCount;
        }
    }
    for (auto& [name, code] : m_codes)
        std::stable_sort(code.entries.begin(), code.entries.end(),
                         [](const Entry& a, const Entry& b) { return a.checkCount > b.checkCount; });
}

bool RuleSet::Holds(const Code& code, const Entry& entry, KeyValues& values, std::uint32_t skipKey)
{
    const wchar_t* text = code.text.data();
    for (std::uint32_t c = entry.firstCheck, end = entry.firstCheck + entry.checkCount; c < end; ++c) {
        const Check& check = code.checks[c];
        if (check.key == skipKey)
            continue;
        const std::wstring& actual = values[check.key];
        bool met = false;
        for (std::uint32_t v = check.firstValue; !met && v < check.firstValue + check.valueCount; ++v) {
            const Value& wanted = code.values[v];
            if (wanted.size != actual.size())
                continue;
            // Values are short: a loop beats a call to memcmp.
            const wchar_t* a = text + wanted.offset;
            const wchar_t* b = actual.data();
            std::uint32_t i = 0;
            while (i < wanted.size && a[i] == b[i])
                ++i;
            met = i == wanted.size;
        }
        if (!met)
            return false;
    }
    return true;
}

const Rule* RuleSet::Match(const std::wstring& code, const ConditionMap& map) const
{
    const auto found = m_codes.find(code);
    if (found == m_codes.end())
        return nullptr;
    KeyValues values(map, found->second.keys);
    // Entries run from the most specific down, so the first that holds wins.
    for (const Entry& entry : found->second.entries)
        if (Holds(found->second, entry, values, UINT32_MAX))
            return entry.rule;
    return nullptr;
}

std::vector<const Rule*> RuleSet::MatchIgnoring(const std::wstring& code, const ConditionMap& map,
                                                const std::wstring& ignoredKey) const
{
    const auto found = m_codes.find(code);
    if (found == m_codes.end())
        return {};
    const std::vector<std::wstring>& keys = found->second.keys;
    const auto ignored = std::find(keys.begin(), keys.end(), ignoredKey);
    const std::uint32_t skip = ignored == keys.end() ? UINT32_MAX : static_cast<std::uint32_t>(ignored - keys.begin());
    KeyValues values(map, keys);
    std::vector<const Entry*> matched;
    for (const Entry& entry : found->second.entries)
        if (Holds(found->second, entry, values, skip))
            matched.push_back(&entry);
    std::sort(matched.begin(), matched.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    std::vector<const Rule*> rules;
    for (const Entry* entry : matched)
        rules.push_back(entry->rule);
    return rules;
}

} // namespace qxservices::rules
