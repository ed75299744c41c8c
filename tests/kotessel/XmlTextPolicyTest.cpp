// What an XML text may hold, for every document the platform reads and writes: a loaded
// text holds only XML characters, so whatever loads saves to a document that loads again.

#include "tessel/Utf8.h"
#include "tessel/Xml.h"
#include "tessel/XmlSafety.h"

#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

using kotessel_test::TempDir;
using tessel::access::CXmlDocument;
using tessel::access::CXmlElement;

// Each character or malformed unit that XML cannot hold becomes one U+FFFD (EF BF BD), and the
// rest stays as it is.
TEST(XmlTextPolicy, ConversionsReplaceWhatXmlCannotHold)
{
    struct Row {
        const char* name;
        std::string bytes;
        std::string clean;
    };
    // Some literals are split in two because 'b' is a hex digit: written as one, \x01b would be
    // read as a single escape. The three-byte surrogate and the four-byte unit beyond U+10FFFF
    // each give one replacement, not one per byte.
    const Row rows[] = {
        {"plain", "a工\xF0\x9F\x98\x80", "a工\xF0\x9F\x98\x80"},
        {"tab, line feed, carriage return", "\t\n\r", "\t\n\r"},
        {"control characters", "a\x01" "b\x1f", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
        {"DEL is a character", "\x7f", "\x7f"},
        {"U+FFFE and U+FFFF", "\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"encoded surrogate", "a\xED\xA0\x80z", "a\xEF\xBF\xBDz"},
        {"beyond U+10FFFF, one unit", "\xF4\x90\x80\x80z", "\xEF\xBF\xBDz"},
        {"a parser's unit for 0xFFFFFFFF", "\xFF\xBF\xBF\xBFz", "\xEF\xBF\xBDz"},
        {"stray continuation byte", "\x80z", "\xEF\xBF\xBDz"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tessel::text::ToXmlText(row.bytes), row.clean);
        // The finder and the converter must agree: nothing is found exactly when conversion
        // changes nothing.
        EXPECT_EQ(tessel::text::FindNonXmlText(row.bytes) == std::string::npos, row.bytes == row.clean);
        // Converted text has to pass the finder, so converting it a second time has nothing left
        // to replace.
        EXPECT_EQ(tessel::text::FindNonXmlText(row.clean), std::string::npos);
    }
    // The NUL is added as a character, since a literal would end there. Four bad characters go in
    // (NUL, U+001B, a lone surrogate, U+FFFF) and four replacements come out.
    EXPECT_EQ(tessel::text::ToXmlUtf8(std::wstring(L"a") + L'\0' + L"\x1b" + static_cast<wchar_t>(0xDFFF) + L"\uFFFF工"),
              "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD工");
}

TEST(XmlTextPolicy, ADocumentLoadedWithBadReferencesSavesAndLoadsAgain)
{
    CXmlDocument doc;
    // The references name characters XML does not allow, and the CDATA section holds a raw control
    // character. The load succeeds because they are replaced, not refused.
    ASSERT_TRUE(doc.LoadString(L"<r a='x&#xD800;&#x110000;&#1;y'>t&#xFFFF;<![CDATA[\x02]]></r>")) << doc.GetLastError();
    EXPECT_EQ(doc.GetElementRoot().GetAttribute(L"a"), L"x\uFFFD\uFFFD\uFFFDy");
    const std::wstring saved = doc.SaveToString();
    CXmlDocument again;
    ASSERT_TRUE(again.LoadString(saved)) << again.GetLastError();
    EXPECT_EQ(again.GetElementRoot().GetAttribute(L"a"), L"x\uFFFD\uFFFD\uFFFDy");
    // The second save must equal the first, which also covers the text and the CDATA section that
    // are not compared on their own.
    EXPECT_EQ(again.SaveToString(), saved);
}

TEST(XmlTextPolicy, ValuesSetThroughElementsAreStorable)
{
    TempDir dir;
    CXmlDocument doc;
    CXmlElement root = doc.CreateRoot(L"r");
    // The NUL in the middle checks that a value is not cut there: the "b" after it must survive
    // the round trip.
    const std::wstring given = std::wstring(L"a") + L'\0' + L"b\x1b" + static_cast<wchar_t>(0xD800) + L"\uFFFE";
    root.SetAttribute(L"a", given);
    root.SetElementText(given);
    ASSERT_TRUE(doc.SaveFile(dir.Host(L"t.xml"))) << doc.GetLastError();
    CXmlDocument again;
    // Loading again would fail or give other values if a setter had let one of these characters
    // into the file.
    ASSERT_TRUE(again.LoadFile(dir.Host(L"t.xml"), 0)) << again.GetLastError();
    EXPECT_EQ(again.GetElementRoot().GetAttribute(L"a"), L"a\uFFFDb\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(again.GetElementRoot().GetElementText(), L"a\uFFFDb\uFFFD\uFFFD\uFFFD");
}

TEST(XmlTextPolicy, TextOutsideTheDocumentElementAndNulReferencesAreRefused)
{
    struct Row {
        const char* name;
        std::string bytes;
        const wchar_t* reason; // nullptr: loads
    };
    // A literal blank after the root is allowed, but the same blank written as a reference is
    // refused. "&#0;" is a reference only in values and text; in a comment or CDATA section it is
    // four ordinary characters and loads. Offsets point at the '&': "<r a='" is 6 bytes and "<r>x"
    // is 4. pugixml strings end at a NUL, so a decoded one would cut the value short.
    const Row rows[] = {
        {"text after", "<r/>tail", L"text outside its document element at byte offset 4"},
        {"text before", "lead<r/>", L"text outside its document element at byte offset 0"},
        {"cdata after", "<r/><![CDATA[x]]>", L"text outside its document element at byte offset 4"},
        {"reference after", "<r/>&#32;", L"text outside its document element"},
        {"blanks, comments, PIs and a byte order mark", "\xEF\xBB\xBF<?xml version='1.0'?>\n<!--c--> <r/>\r\n\t<?p?><!--&#0;-->",
         nullptr},
        {"nul reference in a value", "<r a='&#0;'/>", L"character reference to U+0000 at byte offset 6"},
        {"nul reference in a text", "<r>x&#x0000;</r>", L"U+0000 at byte offset 4"},
        {"nul in a CDATA section is text", "<r><![CDATA[&#0;]]></r>", nullptr},
        {"plain text is no document", "hello", L"no document element"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pugi::xml_document doc;
        std::wstring error;
        const bool loaded = tessel::xml::LoadChecked(doc, row.bytes, error);
        EXPECT_EQ(loaded, row.reason == nullptr) << kotessel_test::U8(error);
        if (row.reason) {
            EXPECT_NE(error.find(row.reason), std::wstring::npos) << kotessel_test::U8(error);
        }
    }
}

TEST(XmlTextPolicy, ATreeOverTheMemoryBudgetIsRefusedBeforeParsing)
{
    // The number of elements whose nodes alone fill the budget, rounded down.
    const std::size_t elements = tessel::xml::kMaxXmlTreeBytes / tessel::xml::kXmlNodeBytes;
    std::string bytes = "<r>";
    bytes.reserve(elements * 4 + 8);
    // Starts at 1 because <r> is already the first element. The extra <a/> added in the call below
    // makes elements + 1, the first count over the budget.
    for (std::size_t i = 1; i < elements; ++i)
        bytes += "<a/>";
    pugi::xml_document doc;
    std::wstring error;
    EXPECT_FALSE(tessel::xml::LoadChecked(doc, bytes + "<a/></r>", error));
    EXPECT_NE(error.find(std::to_wstring(elements + 1) + L" elements, 0 attributes and 0 texts need about 1024 MiB"),
              std::wstring::npos)
        << kotessel_test::U8(error);
    // No root may exist after the refusal, so nothing of the oversized tree is left in the
    // document.
    EXPECT_FALSE(doc.document_element());
}

} // namespace
