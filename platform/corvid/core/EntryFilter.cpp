#include "corvid/EntryFilter.h"

#include "PinyinTable.h"
#include "corvid/NewWizards.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace corvid {

namespace {

const std::wstring BillCategory = L"corvid.category.BillProject";
const std::wstring UserCategory = L"00corvid.category.UserProject";
const std::wstring UserGroup = L"用户工程模板";

// White space of any width.
bool IsBlank(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r') || c == L'\u00A0' || c == L'\u3000' ||
           (c >= L'\u2000' && c <= L'\u200B') || c == L'\u202F' || c == L'\uFEFF';
}

// Case and width folded: full-width ASCII forms to ASCII, then lower case.
wchar_t Folded(wchar_t c)
{
    if (c >= L'\uFF01' && c <= L'\uFF5E')
        c = static_cast<wchar_t>(c - 0xFEE0);
    if (c >= L'A' && c <= L'Z')
        return static_cast<wchar_t>(c - L'A' + L'a');
    if (c < 0x80)
        return c;
    return static_cast<wchar_t>(u_tolower(static_cast<UChar32>(c)));
}

// One character of a text as the matcher reads it.
struct Unit {
    std::size_t index = 0; // in the text
    wchar_t folded = 0;
    std::wstring syllable; // "" unless a Chinese character with a reading
};

std::vector<Unit> UnitsOf(const std::wstring& text, bool needReadings)
{
    std::vector<Unit> units;
    units.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsBlank(text[i]))
            continue;
        Unit unit;
        unit.index = i;
        unit.folded = Folded(text[i]);
        // The table holds the Chinese characters only: any other character has none.
        if (needReadings)
            unit.syllable = tessel::text::FromUtf8(pinyin::ReadingOf(static_cast<char32_t>(text[i])));
        units.push_back(std::move(unit));
    }
    return units;
}

std::wstring FoldedQuery(const std::wstring& query)
{
    std::wstring folded;
    for (wchar_t c : query)
        if (!IsBlank(c))
            folded += Folded(c);
    return folded;
}

// The end (a unit index) of the longest match of query[q..] from unit u, or none. Each
// unit is matched by its own character, by its whole syllable or by the syllable's first
// letter; the query may end inside a syllable.
class Matcher {
public:
    Matcher(const std::vector<Unit>& units, const std::wstring& query) : m_units(units), m_query(query)
    {
        m_memo.assign((units.size() + 1) * (query.size() + 1), -2);
    }

    long End(std::size_t u, std::size_t q)
    {
        if (q == m_query.size())
            return static_cast<long>(u);
        if (u == m_units.size())
            return -1;
        long& memo = m_memo[u * (m_query.size() + 1) + q];
        if (memo != -2)
            return memo;
        long best = -1;
        const Unit& unit = m_units[u];
        auto take = [&](long end) { best = std::max(best, end); };
        if (unit.folded == m_query[q])
            take(End(u + 1, q + 1));
        const std::wstring& s = unit.syllable;
        if (!s.empty()) {
            const std::size_t left = m_query.size() - q;
            if (left >= s.size() && m_query.compare(q, s.size(), s) == 0)
                take(End(u + 1, q + s.size()));
            else if (left < s.size() && s.compare(0, left, m_query, q, left) == 0)
                take(static_cast<long>(u + 1));
            if (s[0] == m_query[q] && s.size() > 1)
                take(End(u + 1, q + 1));
        }
        memo = best;
        return best;
    }

private:
    const std::vector<Unit>& m_units;
    const std::wstring& m_query;
    std::vector<long> m_memo;
};

bool HasLatinLetter(const std::wstring& folded)
{
    for (wchar_t c : folded)
        if (c >= L'a' && c <= L'z')
            return true;
    return false;
}

} // namespace

std::optional<TextMatch> MatchText(const std::wstring& text, const std::wstring& query, bool byPinyin)
{
    const std::wstring folded = FoldedQuery(query);
    if (folded.empty())
        return std::nullopt;
    // Readings are needed only for a query that could spell one.
    const std::vector<Unit> units = UnitsOf(text, byPinyin && HasLatinLetter(folded));
    Matcher matcher(units, folded);
    for (std::size_t start = 0; start < units.size(); ++start) {
        const long end = matcher.End(start, 0);
        if (end > static_cast<long>(start)) {
            const std::size_t last = static_cast<std::size_t>(end) - 1;
            return TextMatch{units[start].index, units[last].index + 1 - units[start].index};
        }
    }
    return std::nullopt;
}

std::vector<std::string> PinyinOf(const std::wstring& text)
{
    std::vector<std::string> readings;
    for (wchar_t c : text)
        readings.emplace_back(pinyin::ReadingOf(static_cast<char32_t>(c)));
    return readings;
}

std::wstring CategoryHeading(const std::wstring& category)
{
    if (category == BillCategory)
        return L"清单计价工程";
    if (category == UserCategory)
        return UserGroup;
    if (category == DefaultWizardCategory || category.empty())
        return L"其他";
    return category;
}

std::wstring EntryProfession(const rcp::extensionpoint::IWizardDescriptor& entry)
{
    if (entry.getCategory() == UserCategory)
        return UserGroup;
    auto* properties = const_cast<rcp::extensionpoint::IWizardDescriptor&>(entry).GetProperties();
    if (!properties)
        return {};
    const auto found = properties->find(L"profession");
    return found == properties->end() ? std::wstring() : found->second;
}

std::wstring EntryGroup(const rcp::extensionpoint::IWizardDescriptor& entry)
{
    const std::wstring profession = EntryProfession(entry);
    return profession.empty() ? CategoryHeading(entry.getCategory()) : profession;
}

int GroupRank(const std::wstring& group)
{
    if (group == L"变电")
        return 0;
    if (group == L"线路")
        return 1;
    if (group == L"发电")
        return 2;
    if (group == UserGroup)
        return 4;
    if (group == L"其他")
        return 5;
    return 3;
}

std::wstring EntryDetails(const rcp::extensionpoint::IWizardDescriptor& entry)
{
    auto* properties = const_cast<rcp::extensionpoint::IWizardDescriptor&>(entry).GetProperties();
    if (!properties)
        return {};
    const auto found = properties->find(L"details");
    return found == properties->end() ? std::wstring() : found->second;
}

bool SameEntryId(const std::wstring& first, const std::wstring& second)
{
    if (first == second)
        return true;
    if (first.empty() || second.empty() || first.front() != L'\\' || second.front() != L'\\')
        return false;
    const std::string a = tessel::path::ToPosix(first);
    return !a.empty() && a == tessel::path::ToPosix(second);
}

std::vector<EntryField> SearchedFields(const rcp::extensionpoint::IWizardDescriptor& entry)
{
    return {{L"名称", entry.getTitle().empty() ? entry.getId() : entry.getTitle()},
            {L"说明", entry.getSubtitle()},
            {L"详细说明", EntryDetails(entry), false},
            {L"专业", EntryProfession(entry)},
            {L"分组", EntryGroup(entry)}};
}

std::vector<std::wstring> QueryWords(const std::wstring& query)
{
    std::vector<std::wstring> words;
    std::wstring word;
    for (wchar_t c : query) {
        if (IsBlank(c)) {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

bool MatchEntry(const std::vector<EntryField>& fields, const std::wstring& query, std::vector<WordMatch>* matches)
{
    if (matches)
        matches->clear();
    for (const std::wstring& word : QueryWords(query)) {
        bool found = false;
        for (std::size_t i = 0; i < fields.size() && !found; ++i) {
            if (const auto match = MatchText(fields[i].text, word, fields[i].byPinyin)) {
                found = true;
                if (matches)
                    matches->push_back({i, *match});
            }
        }
        if (!found)
            return false;
    }
    return true;
}

} // namespace corvid
