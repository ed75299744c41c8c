#include "NodeXml.h"

namespace vemo {

namespace {

void FillFromPugi(CNode& node, const pugi::xml_node& element)
{
    for (pugi::xml_attribute attr = element.first_attribute(); attr; attr = attr.next_attribute())
        node.AppendAttrUnchecked(Intern(attr.name()), attr.value());
    std::size_t count = 0;
    bool hasText = false;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            ++count;
        else if (!hasText && (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)) {
            node.SetText(child.value());
            hasText = true;
        }
    }
    node.ReserveChildren(count);
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) {
            std::unique_ptr<CNode> c = CreateNode(std::string_view(child.name()));
            FillFromPugi(*c, child);
            node.AppendChild(std::move(c));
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

bool NeedsEscape(unsigned char c, bool attribute)
{
    if (c == '&' || c == '<' || c == '>')
        return true;
    if (c == '"')
        return attribute;
    return c < 0x20 && (attribute || (c != '\t' && c != '\n' && c != '\r'));
}

void AppendEscaped(std::string& out, const std::string& text, bool attribute)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!NeedsEscape(c, attribute))
            continue;
        out.append(text, start, i - start);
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
    out.append(text, start, std::string::npos);
}

bool WriteNode(const CNode& node, std::string& out, int depth)
{
    if (depth > kMaxWriteDepth)
        return false;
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
    AppendEscaped(out, node.Text(), false);
    if (node.ChildCount() > 0) {
        out += '\n';
        for (const auto& child : node.Children())
            if (!WriteNode(*child, out, depth + 1))
                return false;
        out.append(static_cast<std::size_t>(depth), '\t');
    }
    out += "</";
    out += node.GetElementName();
    out += ">\n";
    return true;
}

} // namespace

std::unique_ptr<CNode> FromPugi(const pugi::xml_node& element)
{
    std::unique_ptr<CNode> node = CreateNode(std::string_view(element.name()));
    FillFromPugi(*node, element);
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
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    return WriteNode(root, out, 0);
}

} // namespace vemo
