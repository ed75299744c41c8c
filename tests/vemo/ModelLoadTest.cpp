// The model's fast load path: the in-place checked loader refuses exactly what the
// checked loader refuses, and a project read through it keeps every name, value and
// text, however many distinct names the file holds.

#include "VemoTestUtil.h"

#include "tessel/XmlSafety.h"
#include "tessel/XmlSafetyInplace.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Nested(int depth)
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<e>";
    for (int i = 0; i < depth; ++i)
        s += "</e>";
    return s;
}

std::string ManyAttributes(int count, bool repeatLast)
{
    std::string s = "<r";
    for (int i = 0; i < count; ++i)
        s += " a" + std::to_string(i) + "='v'";
    if (repeatLast)
        s += " a" + std::to_string(count - 1) + "='w'";
    return s + "/>";
}

std::string Saved(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_raw);
    return out.str();
}

TEST(ModelLoad, InplaceLoaderAgreesWithTheCheckedLoader)
{
    const struct {
        const char* name;
        std::string text;
    } rows[] = {
        {"plain", "<?xml version='1.0'?><r a='1' b=\"&amp;&lt;&#9;\"><c>t&gt;</c><![CDATA[x]]><!-- c --></r>"},
        {"depth at the limit", Nested(256)},
        {"too deep", Nested(257)},
        {"very deep", Nested(100000)},
        {"duplicate among few", "<r a='1' b='2' a='3'/>"},
        {"sixteen distinct", ManyAttributes(16, false)},
        {"duplicate among many", ManyAttributes(20, true)},
        {"duplicate below", "<r><s x='1' x='1'/></r>"},
        {"invalid utf-8", "<r a='\xC0\xAF'/>"},
        {"lone surrogate", "<r a='\xED\xA0\x80'/>"},
        {"nul", std::string("<r/>\0", 5)},
        {"utf-16", "\xFF\xFE<\0r\0/\0>\0"},
        {"no element", "<!-- only -->"},
        {"two elements", "<a/><b/>"},
        {"text outside", "<a/>tail"},
        {"parse error", "<r>\n<a>\n</b>\n</r>"},
        {"unterminated", "<r a='1"},
        {"cjk", "<工程 名称='变电站'>主变压器</工程>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        pugi::xml_document checked;
        std::wstring checkedReason;
        const bool checkedOk = tessel::xml::LoadChecked(checked, row.text, checkedReason);

        std::vector<char> buffer(row.text.begin(), row.text.end());
        pugi::xml_document inplace;
        std::wstring inplaceReason;
        const bool inplaceOk = tessel::xml::LoadCheckedInplace(inplace, buffer.data(), buffer.size(), inplaceReason);

        ASSERT_EQ(inplaceOk, checkedOk) << testing::PrintToString(checkedReason);
        if (checkedOk) {
            EXPECT_EQ(Saved(inplace), Saved(checked));
            EXPECT_TRUE(inplaceReason.empty());
        } else {
            // The same reason; a parse error leaves out the line the checked loader adds.
            const std::size_t line = checkedReason.find(L" (line ");
            std::wstring expected = checkedReason;
            if (line != std::wstring::npos)
                expected.erase(line, checkedReason.find(L')', line) + 1 - line);
            EXPECT_EQ(inplaceReason, expected);
            EXPECT_EQ(inplace.first_child(), pugi::xml_node());
        }
    }
    pugi::xml_document doc;
    std::wstring reason;
    EXPECT_FALSE(tessel::xml::LoadCheckedInplace(doc, nullptr, 0, reason));
    EXPECT_FALSE(reason.empty());
}

TEST(ModelLoad, AProjectKeepsEveryNameValueAndText)
{
    // More distinct attribute and element names than the loader's name table keeps,
    // escaped values, texts and CDATA, unknown elements.
    std::string extra = "<Extra>";
    for (int i = 0; i < 6000; ++i)
        extra += "<X" + std::to_string(i % 300) + " n" + std::to_string(i) + "=\"" + std::to_string(i) + "\"/>";
    extra += "<T>first<!-- c -->second</T><C><![CDATA[<raw> & ]]></C></Extra>";
    const std::string text = "<?xml version=\"1.0\"?>\n<BillProject FormatVersion=\"1\"><CommonPart><ProjectInfo>"
                             "<Item Key=\"工程名称\" Value=\"a&amp;b&lt;c&gt;&quot;d&#9;e&#10;f\"/>"
                             "</ProjectInfo></CommonPart>"
                             + extra + "</BillProject>";
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("in.xmd"), text);
    vemotest::ProjectPtr project = vemotest::NewProject();
    ASSERT_TRUE(project->LoadProject(dir.hostFile("in.xmd"), L"", 1)) << testing::PrintToString(project->GetLastError());
    EXPECT_EQ(vemotest::Info(project.get())->GetInfo(L"工程名称", L""), L"a&b<c>\"d\te\nf");
    ASSERT_TRUE(project->SaveAs(dir.hostFile("once.xmd")));
    const std::string once = qxtest::ReadFile(dir.file("once.xmd"));
    EXPECT_NE(once.find("Value=\"a&amp;b&lt;c&gt;&quot;d&#9;e&#10;f\""), std::string::npos);
    EXPECT_NE(once.find("<X299 n5999=\"5999\"/>"), std::string::npos);
    EXPECT_NE(once.find("<X0 n0=\"0\"/>"), std::string::npos);
    EXPECT_NE(once.find("<T>first</T>"), std::string::npos); // one text per element: the first
    EXPECT_NE(once.find("<C>&lt;raw&gt; &amp; </C>"), std::string::npos);

    // Read back (the saving project holds the file), the saved file saves to the same bytes.
    project.reset();
    vemotest::ProjectPtr again = vemotest::NewProject();
    ASSERT_TRUE(again->LoadProject(dir.hostFile("once.xmd"), L"", 1)) << testing::PrintToString(again->GetLastError());
    ASSERT_TRUE(again->SaveAs(dir.hostFile("twice.xmd")));
    EXPECT_EQ(qxtest::ReadFile(dir.file("twice.xmd")), once);
}

TEST(ModelLoad, AParseErrorNamesItsLine)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("bad.xmd"), "<BillProject>\n<CommonPart>\n</Tables>\n</BillProject>");
    vemotest::ProjectPtr project = vemotest::NewProject();
    EXPECT_FALSE(project->LoadProject(dir.hostFile("bad.xmd"), L"", 1));
    const std::wstring error = project->GetLastError();
    EXPECT_NE(error.find(L"已损坏"), std::wstring::npos) << testing::PrintToString(error);
    EXPECT_NE(error.find(L"(line 3)"), std::wstring::npos) << testing::PrintToString(error);
}

} // namespace
