// The model's fast load path: the in-place checked loader refuses exactly what the
// checked loader refuses, and a project read through it keeps every name, value and
// text, however many distinct names the file holds.

#include "VemoTestUtil.h"

#include "tessel/Reasons.h"
#include "tessel/Utf8.h"
#include "vemo/ProjectAuthoring.h"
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

// The model and the data streams check each element while they build the node tree: a
// file is refused (or made XML text) exactly as the checked loader would, with its reason.
TEST(ModelLoad, ProjectsAndDataFilesRefuseWhatTheCheckedLoaderRefuses)
{
    const struct {
        const char* name;
        std::string body; // inside <BillProject>, or in <CostTable> for the data file
    } rows[] = {
        {"accepted", "<Row Code='CS01' Name='安全文明施工费'/>"},
        {"a duplicate attribute deep down", "<Row><Row><Row Code='a' Name='b' Code='c'/></Row></Row>"},
        {"a duplicate among many", "<Row" + ManyAttributes(20, true).substr(2, std::string::npos)},
        {"too deep", Nested(300)},
        {"a surrogate by reference", "<Row Code='&#xD800;'>&#xFFFE;</Row>"},
        {"a control character by reference", "<Row Code='a&#1;b'/>"},
        {"beyond U+10FFFF by reference", "<Row Code='&#x110000;&#xFFFFFFFF;'/>"},
    };
    qxtest::TempDir dir;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool dataFile : {false, true}) {
            const std::string text = dataFile ? "<CostTable Kind=\"2\">" + row.body + "</CostTable>"
                                              : "<BillProject FormatVersion=\"1\"><Tables><CostTable Kind=\"2\">" +
                                                    row.body + "</CostTable></Tables></BillProject>";
            qxtest::WriteFile(dir.file("f.xmd"), text);
            pugi::xml_document checked;
            std::wstring reason;
            const bool accepted = tessel::xml::LoadChecked(checked, text, reason);
            std::wstring error;
            std::string code;
            bool opened = false;
            vemotest::ProjectPtr project = vemotest::NewProject();
            if (dataFile) {
                VemoProjectLib::IXmdxDataStream* stream = VemoProjectLib::BILLAPI_NewXmdxDataStream(0);
                VemoProjectLib::ICostTable* table = project->GetTableContainer()->GetCostTable(2);
                opened = stream->OpenFile(dir.hostFile("f.xmd")) && stream->ReadObject(table);
                error = stream->GetLastError();
                stream->Destroy();
                if (opened && table->GetRootRecord()->GetChildCount() > 0)
                    code = tessel::text::ToUtf8(table->GetRootRecord()->GetChild(0)->GetCode());
            } else {
                opened = project->LoadProject(dir.hostFile("f.xmd"), L"", 0);
                error = project->GetLastError();
                VemoProjectLib::ICostTable* table = project->GetTableContainer()->GetCostTable(2);
                if (opened && table && table->GetRootRecord()->GetChildCount() > 0)
                    code = tessel::text::ToUtf8(table->GetRootRecord()->GetChild(0)->GetCode());
            }
            EXPECT_EQ(opened, accepted) << dataFile << " " << testing::PrintToString(error);
            if (accepted) {
                // The values as the checked loader made them.
                EXPECT_EQ(code, std::string(checked.document_element().select_node(".//Row").node().attribute("Code").value()))
                    << dataFile;
            } else {
                // The checked loader's reason, told in Chinese.
                const std::size_t path = reason.find(L": ");
                const std::wstring told = tessel::text::ReasonForUser(path == std::wstring::npos ? reason : reason.substr(path + 2));
                EXPECT_NE(error.find(told + L"）"), std::wstring::npos)
                    << dataFile << " " << testing::PrintToString(error) << " " << testing::PrintToString(reason);
            }
        }
    }
}

// A file larger than the steps in which the loader gives its pages back, with values and
// texts before, between and after children: every one of them is kept exactly.
TEST(ModelLoad, ALargeFileKeepsEveryValueWhileItsPagesGoBack)
{
    std::string text = "<?xml version=\"1.0\"?>\n<BillProject FormatVersion=\"1\"><DataEntries>";
    const auto remark = [](int i) {
        std::string r = "备注" + std::to_string(i);
        while (r.size() < 900)
            r += "，变压器安装 220kV";
        return r;
    };
    for (int i = 0; i < 3000; ++i)
        text += "<Entry Name=\"E" + std::to_string(i) + "\" Remark=\"" + remark(i) + "\"><Child/>" +
                (i % 2 ? "文本在子元素之后" + std::to_string(i) : std::string()) + "<Child N=\"" + std::to_string(i) +
                "\"/></Entry>";
    text += "</DataEntries></BillProject>";
    ASSERT_GT(text.size(), std::size_t{2} << 20);
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("large.xmd"), text);
    vemotest::ProjectPtr project = vemotest::NewProject();
    ASSERT_TRUE(project->LoadProject(dir.hostFile("large.xmd"), L"", 1)) << testing::PrintToString(project->GetLastError());
    ASSERT_TRUE(project->SaveAs(dir.hostFile("once.xmd")));
    const std::string once = qxtest::ReadFile(dir.file("once.xmd"));
    for (int i : {0, 1, 1499, 2998, 2999}) {
        SCOPED_TRACE(i);
        const std::string entry = "<Entry Name=\"E" + std::to_string(i) + "\" Remark=\"" + remark(i) + "\">";
        const std::size_t at = once.find(entry);
        ASSERT_NE(at, std::string::npos);
        if (i % 2) {
            const std::string after = "文本在子元素之后" + std::to_string(i);
            EXPECT_EQ(once.substr(at + entry.size(), after.size()), after);
        }
        EXPECT_NE(once.find("<Child N=\"" + std::to_string(i) + "\"/>", at), std::string::npos);
    }
    project.reset();
    vemotest::ProjectPtr again = vemotest::NewProject();
    ASSERT_TRUE(again->LoadProject(dir.hostFile("once.xmd"), L"", 1));
    // The save writes its text in pieces: the same bytes as the text made whole.
    EXPECT_EQ(vemo::ProjectDocumentText(again.get()), once);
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
    EXPECT_NE(error.find(L"第 3 行"), std::wstring::npos) << testing::PrintToString(error);
}

} // namespace
