#include "NodeXml.h"

#include "LoadBuffer.h"
#include "LoadNames.h"
#include "Names.h"

#include "tessel/Utf8.h"
#include "tessel/XmlSafety.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace vemo {

namespace {

// One conversion: the names met so far and a scratch list of attributes.
struct PugiReader {
    CLoadNames names;
    std::vector<std::pair<const char*, const char*>> attrs;
    std::vector<Name> attrNames;
    // The tree came from tessel::xml::ParseCheckedInplace: the checks of each element
    // are made here (depth, duplicate attributes, XML text); a fault sets failed.
    bool check = false;
    bool failed = false;
    // The in-place buffer, given back below each element about to be converted.
    CLoadBuffer* buffer = nullptr;
    // Rows get room for the three values matching writes (template tables).
    bool roomForValues = false;
};

// Whether two of the names are the same (small lists pairwise, long ones sorted).
bool HasDuplicate(const std::vector<std::pair<const char*, const char*>>& attrs)
{
    const std::size_t count = attrs.size();
    if (count <= 16) {
        for (std::size_t i = 1; i < count; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (attrs[i].first[0] == attrs[j].first[0] && std::strcmp(attrs[i].first, attrs[j].first) == 0)
                    return true;
        return false;
    }
    std::vector<std::string_view> names;
    names.reserve(count);
    for (const auto& attr : attrs)
        names.emplace_back(attr.first);
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) != names.end();
}

// Bytes that may start what is not XML text in a value of checked UTF-8: a control
// character, and the leads of what a decoded character reference may add (ED: a
// surrogate, EF: U+FFFE or U+FFFF, F0 and above: beyond U+FFFF, possibly beyond U+10FFFF).
struct SuspectTable {
    bool suspect[256] = {};
    constexpr SuspectTable()
    {
        for (int c = 0; c < 0x20; ++c)
            suspect[c] = c != '\t' && c != '\n' && c != '\r';
        suspect[0xED] = suspect[0xEF] = true;
        for (int c = 0xF0; c < 256; ++c)
            suspect[c] = true;
    }
};
constexpr SuspectTable kSuspect;

// A value as the model keeps it: XML text (a decoded reference may name any number).
std::string Stored(const char* value, bool check)
{
    if (!check)
        return std::string(value);
    const auto* p = reinterpret_cast<const unsigned char*>(value);
    bool suspect = false;
    for (; *p; ++p)
        suspect |= kSuspect.suspect[*p];
    const std::string_view text(value, static_cast<std::size_t>(reinterpret_cast<const char*>(p) - value));
    if (suspect && tessel::text::FindNonXmlText(text) != std::string_view::npos)
        return tessel::text::ToXmlText(text);
    return std::string(text);
}

// The values a row of a template table gets from matching, when it lacks them.
std::size_t MissingValues(const std::vector<Name>& names)
{
    std::size_t missing = 3;
    for (Name name : names)
        if (name == names::Formula() || name == names::Second() || name == names::Third())
            --missing;
    return missing;
}

// Every pugixml handle call crosses into the shared library. The children are walked
// twice, to count them (so that the node's list takes exactly what it needs) and to
// convert them, rather than held in a list of handles as long as the widest element.
void FillFromPugi(CNode& node, pugi::xml_node element, PugiReader& reader, int depth)
{
    if (reader.check && depth > tessel::xml::kMaxXmlDepth) {
        reader.failed = true;
        return;
    }
    reader.attrs.clear();
    for (pugi::xml_attribute attr = element.first_attribute(); attr; attr = attr.next_attribute())
        reader.attrs.emplace_back(attr.name(), attr.value());
    if (reader.check && reader.attrs.size() > 1 && HasDuplicate(reader.attrs)) {
        reader.failed = true;
        return;
    }
    reader.attrNames.clear();
    for (std::size_t i = 0; i < reader.attrs.size(); ++i)
        reader.attrNames.push_back(reader.names.GetAttribute(reader.attrs[i].first, i));
    std::size_t room = reader.attrs.size();
    if (reader.roomForValues && node.GetNameAtom() == names::Row())
        room += MissingValues(reader.attrNames);
    node.ReserveAttrs(room);
    for (std::size_t i = 0; i < reader.attrs.size(); ++i)
        node.AppendAttrUnchecked(reader.attrNames[i], Stored(reader.attrs[i].second, reader.check));

    std::size_t elements = 0;
    bool hasText = false;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        const pugi::xml_node_type type = child.type();
        if (type == pugi::node_element)
            ++elements;
        else if (!hasText && (type == pugi::node_pcdata || type == pugi::node_cdata)) {
            if (reader.check)
                node.SetText(Stored(child.value(), true));
            else
                node.SetText(child.value());
            hasText = true;
        }
    }
    if (elements == 0)
        return;
    node.ReserveChildren(elements);
    for (pugi::xml_node child = element.first_child(); child && !reader.failed;) {
        const pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_element) {
            const char* name = child.name();
            // Everything before this element has been converted.
            if (reader.buffer)
                reader.buffer->ReleaseBelow(name);
            std::unique_ptr<CNode> c = reader.names.CreateNode(name, depth + 1);
            FillFromPugi(*c, child, reader, depth + 1);
            node.AppendChild(std::move(c));
            // Removed from the pugixml tree at once: its memory goes back while the
            // node tree grows.
            element.remove_child(child);
        }
        child = next;
    }
}

void FillFromElement(CNode& node, const tessel::access::CXmlElement& element)
{
    for (const auto& [name, value] : element.GetAttributes())
        node.AppendAttrUnchecked(Intern(ToStore(name)), ToStore(value));
    node.SetText(ToStore(element.GetElementText()));
    for (const tessel::access::CXmlElement& child : element.GetChildElements()) {
        std::unique_ptr<CNode> c = CreateNode(std::string_view(ToStore(child.GetElementName())));
        FillFromElement(*c, child);
        node.AppendChild(std::move(c));
    }
}

constexpr bool NeedsEscape(unsigned char c, bool attribute)
{
    if (c == '&' || c == '<' || c == '>')
        return true;
    if (c == '"')
        return attribute;
    return c < 0x20 && (attribute || (c != '\t' && c != '\n' && c != '\r'));
}

struct EscapeTable {
    bool attribute[256] = {};
    bool text[256] = {};
    constexpr EscapeTable()
    {
        for (int c = 0; c < 256; ++c) {
            attribute[c] = NeedsEscape(static_cast<unsigned char>(c), true);
            text[c] = NeedsEscape(static_cast<unsigned char>(c), false);
        }
    }
};
constexpr EscapeTable kEscape;

void AppendEscaped(std::string& out, std::string_view text, bool attribute)
{
    const bool* escape = attribute ? kEscape.attribute : kEscape.text;
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (!escape[c])
            continue;
        out.append(data + start, i - start);
        start = i + 1;
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Kept through attribute-value normalisation as character references.
            out += "&#";
            out += std::to_string(c);
            out += ';';
        }
    }
    out.append(data + start, size - start);
}

// The length of the document text when nothing needs escaping; an escaped character
// only adds to it. Stops counting below kMaxWriteDepth (WriteNode refuses that tree).
std::size_t PlainSize(const CNode& node, int depth)
{
    if (depth > kMaxWriteDepth)
        return 0;
    const std::size_t name = node.GetElementName().size();
    std::size_t size = static_cast<std::size_t>(depth) + 1 + name;
    for (const auto& [key, value] : node.Attributes())
        size += key->size() + value.size() + 4;
    if (node.ChildCount() == 0 && node.Text().empty())
        return size + 3;
    size += 1 + node.Text().size() + 3 + name + 1;
    if (node.ChildCount() > 0) {
        size += 1 + static_cast<std::size_t>(depth);
        for (const auto& child : node.Children())
            size += PlainSize(*child, depth + 1);
    }
    return size;
}

// A text as the parser will read it back: it drops a text that is all blanks, so such
// a text starts with a reference; it folds a carriage return into a line feed, so that
// is written as a reference too.
void AppendText(std::string& out, std::string_view text)
{
    if (text.find_first_not_of(" \t\n\r") == std::string_view::npos && !text.empty()) {
        out += "&#";
        out += std::to_string(static_cast<unsigned char>(text[0]));
        out += ';';
        text.remove_prefix(1);
    }
    std::size_t start = 0;
    for (std::size_t cr = text.find('\r'); cr != std::string_view::npos; cr = text.find('\r', start)) {
        AppendEscaped(out, text.substr(start, cr - start), false);
        out += "&#13;";
        start = cr + 1;
    }
    AppendEscaped(out, text.substr(start), false);
}

// Where the text goes while it is written: out, handed to sink whenever it holds a
// piece's worth (never, without a sink).
struct TextSink {
    static constexpr std::size_t kPiece = std::size_t{1} << 20;
    std::string& out;
    const std::function<bool(std::string_view)>* sink = nullptr;
    bool failed = false;

    void Flush(bool last)
    {
        if (!sink || failed || (!last && out.size() < kPiece))
            return;
        failed = !(*sink)(out);
        out.clear();
    }
};

// indent false: the node follows its parent's text, and no blank may come between them
// (the parser would read it as part of that text).
bool WriteNode(const CNode& node, TextSink& text, int depth, bool indent = true)
{
    std::string& out = text.out;
    if (depth > kMaxWriteDepth)
        return false;
    if (indent)
        out.append(static_cast<std::size_t>(depth), '\t');
    out += '<';
    out += node.GetElementName();
    for (const auto& [name, value] : node.Attributes()) {
        out += ' ';
        out += *name;
        out += "=\"";
        AppendEscaped(out, value, true);
        out += '"';
    }
    if (node.ChildCount() == 0 && node.Text().empty()) {
        out += "/>\n";
        return true;
    }
    out += '>';
    AppendText(out, node.Text());
    if (node.ChildCount() > 0) {
        const bool hasText = !node.Text().empty();
        if (!hasText)
            out += '\n';
        bool first = true;
        for (const auto& child : node.Children()) {
            if (!WriteNode(*child, text, depth + 1, !(first && hasText)))
                return false;
            text.Flush(false);
            if (text.failed)
                return false;
            first = false;
        }
        out.append(static_cast<std::size_t>(depth), '\t');
    }
    out += "</";
    out += node.GetElementName();
    out += ">\n";
    return true;
}

} // namespace

std::unique_ptr<CNode> TakeFromPugi(pugi::xml_document& document, CLoadBuffer* buffer, bool roomForValues)
{
    PugiReader reader;
    reader.check = buffer != nullptr;
    reader.buffer = buffer;
    reader.roomForValues = roomForValues;
    const pugi::xml_node element = document.document_element();
    std::unique_ptr<CNode> node = reader.names.CreateNode(element.name());
    FillFromPugi(*node, element, reader, 1);
    document.reset();
    if (reader.failed)
        return nullptr;
    return node;
}

std::unique_ptr<CNode> FromElement(const tessel::access::CXmlElement& element)
{
    std::unique_ptr<CNode> node = CreateNode(std::string_view(ToStore(element.GetElementName())));
    FillFromElement(*node, element);
    return node;
}

void ToElement(const CNode& node, tessel::access::CXmlElement& element)
{
    for (const auto& [name, value] : node.Attributes())
        element.SetAttribute(FromStore(*name), FromStore(value));
    if (!node.Text().empty())
        element.SetElementText(FromStore(node.Text()));
    for (const auto& child : node.Children()) {
        tessel::access::CXmlElement c = element.AppendChild(FromStore(child->GetElementName()));
        ToElement(*child, c);
    }
}

bool WriteDocument(const CNode& root, std::string& out)
{
    // One allocation in the common case; a few escaped characters fit in the slack.
    const std::size_t plain = PlainSize(root, 0);
    out.reserve(out.size() + 64 + plain + plain / 64);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    TextSink text{out};
    return WriteNode(root, text, 0);
}

namespace {

bool DeeperThan(const CNode& node, int depth)
{
    if (depth > kMaxWriteDepth)
        return true;
    for (const auto& child : node.Children())
        if (DeeperThan(*child, depth + 1))
            return true;
    return false;
}

} // namespace

bool TooDeepToWrite(const CNode& root)
{
    return DeeperThan(root, 0);
}

bool WriteDocument(const CNode& root, const std::function<bool(std::string_view)>& write)
{
    std::string out;
    out.reserve(TextSink::kPiece + TextSink::kPiece / 4);
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    TextSink text{out, &write};
    if (!WriteNode(root, text, 0))
        return false;
    text.Flush(true);
    return !text.failed;
}

} // namespace vemo
