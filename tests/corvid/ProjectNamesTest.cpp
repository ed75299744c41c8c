// Which names and paths a new project may have (corvid/ProjectNames.h): one table for
// every caller, qxhost's commands and the new-project dialog.

#include "corvid/ProjectNames.h"

#include <gtest/gtest.h>

namespace {

TEST(ProjectNames, NameRefusalsSayWhy)
{
    const struct {
        const wchar_t* name;
        const wchar_t* reason; // found in the refusal; nullptr: accepted
    } rows[] = {
        {L"某220kV变电站新建工程（招标控制价）", nullptr},
        {L"投标.xmd", nullptr},
        {L" 前面有空格", nullptr},
        {L"a-b_c d（1）", nullptr},
        {L"CONSOLE", nullptr},
        {L"LPT0", nullptr},
        {L"", L"不能为空白"},
        {L"   ", L"不能为空白"},
        {L"\u3000\t", L"不能为空白"},
        {L"a/b", L"路径分隔符"},
        {L"a\\b", L"路径分隔符"},
        {L"a:b", L"“:”（Windows 的文件名不允许"},
        {L"a*b", L"“*”"},
        {L"a?b", L"“?”"},
        {L"a\"b", L"“\"”"},
        {L"a<b", L"“<”"},
        {L"a>b", L"“>”"},
        {L"a|b", L"“|”"},
        {L"a\x01" L"b", L"控制字符或 XML 文件不能保存的字符（U+0001）"},
        {L"a\x1b[31m", L"（U+001B）"},
        {L"a\tb", L"（U+0009）"},
        {L"a\x7f", L"（U+007F）"},
        {L"a\x9b", L"（U+009B）"},
        {L"a\uFFFE", L"（U+FFFE）"},
        {L"a\uFFFF", L"（U+FFFF）"},
        {L".", L"不能是 . 或 .."},
        {L"..", L"不能是 . 或 .."},
        {L"结尾有点.", L"不能以点或空白结尾"},
        {L"结尾有空格 ", L"不能以点或空白结尾"},
        {L"con", L"设备名"},
        {L"NUL.txt", L"设备名"},
        {L"Com1", L"设备名"},
        {L"lpt9", L"设备名"},
    };
    for (const auto& row : rows) {
        const std::wstring problem = corvid::ProjectNameProblem(row.name);
        if (!row.reason) {
            EXPECT_EQ(problem, L"") << static_cast<int>(row.name[0]);
        } else {
            EXPECT_NE(problem.find(row.reason), std::wstring::npos) << static_cast<int>(row.name[0]);
        }
    }
    // Counted in characters, said so, without the name again.
    EXPECT_EQ(corvid::ProjectNameProblem(std::wstring(60, L'长')), L"");
    EXPECT_EQ(corvid::ProjectNameProblem(std::wstring(60, L'a')), L"");
    EXPECT_EQ(corvid::ProjectNameProblem(std::wstring(61, L'长')), L"工程名称太长：最多 60 个字符，现在有 61 个字符。");
    EXPECT_EQ(corvid::ProjectNameProblem(std::wstring(61, L'a')), L"工程名称太长：最多 60 个字符，现在有 61 个字符。");
    // Characters of 4 bytes each: 50 fit the file name's 200 bytes, 51 do not.
    EXPECT_EQ(corvid::ProjectNameProblem(std::wstring(50, L'\U00020000')), L"");
    EXPECT_NE(corvid::ProjectNameProblem(std::wstring(51, L'\U00020000')).find(L"这个名称有 204 个字节"), std::wstring::npos);
}

TEST(ProjectNames, ANameTypedWithItsExtensionLosesIt)
{
    const struct {
        const wchar_t* name;
        const wchar_t* extension;
        const wchar_t* expected;
    } rows[] = {
        {L"投标.xmd", L"xmd", L"投标"}, {L"投标.XMD", L"xmd", L"投标"},  {L"投标.xmd", L".xmd", L"投标"},
        {L"投标.xmd.xmd", L"xmd", L"投标.xmd"}, {L"投标", L"xmd", L"投标"}, {L"投标.xml", L"xmd", L"投标.xml"},
        {L".xmd", L"xmd", L".xmd"},      {L"投标xmd", L"xmd", L"投标xmd"}, {L"投标.xmd", L"", L"投标.xmd"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(corvid::WithoutExtension(row.name, row.extension), row.expected) << static_cast<int>(row.name[0]);
}

TEST(ProjectNames, PathsThatAreWrittenIntoARequestHoldOnlyXmlText)
{
    EXPECT_EQ(corvid::ProjectPathProblem("/tmp/a b/工程.xmd"), L"");
    EXPECT_NE(corvid::ProjectPathProblem(""), L"");
    EXPECT_NE(corvid::ProjectPathProblem("/tmp/a\\b.xmd").find(L"反斜杠"), std::wstring::npos);
    EXPECT_EQ(corvid::ProjectPathProblem("/tmp/x\x01y.xmd"), L"") << "reading a file by any name is fine";

    EXPECT_EQ(corvid::RequestPathProblem("/tmp/a:b*c/工程.xmd"), L"") << "only names are held to Windows' rules";
    EXPECT_NE(corvid::RequestPathProblem("/tmp/a\\b.xmd").find(L"反斜杠"), std::wstring::npos);
    for (const char* path : {"x\x01y.xmd", "/tmp/\x1b/y.xmd", "/tmp/y\xef\xbf\xbe.xmd", "/tmp/\n.xmd"})
        EXPECT_NE(corvid::RequestPathProblem(path).find(L"XML 文件不能保存的字符"), std::wstring::npos) << path;
}

} // namespace
