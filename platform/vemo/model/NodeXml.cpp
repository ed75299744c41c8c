#include "NodeXml.h"

#include "Names.h"

#include "tessel/Utf8.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace vemo {

namespace {

void FillFromElement(CNode& node, const tessel::access::CXmlElement& element)
{
    for (const auto& [name, value] : element.GetAttributes())
        node.SetAttr(Intern(ToStore(name)), ToStore(value));
    node.SetText(ToStore(element.GetElementText()));
    for (const tessel::access::CXmlElement& child : element.GetChildElements()) {
        CNode* c = node.AppendNew(Intern(ToStore(child.GetElementName())));
        FillFromElement(*c, child);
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
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
        // Four bytes a step while none of them needs escaping (nearly every byte).
        while (i + 4 <= size && !(escape[bytes[i]] | escape[bytes[i + 1]] | escape[bytes[i + 2]] | escape[bytes[i + 3]]))
            i += 4;
        if (i >= size)
            break;
        const unsigned char c = bytes[i];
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
    if (node.ChildCount() == 0 && node.GetText().empty())
        return size + 3;
    size += 1 + node.GetText().size() + 3 + name + 1;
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
    if (node.ChildCount() == 0 && node.GetText().empty()) {
        out += "/>\n";
        return true;
    }
    out += '>';
    AppendText(out, node.GetText());
    if (node.ChildCount() > 0) {
        const bool hasText = !node.GetText().empty();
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

CNode* FromElement(CNodeStore& store, const tessel::access::CXmlElement& element)
{
    CNode* node = CreateNode(store, std::string_view(ToStore(element.GetElementName())));
    FillFromElement(*node, element);
    return node;
}

void ToElement(const CNode& node, tessel::access::CXmlElement& element)
{
    for (const auto& [name, value] : node.Attributes())
        element.SetAttribute(FromStore(*name), FromStore(value));
    if (!node.GetText().empty())
        element.SetElementText(FromStore(node.GetText()));
    for (CNode* child : node.Children()) {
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
