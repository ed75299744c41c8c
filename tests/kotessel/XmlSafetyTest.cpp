/*
 * Checks the gate between raw bytes and a pugixml tree: LoadChecked for text in memory and
 * LoadFileChecked for a path. Inputs are built to sit just inside or just outside a limit, or to
 * hide markup where a naive scan would count it. A refusal has to return false, give a reason in
 * the error string and, where a test looks, leave the document empty even if an earlier load had
 * filled it. The file tests add what can go wrong before parsing: the path, the kind of file, its
 * size and the read itself.
 */
#include "tessel/XmlSafety.h"

#include "TempDir.h"
#include "tessel/FaultInjection.h"
#include "tessel/Utf8.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tessel::xml::LoadChecked;
using tessel::xml::LoadFileChecked;
using kotessel_test::U8;

// Wraps inner in depth nested elements, so an element passed as inner sits at level depth + 1.
// Each opening tag takes 3 bytes, which the offset checks rely on.
std::string Nested(int depth, const std::string& inner = "")
{
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<e>";
    s += inner;
    for (int i = 0; i < depth; ++i) s += "</e>";
    return s;
}

bool Contains(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}

TEST(XmlSafety, AcceptsDepthUpToTheLimitAndRefusesOneMore)
{
    pugi::xml_document doc;
    std::wstring error;
    EXPECT_TRUE(LoadChecked(doc, Nested(256), error)) << error;
    EXPECT_TRUE(error.empty());
    // A self-closing element counts as a level as well: 255 wrappers and the leaf make exactly
    // 256.
    EXPECT_TRUE(LoadChecked(doc, Nested(255, "<leaf/>"), error)) << error;

    EXPECT_FALSE(LoadChecked(doc, Nested(257), error));
    // The offset is that of the first tag too many: 256 opening tags of 3 bytes come before it, so
    // it starts at byte 768.
    EXPECT_TRUE(Contains(error, L"deeper than 256 levels at byte offset 768")) << error;
    // The same document held a tree from the loads above, so a refusal also clears old content.
    EXPECT_FALSE(doc.document_element());

    EXPECT_FALSE(LoadChecked(doc, Nested(256, "<leaf/>"), error));
    EXPECT_TRUE(Contains(error, L"deeper than 256")) << error;
}

TEST(XmlSafety, RefusesAVeryDeepDocumentWithoutBuildingIt)
{
    pugi::xml_document doc;
    std::wstring error;
    EXPECT_FALSE(LoadChecked(doc, Nested(200000), error));
    EXPECT_TRUE(Contains(error, L"deeper than 256")) << error;
}

TEST(XmlSafety, MarkupThatIsNotAnElementDoesNotCountAsDepth)
{
    // 300 levels break the limit on their own, so counting any of these tags as elements would
    // make the row fail.
    const std::string deepTags = Nested(300);
    struct Row {
        const char* name;
        std::string inner;
    };
    // The last row puts "/>" and ">" inside quotes. The tag must end only at the unquoted '>',
    // after which y is a real child, at level 252.
    const Row rows[] = {
        {"comment", "<!--" + deepTags + "-->"},
        {"cdata", "<![CDATA[" + deepTags + "]]>"},
        {"processing_instruction", "<?pi " + deepTags + "?>"},
        {"attribute_double_quotes", "<x a=\"" + deepTags + "\"/>"},
        {"attribute_single_quotes", "<x a='" + deepTags + "'/>"},
        {"attribute_with_gt_and_slash", "<x a='/>' b=\"x>\"><y/></x>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        pugi::xml_document doc;
        std::wstring error;
        // 250 real levels leave room for the x and y elements in the rows but not for the 300
        // hidden ones.
        std::string text = Nested(250, row.inner);
        // Attribute values may not hold a raw '<' for a strict reader, but the parser
        // takes it; what matters is that the scan skips the value.
        EXPECT_TRUE(LoadChecked(doc, text, error)) << U8(error);
    }
}

TEST(XmlSafety, DoctypeWithInternalSubsetIsSkipped)
{
    std::string subset;
    // Each quoted entity value holds an opening tag without a closing one. Counted as elements,
    // they would add 300 levels to the 250 real ones.
    for (int i = 0; i < 300; ++i) subset += "<!ENTITY e" + std::to_string(i) + " '<b>'>";
    // The '>' characters in the comment, the processing instruction and the quoted default must
    // not end the DOCTYPE; only the one after ']' does.
    const std::string text = "<!DOCTYPE r [ <!-- a > in a comment --> " + subset
                             + " <?pi > ?> <!ATTLIST r a CDATA \"x>\"> ]>" + Nested(250);
    pugi::xml_document doc;
    std::wstring error;
    EXPECT_TRUE(LoadChecked(doc, text, error)) << U8(error);
    // After the DOCTYPE the elements are counted again.
    EXPECT_FALSE(LoadChecked(doc, "<!DOCTYPE r [ <!ENTITY e 'x'> ]>" + Nested(257), error));
    EXPECT_TRUE(Contains(error, L"deeper than 256")) << U8(error);
}

TEST(XmlSafety, RefusesBadBytesWithTheirOffset)
{
    struct Row {
        const char* name;
        std::string text;
        std::wstring reason;
    };
    using namespace std::string_literals;
    // Offsets are zero-based byte counts: "<r>ab" is 5 bytes, so the bad byte is at 5. The gb2312
    // row shows that a declared encoding does not excuse bytes that are not UTF-8: 39 bytes of
    // declaration and 3 of "<r>" give 42. Texts with a NUL inside need the s suffix, since a plain
    // literal would be cut at the first NUL.
    const Row rows[] = {
        {"invalid_utf8", "<r>ab\xC0\xAF</r>", L"not valid UTF-8 at byte offset 5"},
        {"gbk_in_declared_gb2312", "<?xml version=\"1.0\" encoding=\"gb2312\"?><r>\xB9\xA4</r>",
         L"not valid UTF-8 at byte offset 42"},
        {"lone_surrogate", "<r a='\xED\xA0\x80'/>", L"not valid UTF-8 at byte offset 6"},
        {"nul", "<r>a\0b</r>"s, L"NUL character at byte offset 4"},
        {"utf16", "\xFF\xFE<\0r\0/\0>\0"s, L"UTF-16"},
        {"empty", "", L"no document element"},
        {"blank", "  \n ", L"no document element"},
        {"two_roots", "<a/><b/>", L"more than one document element"},
        {"cdata_outside_root", "<a/><![CDATA[x]]>", L"text outside its document element"},
        {"unclosed", "<a><b></a>", L"XML parse error at byte offset"},
        {"duplicate_attribute", "<r><item 名称='a' 值='1' 名称='b'/></r>", L"duplicate attribute \"名称\" on element \"item\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        pugi::xml_document doc;
        std::wstring error;
        EXPECT_FALSE(LoadChecked(doc, row.text, error));
        EXPECT_TRUE(Contains(error, row.reason)) << "error: " << U8(error);
        // Looks for any node at all, because rows such as two_roots would otherwise leave a parsed
        // tree behind.
        EXPECT_FALSE(doc.first_child());
    }
}

TEST(XmlSafety, ParseErrorNamesLineAndOffset)
{
    pugi::xml_document doc;
    std::wstring error;
    EXPECT_FALSE(LoadChecked(doc, "<r>\n<a>\n</b>\n</r>", error));
    // Lines count from 1, and the mismatched closing tag is on the third.
    EXPECT_TRUE(Contains(error, L"(line 3)")) << U8(error);
}

TEST(XmlSafety, FindsADuplicateAmongManyAttributes)
{
    // The tag is left open so that both texts can be finished from the same 40 attributes, a0 to
    // a39.
    std::string element = "<r";
    for (int i = 0; i < 40; ++i) element += " a" + std::to_string(i) + "='v'";
    pugi::xml_document doc;
    std::wstring error;
    EXPECT_TRUE(LoadChecked(doc, element + "/>", error));
    // The repeated a17 has a different value, so the name alone makes it a duplicate.
    EXPECT_FALSE(LoadChecked(doc, element + " a17='w'/>", error));
    EXPECT_TRUE(Contains(error, L"duplicate attribute \"a17\"")) << U8(error);
}

TEST(XmlSafety, NullViewIsRefusedNotPassedOn)
{
    pugi::xml_document doc;
    std::wstring error;
    // A default string_view has a null data pointer; it must be handled like empty text.
    EXPECT_FALSE(LoadChecked(doc, std::string_view(), error));
    EXPECT_TRUE(Contains(error, L"no document element"));
}

TEST(XmlSafety, LoadsAFileWithBomAndKeepsText)
{
    kotessel_test::TempDir dir;
    const std::string path = dir.Posix("工程.xml");
    // The first three bytes are the UTF-8 byte order mark, which must not count as text before the
    // root.
    kotessel_test::WriteBytes(path, "\xEF\xBB\xBF<r a='1'>文本</r>");
    pugi::xml_document doc;
    std::wstring error;
    ASSERT_TRUE(LoadFileChecked(doc, path, error)) << U8(error);
    EXPECT_STREQ(doc.document_element().child_value(), "文本");
    EXPECT_STREQ(doc.document_element().attribute("a").value(), "1");
}

TEST(XmlSafety, FileErrorsStartWithThePath)
{
    kotessel_test::TempDir dir;
    pugi::xml_document doc;
    std::wstring error;

    const std::string missing = dir.Posix("missing.xml");
    EXPECT_FALSE(LoadFileChecked(doc, missing, error));
    // Compares the whole message, so the path prefix and the reason are both fixed here.
    EXPECT_EQ(error, tessel::text::FromUtf8(missing) + L": file not found");

    EXPECT_FALSE(LoadFileChecked(doc, dir.posix(), error));
    EXPECT_TRUE(Contains(error, L"not a regular file"));

    const std::string fifo = dir.Posix("fifo.xml");
    // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would
    // hang this test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_FALSE(LoadFileChecked(doc, fifo, error)); // refused, not waited on
    EXPECT_TRUE(Contains(error, L"not a regular file"));

    EXPECT_FALSE(LoadFileChecked(doc, "", error));
    EXPECT_TRUE(Contains(error, L"no usable file name"));
}

TEST(XmlSafety, RefusesALargeFileBeforeReadingIt)
{
    kotessel_test::TempDir dir;
    const std::string path = dir.Posix("big.xml");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // A sparse file: the size is what counts, nothing is read.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(tessel::xml::kMaxXmlBytes) + 1), 0);
    ::close(fd);

    tessel::fault::ScopedFaults faults;
    faults.FailNth(tessel::fault::Operation::Read, 1, EIO); // a read would be reported as EIO
    pugi::xml_document doc;
    std::wstring error;
    EXPECT_FALSE(LoadFileChecked(doc, path, error));
    // The limit is 256 MiB, or 268435456 bytes, and the file is one byte longer.
    EXPECT_TRUE(Contains(error, L"too large (268435457 bytes")) << U8(error);
}

TEST(XmlSafety, ReportsAReadError)
{
    kotessel_test::TempDir dir;
    const std::string path = dir.Posix("a.xml");
    // The content is valid, so the injected error is the only reason for the load to fail.
    kotessel_test::WriteBytes(path, "<r/>");
    tessel::fault::ScopedFaults faults;
    faults.FailNth(tessel::fault::Operation::Read, 1, EIO);
    pugi::xml_document doc;
    std::wstring error;
    EXPECT_FALSE(LoadFileChecked(doc, path, error));
    EXPECT_TRUE(Contains(error, L"reading the file failed: Input/output error")) << U8(error);
}

TEST(XmlSafety, LoadsALargeFlatDocument)
{
    std::string text = "<r>";
    // Siblings add no depth: all 70000 rows stay at level 2, so a large document passes as long as
    // it is flat.
    for (int i = 0; i < 70000; ++i) text += "<row id='" + std::to_string(i) + "' 名称='项目'>值</row>";
    text += "</r>";
    pugi::xml_document doc;
    std::wstring error;
    ASSERT_TRUE(LoadChecked(doc, text, error));
    std::size_t rows = 0;
    // Counts only rows that have an id, so a row that lost its attribute would lower the total.
    for (pugi::xml_node row : doc.document_element().children()) rows += row.attribute("id") ? 1 : 0;
    EXPECT_EQ(rows, 70000u);
}

} // namespace
