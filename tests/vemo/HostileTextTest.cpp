// Texts a file may hold: whatever loads saves to a file that loads again to the same
// values; what cannot be kept is refused with a reason and the file is left as it was.

#include "VemoTestUtil.h"

#include "vemo/ProjectAuthoring.h"
#include "vemo/model/Enums.h"

#include "tessel/Utf8.h"

#include <gtest/gtest.h>

using namespace VemoProjectLib;

namespace {

std::string WithValue(const std::string& value, const std::string& after = "")
{
    return "<BillProject FormatVersion=\"1\"><CommonPart><ProjectInfo><Item Key=\"k\" Value=\"" + value
           + "\"/><Item Key=\"t\">" + "x" + "</Item></ProjectInfo></CommonPart></BillProject>" + after;
}

std::string WithText(const std::string& text)
{
    return "<BillProject><CommonPart><ProjectInfo><Item Key=\"k\" Value=\"\"/></ProjectInfo></CommonPart>"
           "<Note>"
           + text + "</Note></BillProject>";
}

// Every character of a saved file is one XML may hold (markup included).
void ExpectOnlyXmlCharacters(const std::string& bytes)
{
    EXPECT_TRUE(tessel::text::IsValidUtf8(bytes));
    EXPECT_EQ(tessel::text::FindNonXmlText(bytes), std::string::npos);
}

// Opens, saves elsewhere and opens the copy; answers the value of item "k" both times.
std::pair<std::wstring, std::wstring> RoundTrip(qxtest::TempDir& dir, const std::string& bytes)
{
    qxtest::WriteFile(dir.file("in.xmd"), bytes);
    vemotest::ProjectPtr project = vemotest::NewProject();
    EXPECT_TRUE(project->LoadProject(dir.hostFile("in.xmd"), L"", 1)) << testing::PrintToString(project->GetLastError());
    const std::wstring first = vemotest::Info(project.get())->GetInfo(L"k", L"?");
    EXPECT_TRUE(project->SaveAs(dir.hostFile("out.xmd"))) << testing::PrintToString(project->GetLastError());
    project->Close();
    const std::string saved = qxtest::ReadFile(dir.file("out.xmd"));
    ExpectOnlyXmlCharacters(saved);
    vemotest::ProjectPtr again = vemotest::NewProject();
    EXPECT_TRUE(again->LoadProject(dir.hostFile("out.xmd"), L"", 0)) << testing::PrintToString(again->GetLastError());
    return {first, vemotest::Info(again.get())->GetInfo(L"k", L"?")};
}

TEST(HostileText, ValuesThatXmlCannotHoldLoadAsReplacementAndRoundTrip)
{
    struct Row {
        const char* name;
        std::string value; // as written in the file
        std::wstring loaded;
    };
    const Row rows[] = {
        {"lone surrogate reference", "x&#xD800;y", L"x\uFFFDy"},
        {"low surrogate reference", "&#56320;", L"\uFFFD"},
        {"reference beyond U+10FFFF", "x&#x110000;y", L"x\uFFFDy"},
        {"reference far beyond", "&#xFFFFFFFF;z", L"\uFFFDz"},
        {"reference that wraps past 32 bits", "&#x100000041;", L"A"},
        {"U+FFFE reference", "&#xFFFE;", L"\uFFFD"},
        {"U+FFFF reference", "&#65535;", L"\uFFFD"},
        {"raw U+FFFE", "a\xEF\xBF\xBE", L"a\uFFFD"},
        {"control character reference", "a&#1;b&#x1B;c", L"a\uFFFDb\uFFFDc"},
        {"raw control characters", "a\x01" "b\x1b" "c\x7f", L"a\uFFFDb\uFFFDc\x7f"},
        {"tab, line feed and carriage return survive", "a&#9;b&#10;c&#13;d", L"a\tb\nc\rd"},
        {"characters beyond the BMP are kept", "&#x1F600;\xF0\x9F\x98\x80&#x10FFFF;", L"\U0001F600\U0001F600\U0010FFFF"},
        {"a malformed reference is kept as text", "&#12a;&#x;&#X41;", L"&#12a;&#x;&#X41;"},
        {"Chinese", "某220kV架空线路&#x5DE5;程", L"某220kV架空线路工程"},
    };
    qxtest::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto [first, second] = RoundTrip(dir, WithValue(row.value));
        EXPECT_EQ(first, row.loaded);
        EXPECT_EQ(second, row.loaded);
    }
}

TEST(HostileText, ElementTextAndCdataFollowTheSamePolicy)
{
    const std::pair<const char*, std::string> rows[] = {
        {"text reference", "a&#xD800;b&#1;c"},
        {"cdata with a raw control character", "<![CDATA[a\x02<b>]]>"},
    };
    qxtest::TempDir dir;
    for (const auto& [name, text] : rows) {
        SCOPED_TRACE(name);
        qxtest::WriteFile(dir.file("in.xmd"), WithText(text));
        vemotest::ProjectPtr project = vemotest::NewProject();
        ASSERT_TRUE(project->LoadProject(dir.hostFile("in.xmd"), L"", 1)) << testing::PrintToString(project->GetLastError());
        ASSERT_TRUE(project->SaveAs(dir.hostFile("out.xmd")));
        const std::string first = qxtest::ReadFile(dir.file("out.xmd"));
        ExpectOnlyXmlCharacters(first);
        project->Close();
        // Saved again, the copy is the same text: nothing more is lost or changed.
        ASSERT_TRUE(project->LoadProject(dir.hostFile("out.xmd"), L"", 1)) << testing::PrintToString(project->GetLastError());
        ASSERT_TRUE(project->SaveAs(dir.hostFile("again.xmd")));
        EXPECT_EQ(qxtest::ReadFile(dir.file("again.xmd")), first);
    }
}

TEST(HostileText, ElementTextsReadBackAsTheyWereSaved)
{
    struct Row {
        const char* name;
        std::string content; // of an element the model keeps as it is
        const char* saved;   // a part of the saved document
    };
    const Row rows[] = {
        {"text before a child", "<P>para<b>bold</b></P>", "<P>para<b>bold</b>"},
        {"carriage return", "<P>a&#13;b</P>", "<P>a&#13;b</P>"},
        {"blanks only", "<P><![CDATA[  ]]></P>", "<P>&#32; </P>"},
        {"a line feed only, before a child", "<P>&#10;<b/></P>", "<P>&#10;<b/>"},
    };
    qxtest::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        qxtest::WriteFile(dir.file("in.xmd"), "<BillProject><DataEntries><Entry Name=\"e\">" + row.content
                                                  + "</Entry></DataEntries></BillProject>");
        vemotest::ProjectPtr project = vemotest::NewProject();
        ASSERT_TRUE(project->LoadProject(dir.hostFile("in.xmd"), L"", 1)) << testing::PrintToString(project->GetLastError());
        ASSERT_TRUE(project->SaveAs(dir.hostFile("out.xmd")));
        project->Close();
        const std::string first = qxtest::ReadFile(dir.file("out.xmd"));
        EXPECT_NE(first.find(row.saved), std::string::npos) << first;
        ASSERT_TRUE(project->LoadProject(dir.hostFile("out.xmd"), L"", 1));
        EXPECT_EQ(vemo::ProjectDocumentText(project.get()), first);
    }
}

TEST(HostileText, ValuesSetThroughTheInterfacesAreStorable)
{
    const std::wstring given = std::wstring(L"a") + L'\0' + L"b\x1b]0;t\x07" + static_cast<wchar_t>(0xD800) + L"\uFFFE"
                               + static_cast<wchar_t>(0x110000) + static_cast<wchar_t>(-5) + L"\t\n\r工";
    const std::wstring stored = L"a\uFFFDb\uFFFD]0;t\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\t\n\r工";
    qxtest::TempDir dir;
    vemotest::ProjectPtr project = vemotest::NewProject();
    vemotest::Info(project.get())->SetInfo(L"k", given, L"");
    project->GetTableContainer()->GetCostTable(project->GetTableContainer()->GetCostTableKinds().front())
        ->GetRootRecord()->InsertChild(0)->SetFormula(given);
    EXPECT_EQ(vemotest::Info(project.get())->GetInfo(L"k", L""), stored);
    ASSERT_TRUE(project->SaveAs(dir.hostFile("p.xmd")));
    ExpectOnlyXmlCharacters(qxtest::ReadFile(dir.file("p.xmd")));
    project->Close();
    vemotest::ProjectPtr again = vemotest::NewProject();
    ASSERT_TRUE(again->LoadProject(dir.hostFile("p.xmd"), L"", 0)) << testing::PrintToString(again->GetLastError());
    EXPECT_EQ(vemotest::Info(again.get())->GetInfo(L"k", L""), stored);
    ITableContainer* tables = again->GetTableContainer();
    EXPECT_EQ(tables->GetCostTable(tables->GetCostTableKinds().front())->GetRootRecord()->GetChild(0)->GetFormula(),
              stored);
}

// Short values are converted through a buffer of the setter, longer ones straight into
// the project: both sides of that length, the widest characters, and values set over a
// longer and a shorter one read back as set.
TEST(HostileText, ValuesOfEveryLengthAreStoredAlike)
{
    vemotest::ProjectPtr project = vemotest::NewProject();
    ICostTableRecord* row =
        project->GetTableContainer()->GetCostTable(project->GetTableContainer()->GetCostTableKinds().front())
            ->GetRootRecord()->InsertChild(0);
    const wchar_t cycle[] = {L'工', static_cast<wchar_t>(0x1F600), static_cast<wchar_t>(0xD800), L'a'};
    for (std::size_t length : {0u, 1u, 63u, 64u, 65u, 200u, 64u, 3u}) {
        std::wstring given, stored;
        for (std::size_t i = 0; i < length; ++i) {
            given += cycle[i % 4];
            stored += i % 4 == 2 ? L'\uFFFD' : cycle[i % 4];
        }
        row->SetFormula(given);
        EXPECT_EQ(row->GetFormula(), stored) << length;
    }
    const std::wstring widest(64, static_cast<wchar_t>(0x10FFFD));
    row->SetSecondValue(widest);
    EXPECT_EQ(row->GetSecondValue(), widest);
}

TEST(HostileText, RootAttributeNamesThatCannotBeReadBackAreIgnored)
{
    qxtest::TempDir dir;
    vemotest::ProjectPtr project = vemotest::NewProject();
    for (const wchar_t* name : {L"a b", L"1x", L"x=\"y\"", L"-a", L"a\uFFFE", L""})
        vemo::SetRootAttribute(project.get(), name, L"v");
    vemo::SetRootAttribute(project.get(), L"名称.x-1", L"kept");
    ASSERT_TRUE(project->SaveAs(dir.hostFile("p.xmd")));
    project->Close();
    vemotest::ProjectPtr again = vemotest::NewProject();
    ASSERT_TRUE(again->LoadProject(dir.hostFile("p.xmd"), L"", 0)) << testing::PrintToString(again->GetLastError());
    EXPECT_EQ(vemo::RootAttribute(again.get(), L"名称.x-1"), L"kept");
    EXPECT_EQ(qxtest::ReadFile(dir.file("p.xmd")).find("=\"v\""), std::string::npos);
}

TEST(HostileText, WhatCannotBeKeptIsRefusedAndTheFileStaysAsItWas)
{
    struct Row {
        const char* name;
        std::string bytes;
        const wchar_t* reason;
    };
    const Row rows[] = {
        {"NUL reference in a value", WithValue("a&#0;b"), L"U+0000 的字符引用（第"},
        {"NUL reference in hexadecimal", WithValue("a&#x00;b"), L"U+0000"},
        {"reference that wraps to NUL", WithValue("&#4294967296;"), L"U+0000"},
        {"NUL reference in a text", WithText("a&#0;b"), L"U+0000"},
        {"text after the document element", WithValue("v", "\ntrailing"), L"文档元素之外还有文字"},
        {"reference after the document element", WithValue("v", "&#65;"), L"文档元素之外还有文字"},
        {"CDATA after the document element", WithValue("v", "<![CDATA[x]]>"), L"文档元素之外还有文字"},
        {"text before the document element", "x" + WithValue("v"), L"文档元素之外还有文字"},
        {"an element after the document element", WithValue("v", "<Extra/>"), L"不止一个文档元素"},
    };
    qxtest::TempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        qxtest::WriteFile(dir.file("bad.xmd"), row.bytes);
        vemotest::ProjectPtr project = vemotest::NewProject();
        EXPECT_FALSE(project->LoadProject(dir.hostFile("bad.xmd"), L"", 1));
        EXPECT_NE(project->GetLastError().find(row.reason), std::wstring::npos)
            << testing::PrintToString(project->GetLastError());
        // A file that does not start as a project is called no project at all.
        EXPECT_NE(project->GetLastError().find(row.bytes.front() == '<' ? L"已损坏" : L"不是工程文件"), std::wstring::npos);
        EXPECT_FALSE(project->IsOpen());
        EXPECT_EQ(qxtest::ReadFile(dir.file("bad.xmd")), row.bytes);
    }
}

TEST(HostileText, CommentsAndProcessingInstructionsAroundTheDocumentElementAreFine)
{
    qxtest::TempDir dir;
    const auto [first, second] = RoundTrip(
        dir, "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- before -->" + WithValue("v", "\n<!-- after &#0; -->\n<?pi x?>\n"));
    EXPECT_EQ(first, L"v");
    EXPECT_EQ(second, L"v");
}

} // namespace
