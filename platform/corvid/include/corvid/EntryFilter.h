#pragma once

// Finding an entry of the new-project dialog by typing (the dialog's search field and
// qxhost wizards --filter; docs/gui.md). A query matches a text where it is part of the
// text as written, or of its reading in pinyin: each Chinese character read by its
// whole syllable or by the syllable's first letter, freely mixed ("bd", "biandian" and
// "biand" all find 变电; "kzj" finds 招标控制价). Letter case and full- or half-width
// forms do not matter, blanks in the text and the query are skipped, and a query of
// several words (separated by blanks) finds the entries where every word matches one of
// the searched fields. The readings are ICU's Han-Latin transliteration of each
// character, read into a table at build time. Platform code only.

#include "rcp/extension/WizardDescriptor.h"
#include "sof/framework/Export.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace corvid {

// Where a query matched a text, in characters of the text: [begin, begin + length).
struct TextMatch {
    std::size_t begin = 0;
    std::size_t length = 0;
    bool operator==(const TextMatch&) const = default;
};

// The first (leftmost, then longest) place where the query matches the text; none when
// it does not. A query of blanks only matches nowhere. Without byPinyin only the text as
// written counts.
CORVID_API std::optional<TextMatch> MatchText(const std::wstring& text, const std::wstring& query, bool byPinyin = true);

// The pinyin of each character of the text, lower-case ASCII letters without tones
// ("bian", "dian"); "" for a character that is not a Chinese one.
CORVID_API std::vector<std::string> PinyinOf(const std::wstring& text);

// How the dialog groups its entries: a bill project's entry under its product's
// profession ("变电", "线路", "发电": the manifest's pluginName, the descriptor's property
// "profession"), a user template under "用户工程模板", any other entry under its category's
// heading ("其他" for none). GroupRank orders the groups: 变电, 线路, 发电, other
// professions, 用户工程模板, the rest.
CORVID_API std::wstring CategoryHeading(const std::wstring& category);
CORVID_API std::wstring EntryProfession(const rcp::extensionpoint::IWizardDescriptor& entry);
CORVID_API std::wstring EntryGroup(const rcp::extensionpoint::IWizardDescriptor& entry);
CORVID_API int GroupRank(const std::wstring& group);
// The entry's description for the dialog's description pane (the manifest's "details"),
// "" when it has none.
CORVID_API std::wstring EntryDetails(const rcp::extensionpoint::IWizardDescriptor& entry);
// Whether two ids name the same entry: equal, or host paths of the same file (a user
// template remembered by the native path a configuration holds).
CORVID_API bool SameEntryId(const std::wstring& first, const std::wstring& second);

// The texts of an entry that a query searches, in this order: its title, its subtitle
// (the stages of a bill project's entry, a user template's summary), its description,
// its profession ("变电", "线路", "发电"; "用户工程模板" for a user template) and its
// group heading. The names (all but the description, a sentence in which initials would
// find almost anything) are also found by their pinyin.
struct EntryField {
    std::wstring name; // "名称", "说明", "详细说明", "专业", "分组"
    std::wstring text;
    bool byPinyin = true;
};
CORVID_API std::vector<EntryField> SearchedFields(const rcp::extensionpoint::IWizardDescriptor& entry);

// The query's words (split at blanks of any width; none for a blank query).
CORVID_API std::vector<std::wstring> QueryWords(const std::wstring& query);

// Whether every word of the query matches one of the entry's fields; an empty query
// matches every entry. For each word, the first field it matches and where.
struct WordMatch {
    std::size_t field = 0;
    TextMatch match;
};
CORVID_API bool MatchEntry(const std::vector<EntryField>& fields, const std::wstring& query,
                           std::vector<WordMatch>* matches = nullptr);

} // namespace corvid
