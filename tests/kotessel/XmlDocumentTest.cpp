/*
 * Exercises CXmlDocument and the CXmlElement handles it gives out, through loading, editing,
 * copying, saving and failing. The tests fill a document from a string, a file or CreateRoot, take
 * the root handle and work down from there. Handles refer to the document's tree, so an edit made
 * through one shows up in later lookups and in the saved text. Loads and saves return a bool and
 * leave their message in GetLastError, which has to be read before the next load or save on that
 * document replaces it. File tests work inside a TempDir.
 */
#include "tessel/Xml.h"

#include "TempDir.h"
#include "tessel/FaultInjection.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using kotessel_test::TempDir;
using kotessel_test::U8;
using tessel::access::CXmlDocument;
using tessel::access::CXmlElement;

// Matches part of a message, so a test pins only the wording it cares about and not the offset or
// path around it.
bool DocErrorHas(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }

// Three child elements, a repeated name, stray text before the second child and a CDATA section
// with a raw '<' give the reading test a distinct answer for each lookup.
const wchar_t* kProject = L"<Project ItemTpye='1' 名称='工程'>\n"
                          L"  <TemplateFile>a.xml</TemplateFile>\n"
                          L"  text<Template><![CDATA[x<y]]></Template>\n"
                          L"  <Template>second</Template>\n"
                          L"</Project>";

TEST(XmlDocument, NullElementAnswersEverythingSafely)
{
    CXmlElement null;
    EXPECT_TRUE(null.IsNull());
    EXPECT_FALSE(static_cast<bool>(null));
    EXPECT_EQ(null.GetElementName(), L"");
    EXPECT_EQ(null.GetElementText(), L"");
    EXPECT_EQ(null.GetAttribute(L"a"), L"");
    EXPECT_FALSE(null.HasAttribute(L"a"));
    EXPECT_TRUE(null.GetAttributes().empty());
    EXPECT_EQ(null.GetChildElementCount(), 0u);
    EXPECT_TRUE(null.GetChildElementAt(0).IsNull());
    // Lookups can be chained without a check after each step, because a miss gives a null element
    // that answers the next lookup with null again.
    EXPECT_TRUE(null.GetChildElement(L"a").GetChildElement(L"b").IsNull());
    EXPECT_TRUE(null.GetChildElements().empty());
    EXPECT_TRUE(null.GetChildElements(L"a").empty());
    EXPECT_TRUE(null.GetParent().IsNull());
    // Setters on a null element do nothing, and the calls below that return something report false
    // or a null element.
    null.SetElementText(L"x");
    null.SetAttribute(L"a", L"1");
    null.RemoveAllChildren();
    EXPECT_FALSE(null.RemoveAttribute(L"a"));
    EXPECT_TRUE(null.AppendChild(L"c").IsNull());
    EXPECT_TRUE(null.AppendCopy(null).IsNull());
    EXPECT_FALSE(null.RemoveChild(null));
    EXPECT_EQ(null, CXmlElement());

    CXmlDocument empty;
    EXPECT_TRUE(empty.GetElementRoot().IsNull());
}

TEST(XmlDocument, ReadsElementsAttributesAndText)
{
    CXmlDocument doc;
    ASSERT_TRUE(doc.LoadString(kProject)) << U8(doc.GetLastError());
    EXPECT_EQ(doc.GetLastError(), L"");
    CXmlElement root = doc.GetElementRoot();
    EXPECT_EQ(root.GetElementName(), L"Project");
    EXPECT_EQ(root.GetAttribute(L"名称"), L"工程");
    EXPECT_TRUE(root.HasAttribute(L"ItemTpye"));
    EXPECT_FALSE(root.HasAttribute(L"itemtpye"));
    // The expected list is in document order, and the comparison depends on that order.
    const std::vector<std::pair<std::wstring, std::wstring>> attributes = {{L"ItemTpye", L"1"}, {L"名称", L"工程"}};
    EXPECT_EQ(root.GetAttributes(), attributes);

    // Text nodes between elements are not counted.
    EXPECT_EQ(root.GetChildElementCount(), 3u);
    EXPECT_EQ(root.GetChildElementAt(0).GetElementText(), L"a.xml");
    // CDATA content comes back as plain text, so the '<' needs no escape in the source and is not
    // taken for a tag.
    EXPECT_EQ(root.GetChildElementAt(1).GetElementText(), L"x<y");
    EXPECT_EQ(root.GetChildElementAt(2).GetElementText(), L"second");
    EXPECT_TRUE(root.GetChildElementAt(3).IsNull());
    // Two children are named Template; the lookup by name gives the first, at index 1, while the
    // list on the next line holds both.
    EXPECT_EQ(root.GetChildElement(L"Template"), root.GetChildElementAt(1));
    EXPECT_EQ(root.GetChildElements(L"Template").size(), 2u);
    EXPECT_EQ(root.GetChildElements().size(), 3u);
    EXPECT_TRUE(root.GetChildElement(L"Missing").IsNull());
    EXPECT_EQ(root.GetChildElementAt(2).GetParent(), root);
    // The root has no parent element, so walking upwards ends with a null handle.
    EXPECT_TRUE(root.GetParent().IsNull());
    // The blank run before TemplateFile is not kept as a text child. The first one kept is the run
    // after it, with its leading line break and spaces untouched.
    EXPECT_EQ(root.GetElementText(), L"\n  text"); // the first text child, as written
}

TEST(XmlDocument, ChangesElementsAndAttributes)
{
    CXmlDocument doc;
    CXmlElement root = doc.CreateRoot(L"NewProjectInfo");
    ASSERT_FALSE(root.IsNull());
    CXmlElement item = root.AppendChild(L"Item");
    item.SetAttribute(L"名称", L"工程名称");
    item.SetAttribute(L"值", L"a");
    // Setting an existing name overwrites its value, so the count stays at 2. The value is read
    // back unescaped.
    item.SetAttribute(L"值", L"b & <c>");
    EXPECT_EQ(item.GetAttributes().size(), 2u);
    EXPECT_EQ(item.GetAttribute(L"值"), L"b & <c>");
    EXPECT_TRUE(item.RemoveAttribute(L"名称"));
    EXPECT_FALSE(item.RemoveAttribute(L"名称"));
    item.SetElementText(L"文本");
    // Replaces the earlier text; appending would give both strings together.
    item.SetElementText(L"新文本");
    EXPECT_EQ(item.GetElementText(), L"新文本");

    // Names the writer could not write back are refused.
    EXPECT_TRUE(root.AppendChild(L"").IsNull());
    EXPECT_TRUE(root.AppendChild(L"a b").IsNull());
    EXPECT_TRUE(root.AppendChild(L"1a").IsNull());
    // SetAttribute returns nothing, so the refusal only shows in the missing attribute.
    item.SetAttribute(L"x=y", L"1");
    EXPECT_FALSE(item.HasAttribute(L"x=y"));
    // A refused name must leave the current tree alone: the old root is still there afterwards.
    EXPECT_TRUE(doc.CreateRoot(L"<bad>").IsNull());
    EXPECT_EQ(doc.GetElementRoot(), root);

    CXmlElement other = root.AppendChild(L"Other");
    EXPECT_FALSE(other.RemoveChild(item)); // not its child
    EXPECT_TRUE(root.RemoveChild(other));
    EXPECT_EQ(root.GetChildElementCount(), 1u);
    root.RemoveAllChildren();
    EXPECT_EQ(root.GetChildElementCount(), 0u);
}

TEST(XmlDocument, SavesWithDefaultFormat)
{
    CXmlDocument doc;
    CXmlElement root = doc.CreateRoot(L"r");
    root.SetAttribute(L"a", L"\"1\"");
    root.AppendChild(L"子").SetElementText(L"x&y");
    root.AppendChild(L"e");
    // Pins the whole layout: declaration, one tab per level, text kept on its element's line, a
    // space before "/>" and a final line feed.
    EXPECT_EQ(doc.SaveToString(), L"<?xml version=\"1.0\"?>\n<r a=\"&quot;1&quot;\">\n\t<子>x&amp;y</子>\n\t<e />\n</r>\n");
}

TEST(XmlDocument, AppendCopyIsDeepAndWorksAcrossDocuments)
{
    CXmlDocument source;
    ASSERT_TRUE(source.LoadString(L"<s><a k='v'><b>t</b></a></s>"));
    CXmlDocument target;
    CXmlElement root = target.CreateRoot(L"t");
    CXmlElement copy = root.AppendCopy(source.GetElementRoot().GetChildElementAt(0));
    ASSERT_FALSE(copy.IsNull());
    // Emptying the source after the copy shows that the copy shares no nodes with it.
    source.GetElementRoot().RemoveAllChildren();
    EXPECT_EQ(copy.GetAttribute(L"k"), L"v");
    EXPECT_EQ(copy.GetChildElement(L"b").GetElementText(), L"t");

    // Copying an element under itself copies what it held before.
    CXmlElement self = copy.AppendCopy(copy);
    EXPECT_EQ(self.GetChildElementCount(), 1u);
    EXPECT_EQ(copy.GetChildElementCount(), 2u);
}

TEST(XmlDocument, BuiltTreesStayWithinTheDepthLimit)
{
    CXmlDocument doc;
    CXmlElement e = doc.CreateRoot(L"e");
    // The root is level 1, so the loop starts at 2 and its last pass fills level 256.
    for (int depth = 2; depth <= 256; ++depth) {
        e = e.AppendChild(L"e");
        ASSERT_FALSE(e.IsNull()) << depth;
    }
    EXPECT_TRUE(e.AppendChild(L"e").IsNull());

    CXmlDocument other;
    CXmlElement shallow = other.CreateRoot(L"r").AppendChild(L"s");
    // The check adds the target's level to the height of the copied tree: s is at level 2, so the
    // copy would reach 258. The next line drops one level from each side and lands exactly on 256.
    EXPECT_TRUE(shallow.AppendCopy(doc.GetElementRoot()).IsNull()); // 2 + 256 levels
    EXPECT_FALSE(other.GetElementRoot().AppendCopy(doc.GetElementRoot().GetChildElementAt(0)).IsNull()); // 1 + 255
}

TEST(XmlDocument, HandlesKeepTheirTreeAlive)
{
    // Declared outside the block so that it outlives the document it comes from.
    CXmlElement kept;
    {
        CXmlDocument doc;
        ASSERT_TRUE(doc.LoadString(L"<r><a>1</a></r>"));
        kept = doc.GetElementRoot().GetChildElementAt(0);
        ASSERT_TRUE(doc.LoadString(L"<other/>")); // a new tree; the old one stays with the handle
        EXPECT_EQ(doc.GetElementRoot().GetElementName(), L"other");
        EXPECT_EQ(kept.GetElementText(), L"1");
        doc.CreateRoot(L"again");
    }
    EXPECT_EQ(kept.GetElementText(), L"1");
    // The parent is still reachable too, so a handle keeps its whole tree and not just its own
    // node.
    EXPECT_EQ(kept.GetParent().GetElementName(), L"r");
}

TEST(XmlDocument, LoadErrorsAreKeptAndClearedBySuccess)
{
    CXmlDocument doc;
    EXPECT_FALSE(doc.LoadString(L""));
    EXPECT_TRUE(DocErrorHas(doc.GetLastError(), L"no document element"));
    // After a failed load the document answers with a null root.
    EXPECT_TRUE(doc.GetElementRoot().IsNull());
    EXPECT_FALSE(doc.LoadString(L"<a x='1' x='2'/>"));
    EXPECT_TRUE(DocErrorHas(doc.GetLastError(), L"duplicate attribute"));
    EXPECT_FALSE(doc.LoadFile(L"\\nonexistent-folder-kotessel\\x.xml"));
    EXPECT_EQ(doc.GetLastError(), L"\\nonexistent-folder-kotessel\\x.xml: file not found");
    EXPECT_FALSE(doc.LoadFile(L"", 0));
    EXPECT_FALSE(doc.GetLastError().empty());
    EXPECT_TRUE(doc.LoadString(L"<a/>"));
    EXPECT_EQ(doc.GetLastError(), L"");
}

TEST(XmlDocument, SavesAndLoadsFilesByHostPath)
{
    TempDir dir;
    const std::wstring path = dir.Host(L"系统.xmd");
    CXmlDocument doc;
    CXmlElement root = doc.CreateRoot(L"System");
    root.AppendChild(L"TemplateExtendNameList").AppendChild(L"用户工程模板").SetElementText(L".utpl");
    ASSERT_TRUE(doc.SaveFile(path)) << U8(doc.GetLastError());

    // The file written by one SaveFile call must load under both accepted format numbers.
    for (int format : {0, 1}) {
        CXmlDocument read;
        ASSERT_TRUE(read.LoadFile(path, format)) << U8(read.GetLastError());
        EXPECT_EQ(read.GetElementRoot().GetChildElement(L"TemplateExtendNameList").GetChildElementAt(0).GetElementText(),
                  L".utpl");
    }
    CXmlDocument read;
    // The file exists and has just loaded, so only the format number can cause this refusal.
    EXPECT_FALSE(read.LoadFile(path, 7));
    EXPECT_TRUE(DocErrorHas(read.GetLastError(), L"unknown document format 7"));
    // The listing also shows that saving leaves no helper file next to the target.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"系统.xmd"});
}

TEST(XmlDocument, FailedSaveKeepsTheOldFile)
{
    TempDir dir;
    const std::wstring path = dir.Host(L"a.xml");
    CXmlDocument doc;
    doc.CreateRoot(L"old");
    ASSERT_TRUE(doc.SaveFile(path));
    const std::string before = kotessel_test::ReadBytes(dir.Posix("a.xml"));

    doc.CreateRoot(L"new");
    tessel::fault::ScopedFaults faults;
    // Armed after the first save has finished; set any earlier, it would fail that save and leave
    // no old file to compare with.
    faults.FailNth(tessel::fault::Operation::Fsync, 1, EIO);
    EXPECT_FALSE(doc.SaveFile(path));
    EXPECT_TRUE(DocErrorHas(doc.GetLastError(), path + L": flushing the new content failed: Input/output error"))
        << U8(doc.GetLastError());
    // Compares bytes, so even a partly written or reformatted file would be noticed.
    EXPECT_EQ(kotessel_test::ReadBytes(dir.Posix("a.xml")), before);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.xml"});
}

} // namespace
