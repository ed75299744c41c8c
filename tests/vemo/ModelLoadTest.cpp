// The model's checked reader: it refuses exactly what the checked loader refuses, with
// its reason, and builds the tree the checked loader's tree gave (the reader before it,
// tests/support/ReferenceModelReader.h); a project read through it keeps every name,
// value and text, however many distinct names the file holds.

#include "VemoTestUtil.h"

#include "ReferenceModelReader.h"
#include "tessel/Reasons.h"
#include "tessel/Utf8.h"
#include "vemo/ProjectAuthoring.h"
#include "tessel/XmlSafety.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>
#include <algorithm>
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

// Where the parser is lenient, strict, or decodes, one row each: the reader must accept
// what it accepts, refuse what it refuses and keep the same values.
TEST(ModelLoad, TheReaderAgreesWithTheCheckedLoader)
{
    const struct {
        const char* name;
        std::string text;
        bool accepted;
    } rows[] = {
        {"plain", "<?xml version='1.0'?><r a='1' b=\"&amp;&lt;&#9;\"><c>t&gt;</c><![CDATA[x]]><!-- c --></r>", true},
        {"cjk", "<工程 名称='变电站'>主变压器</工程>", true},
        {"bom", "\xEF\xBB\xBF<r/>", true},
        {"depth at the limit", Nested(256), true},
        {"too deep", Nested(257), false},
        {"very deep", Nested(100000), false},
        {"duplicate among few", "<r a='1' b='2' a='3'/>", false},
        {"sixteen distinct", ManyAttributes(16, false), true},
        {"duplicate among many", ManyAttributes(20, true), false},
        {"duplicate below", "<r><s x='1' x='1'/></r>", false},
        {"invalid utf-8 in a value", "<r a='\xC0\xAF'/>", false},
        {"invalid utf-8 in a name", "<r\xC3(/>", false},
        {"invalid utf-8 in a comment", "<r><!-- \xFF --></r>", false},
        {"invalid utf-8 in a text", "<r>\x80</r>", false},
        {"invalid utf-8 in CDATA", "<r><![CDATA[\xE4\xB8]]></r>", false},
        {"invalid utf-8 in a processing instruction", "<?p \xFE?><r/>", false},
        {"invalid utf-8 in the DOCTYPE", "<!DOCTYPE r [<!ENTITY e '\xC1'>]><r/>", false},
        {"lone surrogate", "<r a='\xED\xA0\x80'/>", false},
        {"nul", std::string("<r/>\0", 5), false},
        {"nul in a value", std::string("<r a='x\0y'/>", 11), false},
        {"utf-16", "\xFF\xFE<\0r\0/\0>\0", false},
        {"empty", "", false},
        {"blanks only", " \n\t", false},
        {"no element", "<!-- only -->", false},
        {"two elements", "<a/><b/>", false},
        {"text outside", "<a/>tail", false},
        {"text before", "head<a/>", false},
        {"CDATA outside", "<![CDATA[x]]><a/>", false},
        {"comments, instructions and a DOCTYPE around", "<!DOCTYPE r><?p x?><!-- a --><r/><!-- b --><?q?>\n", true},
        {"a DOCTYPE with an internal subset", "<!DOCTYPE r [<!ENTITY e \"<>\"><!-- ] --><?p ]?><![IGNORE[<![x]]>]]>]><r/>", true},
        {"a DOCTYPE inside an element", "<r><!DOCTYPE r></r>", false},
        {"a DOCTYPE never closed", "<!DOCTYPE r [<r/>", false},
        {"a declaration inside an element", "<r><?xml version='1.0'?></r>", true},
        {"a processing instruction without a target", "<r><? x?></r>", false},
        {"a comment with double hyphens", "<r><!-- a -- b --></r>", true},
        {"a comment that ends at once", "<r><!----></r>", true},
        {"a comment never closed", "<r><!-- a ->", false},
        {"half a comment", "<r><!-a--></r>", false},
        {"an unknown declaration", "<r><!ELEMENT r></r>", false},
        {"a CDATA never closed", "<r><![CDATA[x]></r>", false},
        {"CDATA with brackets", "<r><![CDATA[a]b]]c]]]></r>", true},
        {"an empty CDATA is the first text", "<r><![CDATA[]]>later</r>", true},
        {"the first text after a child", "<r><c/>after<d/>more</r>", true},
        {"blank texts are dropped", "<r>\n\t <c/> \r\n</r>", true},
        {"a blank text by reference is kept", "<r> &#32;</r>", true},
        {"line ends in a text", "<r>a\r\nb\rc\n</r>", true},
        {"line ends and tabs in a value", "<r a='a\r\nb\rc\nd\te'/>", true},
        {"a line end by reference", "<r a='&#13;&#10;&#9;'>&#13;</r>", true},
        {"markup characters in a value", "<r a='<>&quot;' b=\"'\"/>", true},
        {"named references", "<r a='&amp;&lt;&gt;&quot;&apos;'>&amp;&lt;&gt;&quot;&apos;</r>", true},
        {"what is no reference stays", "<r a='&foo; &am; &#; &#x; &#12a; &#X41; &#x41 &' b='&apos'>&#65 &</r>", true},
        {"numeric references", "<r a='&#65;&#x42;&#x4a;&#X4a;&#x10FFFF;&#x1F600;'/>", true},
        {"a reference wraps around at 32 bits", "<r a='&#x100000041;&#4294967361;'/>", true},
        {"a reference to U+0000", "<r a='&#0;'/>", false},
        {"a reference to U+0000 in a text", "<r>&#x00000000;</r>", false},
        {"a reference to U+0000 that wraps", "<r a='&#4294967296;'/>", false},
        {"references that XML cannot hold", "<r a='&#1;&#xD800;&#xFFFE;&#x110000;&#xFFFFFFFF;'>&#xDFFF;</r>", true},
        {"raw characters that XML cannot hold", "<r a='\x01\xEF\xBF\xBE'>\x7F\x02<![CDATA[\x1F\xEF\xBF\xBF]]></r>", true},
        {"blanks around the equals sign", "<r a = '1'\tb\n=\r\n\"2\" />", true},
        {"attributes without blanks between", "<r a='1'b='2'/>", false},
        {"an attribute without a value", "<r a/>", false},
        {"an unquoted value", "<r a=1/>", false},
        {"a value never closed", "<r a='1", false},
        {"a start tag with a blank before the slash", "<r />", true},
        {"a slash not followed by the end", "<r/ >", false},
        {"an end tag with blanks", "<r></r \n>", true},
        {"an end tag that is a prefix", "<rr></r>", false},
        {"an end tag that is longer", "<r></rr>", false},
        {"an end tag for nothing", "</r>", false},
        {"an end tag never closed", "<r></r", false},
        {"an element never closed", "<r><c>", false},
        {"a stray angle bracket at the end", "<r/><", false},
        {"a stray angle bracket inside", "<r>< c/></r>", false},
        {"a name with a digit first", "<1r/>", false},
        {"names of every kind", "<a:b-c.d_e f:g-h.i='1'><_x/></a:b-c.d_e>", true},
        {"parse error", "<r>\n<a>\n</b>\n</r>", false},
        {"unterminated", "<r a='1", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::shared_ptr<vemo::CNodeStore> oldStore = vemo::CNodeStore::Create();
        const std::shared_ptr<vemo::CNodeStore> newStore = vemo::CNodeStore::Create();
        const vemo::reference::Reading before = vemo::reference::ReadOld(row.text, *oldStore);
        const vemo::reference::Reading now = vemo::reference::ReadNew(row.text, *newStore);
        EXPECT_EQ(before.root != nullptr, row.accepted) << testing::PrintToString(before.reason);
        ASSERT_EQ(now.root != nullptr, before.root != nullptr) << testing::PrintToString(now.reason);
        EXPECT_EQ(now.reason, before.reason);
        EXPECT_EQ(vemo::reference::DocumentText(now.root), vemo::reference::DocumentText(before.root));
    }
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

// The reader gives back the pages of a large file's regions that hold mostly markup,
// once it has moved their few values and texts into the store; regions rich in values
// stay where they are. Whatever it gave back, the tree is the checked loader's.
TEST(ModelLoad, ALargeFileReadsAsTheCheckedLoaderReadsItWhateverPagesGoBack)
{
    const auto rows = [](int count, bool values, int from) {
        std::string text;
        for (int i = from; i < from + count; ++i) {
            if (values)
                text += "<Row Code=\"A" + std::to_string(i) + "\" Formula=\"RGF*" + std::to_string(i % 97) +
                        "\" Remark=\"变压器安装 220kV 第" + std::to_string(i) + "项\"/>";
            else if (i % 5000 == 0)
                text += "<Row Code=\"B" + std::to_string(i) + "\">说明" + std::to_string(i) + "</Row>";
            else
                text += "<Row/>";
        }
        return text;
    };
    struct Shape {
        const char* name;
        std::string body;
    };
    const std::string opened = "<CostTable Kind=\"open\">这段文字在元素打开时读到";
    const Shape shapes[] = {
        {"markup only", rows(1'400'000, false, 0)},
        {"values only", rows(160'000, true, 0)},
        {"values, then markup", rows(80'000, true, 0) + rows(900'000, false, 80'000)},
        {"markup, then values", rows(900'000, false, 0) + rows(80'000, true, 900'000)},
        // An element opened (with its first text) in the first region closes in the last.
        {"an element across regions", opened + rows(1'400'000, false, 0) + "</CostTable>"},
    };
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const std::string text =
            "<?xml version=\"1.0\"?>\n<BillProject FormatVersion=\"1\"><CostTables>" + shape.body + "</CostTables></BillProject>";
        ASSERT_GT(text.size(), std::size_t{8} << 20);
        const auto oldStore = vemo::CNodeStore::Create();
        const auto newStore = vemo::CNodeStore::Create();
        const vemo::reference::Reading before = vemo::reference::ReadOld(text, *oldStore);
        const vemo::reference::Reading now = vemo::reference::ReadNew(text, *newStore);
        ASSERT_TRUE(before.root && now.root) << testing::PrintToString(now.reason);
        // Megabytes of text: compared without a diff, the first difference shown.
        const std::string read = vemo::reference::DocumentText(now.root);
        const std::string expected = vemo::reference::DocumentText(before.root);
        const auto differ = std::mismatch(read.begin(), read.end(), expected.begin(), expected.end());
        EXPECT_TRUE(read == expected) << "first difference at byte " << (differ.first - read.begin()) << ": \""
                                      << read.substr(static_cast<std::size_t>(differ.first - read.begin()), 80)
                                      << "\" instead of \""
                                      << expected.substr(static_cast<std::size_t>(differ.second - expected.begin()), 80)
                                      << "\"";
    }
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
