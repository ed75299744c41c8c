#include "templates/SubstitutePlaceholders.h"

#include <gtest/gtest.h>

namespace {

rcp::wizard::DialogSettings Settings()
{
    rcp::wizard::DialogSettings settings(L"");
    settings.put(L"专业类型", L"变/电");
    settings.put(L"项目类型", L"招标控制价");
    settings.put(L"地区类型", L"Ⅱ类地区");
    settings.put(L"空值", L"");
    return settings;
}

TEST(SubstitutePlaceholders, ReplacesBracketedKeysInTheFileNameOnly)
{
    struct Row {
        const wchar_t* path;
        bool replaceWhenEmpty;
        const wchar_t* expected;
    };
    const Row rows[] = {
        {L"D:\\App\\Template\\[专业类型]属性.xml", false, L"D:\\App\\Template\\[变电]属性.xml"},
        {L"[专业类型]属性.xml", false, L"[变电]属性.xml"},
        {L"标准[专业类型][项目类型]工程.xmd", false, L"标准[变电][招标控制价]工程.xmd"},
        // Every occurrence of the key text in the name, not only the bracketed one.
        {L"[地区类型]费率_地区类型.xml", false, L"[Ⅱ类地区]费率_Ⅱ类地区.xml"},
        // The folder part is never rewritten.
        {L"Template\\[专业类型]\\[专业类型]属性.xml", false, L"Template\\[专业类型]\\[变电]属性.xml"},
        {L"[空值]属性.xml", false, L"[空值]属性.xml"},
        {L"[空值]属性.xml", true, L"[]属性.xml"},
        {L"[未设置]属性.xml", true, L"[]属性.xml"},
        // A "]" before the first "[" is plain text; only the pair after it counts.
        {L"]专业类型[专业类型].xml", false, L"]变电[变电].xml"},
        {L"a]b[项目类型]c.xml", false, L"a]b[招标控制价]c.xml"},
        // A "[" without a "]" after it stays.
        {L"[专业类型属性.xml", false, L"[专业类型属性.xml"},
        {L"[项目类型][专业类型.xml", false, L"[招标控制价][专业类型.xml"},
        // An empty key replaces nothing, also when empty values replace.
        {L"[]属性.xml", true, L"[]属性.xml"},
        {L"属性.xml", true, L"属性.xml"},
        {L"", true, L""},
    };
    const rcp::wizard::DialogSettings settings = Settings();
    for (const Row& row : rows) {
        std::wstring path = row.path;
        EXPECT_TRUE(SubstitutePlaceholders(path, settings, row.replaceWhenEmpty)) << row.path;
        EXPECT_EQ(path, row.expected) << row.path << " replaceWhenEmpty=" << row.replaceWhenEmpty;
    }
}

TEST(SubstitutePlaceholders, RefusesValuesThatWouldLeaveTheFolderOrHideCharacters)
{
    struct Row {
        const wchar_t* value;
        bool refused;
    };
    const Row rows[] = {
        {L"..\\..\\系统", true},
        {L"C:", true},
        {L"D:变电", true},
        {L"变电\n", true},
        {L"变\t电", true},
        {L"变\x7F电", true},
        {L"变\x85电", true},
        {L"\\\\server\\share", true},
        // "/" is removed before the check, so these are plain names.
        {L"../../系统", false},
        {L"/etc/passwd", false},
        {L"..", false},
        {L"变电 (220kV)", false},
    };
    for (const Row& row : rows) {
        rcp::wizard::DialogSettings settings(L"");
        settings.put(L"专业类型", row.value);
        std::wstring path = L"Template\\费率\\[专业类型]属性.xml";
        std::wstring refusedKey;
        EXPECT_EQ(SubstitutePlaceholders(path, settings, false, &refusedKey), !row.refused) << row.value;
        if (row.refused) {
            EXPECT_EQ(path, L"Template\\费率\\[专业类型]属性.xml") << "a refused value leaves the path as it was";
            EXPECT_EQ(refusedKey, L"专业类型");
        } else {
            EXPECT_EQ(path.find(L'/'), std::wstring::npos) << row.value;
        }
    }
}

} // namespace
