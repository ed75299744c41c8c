#pragma once

// The rules of the template configuration service: reading a rule file and matching
// a code under a condition map. Platform-private; the format is docs/rule-files.md.

#include "services/ITemplateConfigService.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qxservices::rules {

// Met when the map's value of key (empty when the key is absent) is one of values.
struct Condition {
    std::wstring key;
    std::vector<std::wstring> values;
};

struct Rule {
    std::wstring code;
    std::vector<Condition> conditions;
    std::wstring formula;
    std::wstring suffix;
    std::wstring second;
    std::wstring third;
};

// The rules of one file, in file order; for a file that could not be read, none, and
// what a lookup that relies on it must report.
struct RuleList : std::vector<Rule> {
    std::string path;     // POSIX
    std::wstring damaged; // why the file gave no rules (in Chinese); "" when it was read
};

// Reads a rule file (POSIX path). Never throws for bad content: a file that is not
// well-formed gives no rules, an element without "Code" or a rule with a malformed
// "Condition" is left out; each with a line in the host log.
std::shared_ptr<const RuleList> ParseRuleFile(const std::string& posixPath);

// Parses "key=value;key=value|other" into conditions; false with a reason when a part
// has no '=', an empty key, or repeats a key.
bool ParseConditions(const std::wstring& text, std::vector<Condition>& conditions, std::wstring& problem);

class KeyValues;

// The rules of one or more files, indexed by code. Immutable once built, so one set
// is shared by every thread that looks up in it.
class RuleSet {
public:
    explicit RuleSet(std::vector<std::shared_ptr<const RuleList>> files);

    // The rule of the code with the most conditions, all met by the map; of equally
    // specific rules the first in file order. Null when none matches.
    const Rule* Match(const std::wstring& code, const Bill_Rcp::Service_Rcp::ConditionMap& map) const;
    // Every rule of the code whose conditions other than those on `ignoredKey` are met,
    // in file order.
    std::vector<const Rule*> MatchIgnoring(const std::wstring& code, const Bill_Rcp::Service_Rcp::ConditionMap& map,
                                           const std::wstring& ignoredKey) const;
    std::size_t RuleCount() const { return m_ruleCount; }
    // The files of the set that could not be read; empty for most sets.
    const std::vector<std::shared_ptr<const RuleList>>& Damaged() const { return m_damaged; }
    // Whether a condition of some rule names the key: the only keys of a map a match reads.
    bool AsksFor(const std::wstring& key) const { return m_keys.count(key) != 0; }

private:
    // A code's rules are laid out flat, so a match walks three arrays and one text buffer.
    struct Check {
        std::uint32_t key;        // index in Code::keys
        std::uint32_t firstValue; // index in Code::values
        std::uint32_t valueCount;
    };
    struct Value {
        std::uint32_t offset; // in Code::text
        std::uint32_t size;
    };
    struct Entry {
        const Rule* rule;
        std::uint32_t firstCheck;
        std::uint32_t checkCount;
        std::size_t order;
    };
    struct Code {
        std::vector<std::wstring> keys; // distinct condition keys of the code's rules
        std::vector<Entry> entries;     // most conditions first, file order among equals
        std::vector<Check> checks;
        std::vector<Value> values;
        std::wstring text;
    };
    // Whether every check of the entry holds, except those on the key at `skipKey`.
    static bool Holds(const Code& code, const Entry& entry, KeyValues& values, std::uint32_t skipKey);

    std::vector<std::shared_ptr<const RuleList>> m_files;
    std::vector<std::shared_ptr<const RuleList>> m_damaged;
    std::unordered_map<std::wstring, Code> m_codes;
    std::unordered_set<std::wstring> m_keys;
    std::size_t m_ruleCount = 0;
};

} // namespace qxservices::rules
