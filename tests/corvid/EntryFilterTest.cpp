#include "corvid/EntryFilter.h"

#include "tessel/Utf8.h"

#include <gtest/gtest.h>
#include <unicode/translit.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using corvid::TextMatch;

// Where a query finds a text: the text as written, or its pinyin by whole syllables, by
// their initials or both mixed; case, width and blanks aside.
TEST(EntryFilter, AQueryFindsATextByItsCharactersOrTheirPinyin)
{
    struct Row {
        const wchar_t* text;
        const wchar_t* query;
        std::optional<TextMatch> found;
    };
    const Row rows[] = {
        {L"变电", L"bd", TextMatch{0, 2}},
        {L"变电", L"biandian", TextMatch{0, 2}},
        {L"变电", L"biand", TextMatch{0, 2}},
        {L"变电", L"bdian", TextMatch{0, 2}},
        {L"变电", L"bia", TextMatch{0, 1}},
        {L"变电", L"BD", TextMatch{0, 2}},
        {L"变电", L"ｂｄ", TextMatch{0, 2}},
        {L"变电", L"db", std::nullopt},
        {L"变电", L"bx", std::nullopt},
        {L"招标控制价", L"kzj", TextMatch{2, 3}},
        {L"招标控制价", L"kongzhijia", TextMatch{2, 3}},
        {L"招标控制价", L"zbkzj", TextMatch{0, 5}},
        {L"招标控制价", L"控制", TextMatch{2, 2}},
        {L"新建高海拔线路清单计价工程", L"xl", TextMatch{5, 2}},
        {L"新建高海拔线路清单计价工程", L"gaohaiba", TextMatch{2, 3}},
        {L"某220kV变电站新建工程", L"220kvbdz", TextMatch{1, 8}},
        {L"某220kV变电站新建工程", L"220bdz", std::nullopt},
        {L"某220kV变电站新建工程", L"220 KV", TextMatch{1, 5}},
        {L"某220kV变电站新建工程", L"５００", std::nullopt},
        {L"工程量清单、招标控制价", L"qingdan", TextMatch{3, 2}},
        {L"工程量清单、招标控制价", L"qdzb", std::nullopt},
        {L"变电", L"", std::nullopt},
        {L"变电", L"　 ", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(tessel::text::ToUtf8(std::wstring(row.text) + L" / " + row.query));
        EXPECT_EQ(corvid::MatchText(row.text, row.query), row.found);
    }
    EXPECT_EQ(corvid::PinyinOf(L"变电站A"), (std::vector<std::string>{"bian", "dian", "zhan", ""}));
}

// The readings come from a table made at build time: for every Chinese character it must
// say what ICU's transliterator says at run time (tones off, letters only, lower case).
TEST(EntryFilter, EveryChineseCharacterIsReadAsIcuReadsIt)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> reader(icu::Transliterator::createInstance(
        icu::UnicodeString::fromUTF8("Han-Latin; Latin-ASCII"), UTRANS_FORWARD, status));
    ASSERT_TRUE(U_SUCCESS(status) && reader);
    std::size_t han = 0, read = 0, wrong = 0;
    for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
        UErrorCode scriptStatus = U_ZERO_ERROR;
        if (uscript_getScript(c, &scriptStatus) != USCRIPT_HAN)
            continue;
        ++han;
        icu::UnicodeString text(c);
        reader->transliterate(text);
        std::string utf8, expected;
        text.toUTF8String(utf8);
        for (char ch : utf8)
            if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))
                expected += static_cast<char>(ch | 0x20);
        const std::vector<std::string> got = corvid::PinyinOf(std::wstring(1, static_cast<wchar_t>(c)));
        read += !expected.empty();
        if (got != std::vector<std::string>{expected} && ++wrong <= 5)
            ADD_FAILURE() << "U+" << std::hex << c << ": " << (got.empty() ? "" : got[0]) << " against " << expected;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(han, 90000u);
    EXPECT_GT(read, 40000u);
    EXPECT_EQ(corvid::PinyinOf(L"乐"), std::vector<std::string>{"le"});
}

struct Entry {
    const wchar_t* title;
    const wchar_t* subtitle;
    const wchar_t* profession;
    const wchar_t* category;
};

std::shared_ptr<rcp::extensionpoint::CustomWizardDescriptor> Descriptor(const Entry& entry)
{
    auto d = std::make_shared<rcp::extensionpoint::CustomWizardDescriptor>();
    d->SetProperty(L"wizardid", entry.title);
    d->SetProperty(L"title", entry.title);
    d->SetProperty(L"subtitle", entry.subtitle);
    d->SetProperty(L"profession", entry.profession);
    d->SetProperty(L"category", entry.category);
    return d;
}

// Names × queries: which of the shipped entries each query finds, every word in one of
// the fields (name, stages, profession, group).
TEST(EntryFilter, EveryWordOfAQueryFindsTheEntriesThatHaveIt)
{
    const wchar_t* const Bill = L"corvid.category.BillProject";
    const wchar_t* const User = L"00corvid.category.UserProject";
    const Entry entries[] = {
        {L"新建变电清单计价工程", L"工程量清单、招标控制价、投标报价", L"变电", Bill},
        {L"新建变电投标工程", L"投标报价", L"变电", Bill},
        {L"新建线路招标工程", L"工程量清单、招标控制价", L"线路", Bill},
        {L"新建高海拔线路清单计价工程", L"工程量清单、招标控制价、投标报价（按海拔高度）", L"线路", Bill},
        {L"新建发电投标工程", L"投标报价", L"发电", Bill},
        {L"某220kV变电站新建工程", L"新建 变电站工程 招标控制价（2014版） 220kV Ⅰ类地区", L"", User},
    };
    struct Query {
        const wchar_t* text;
        std::set<std::wstring> found;
    };
    const Query queries[] = {
        {L"bd", {L"新建变电清单计价工程", L"新建变电投标工程", L"某220kV变电站新建工程"}},
        {L"biandian", {L"新建变电清单计价工程", L"新建变电投标工程", L"某220kV变电站新建工程"}},
        {L"kzj", {L"新建变电清单计价工程", L"新建线路招标工程", L"新建高海拔线路清单计价工程", L"某220kV变电站新建工程"}},
        {L"xl tb", {L"新建高海拔线路清单计价工程"}},
        {L"fd", {L"新建发电投标工程"}},
        {L"海拔", {L"新建高海拔线路清单计价工程"}},
        {L"yhgcmb", {L"某220kV变电站新建工程"}},
        {L"220kv", {L"某220kV变电站新建工程"}},
        {L"bd xl", {}},
        {L"qwerty", {}},
        {L"", {L"新建变电清单计价工程", L"新建变电投标工程", L"新建线路招标工程", L"新建高海拔线路清单计价工程",
               L"新建发电投标工程", L"某220kV变电站新建工程"}},
    };
    for (const Query& query : queries) {
        SCOPED_TRACE(tessel::text::ToUtf8(query.text));
        std::set<std::wstring> found;
        for (const Entry& entry : entries)
            if (corvid::MatchEntry(corvid::SearchedFields(*Descriptor(entry)), query.text))
                found.insert(entry.title);
        EXPECT_EQ(found, query.found);
    }

    // Where each word was found: "xl" in the name, "tb" in the stages.
    std::vector<corvid::WordMatch> matches;
    ASSERT_TRUE(corvid::MatchEntry(corvid::SearchedFields(*Descriptor(entries[3])), L"xl tb", &matches));
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].field, 0u);
    EXPECT_EQ(matches[0].match, (TextMatch{5, 2}));
    EXPECT_EQ(matches[1].field, 1u);

    // The description is a sentence: found by its words as written, not by initials (a
    // sentence has nearly every pair of them).
    auto described = Descriptor(entries[2]);
    described->SetProperty(L"details", L"架空与电缆输电线路，招标方的三种新建方式");
    const auto fields = corvid::SearchedFields(*described);
    EXPECT_TRUE(corvid::MatchEntry(fields, L"电缆"));
    EXPECT_FALSE(corvid::MatchEntry(fields, L"dl"));
    EXPECT_FALSE(corvid::MatchEntry(fields, L"fd"));
}

// The dialog's groups: by the product's profession, the user's templates apart.
TEST(EntryFilter, EntriesAreGroupedByProfession)
{
    EXPECT_EQ(corvid::EntryGroup(*Descriptor({L"a", L"", L"线路", L"corvid.category.BillProject"})), L"线路");
    EXPECT_EQ(corvid::EntryGroup(*Descriptor({L"a", L"", L"", L"00corvid.category.UserProject"})), L"用户工程模板");
    EXPECT_EQ(corvid::EntryGroup(*Descriptor({L"a", L"", L"", L"corvid.category.BillProject"})), L"清单计价工程");
    EXPECT_EQ(corvid::EntryGroup(*Descriptor({L"a", L"", L"", L""})), L"其他");
    EXPECT_LT(corvid::GroupRank(L"变电"), corvid::GroupRank(L"线路"));
    EXPECT_LT(corvid::GroupRank(L"发电"), corvid::GroupRank(L"核电"));
    EXPECT_LT(corvid::GroupRank(L"核电"), corvid::GroupRank(L"用户工程模板"));
    EXPECT_LT(corvid::GroupRank(L"用户工程模板"), corvid::GroupRank(L"其他"));
}

} // namespace
