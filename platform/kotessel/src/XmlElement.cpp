#include "XmlDocState.h"
#include "XmlNames.h"
#include "tessel/Utf8.h"
#include "tessel/XmlSafety.h"

#include <algorithm>

namespace tessel::access {

using detail::XmlDocState;

namespace {

pugi::xml_node Node(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }

std::wstring Wide(const char* s) { return text::FromUtf8(s); }

// Names are looked up as UTF-8; a name holding NUL matches nothing.
bool Key(const std::wstring& name, std::string& key)
{
    if (name.find(L'\0') != std::wstring::npos) return false;
    key = text::ToUtf8(name);
    return true;
}

// Depth of an element: the document element is at 1.
int DepthOf(pugi::xml_node node)
{
    int depth = 0;
    for (; node && node.type() == pugi::node_element; node = node.parent()) ++depth;
    return depth;
}

// Levels of elements in the subtree of an element, itself included; iterative.
int HeightOf(pugi::xml_node top)
{
    int height = 0;
    int depth = 1;
    pugi::xml_node node = top;
    while (node) {
        if (node.type() == pugi::node_element) {
            height = std::max(height, depth);
            if (pugi::xml_node child = node.first_child()) {
                node = child;
                ++depth;
                continue;
            }
        }
        while (node != top && !node.next_sibling()) {
            node = node.parent();
            --depth;
        }
        if (node == top) break;
        node = node.next_sibling();
    }
    return height;
}

} // namespace

std::wstring CXmlElement::GetElementName() const
{
    return m_node ? Wide(Node(m_node).name()) : std::wstring();
}

std::wstring CXmlElement::GetElementText() const
{
    return m_node ? Wide(Node(m_node).child_value()) : std::wstring();
}

void CXmlElement::SetElementText(const std::wstring& text)
{
    if (m_node) Node(m_node).text().set(text::ToXmlUtf8(text).c_str());
}

std::wstring CXmlElement::GetAttribute(const std::wstring& name) const
{
    std::string key;
    if (!m_node || !Key(name, key)) return std::wstring();
    return Wide(Node(m_node).attribute(key.c_str()).value());
}

bool CXmlElement::HasAttribute(const std::wstring& name) const
{
    std::string key;
    return m_node && Key(name, key) && Node(m_node).attribute(key.c_str());
}

void CXmlElement::SetAttribute(const std::wstring& name, const std::wstring& value)
{
    if (!m_node) return;
    const std::string key = text::ToUtf8(name);
    if (!xml::IsXmlName(key)) return;
    pugi::xml_node node = Node(m_node);
    pugi::xml_attribute attribute = node.attribute(key.c_str());
    if (!attribute) attribute = node.append_attribute(key.c_str());
    attribute.set_value(text::ToXmlUtf8(value).c_str());
}

bool CXmlElement::RemoveAttribute(const std::wstring& name)
{
    std::string key;
    return m_node && Key(name, key) && Node(m_node).remove_attribute(key.c_str());
}

std::vector<std::pair<std::wstring, std::wstring>> CXmlElement::GetAttributes() const
{
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    if (!m_node) return attributes;
    for (pugi::xml_attribute a = Node(m_node).first_attribute(); a; a = a.next_attribute())
        attributes.emplace_back(Wide(a.name()), Wide(a.value()));
    return attributes;
}

std::size_t CXmlElement::GetChildElementCount() const
{
    std::size_t count = 0;
    if (!m_node) return count;
    for (pugi::xml_node c = Node(m_node).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) ++count;
    return count;
}

CXmlElement CXmlElement::GetChildElementAt(std::size_t index) const
{
    if (!m_node) return CXmlElement();
    for (pugi::xml_node c = Node(m_node).first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (index == 0) return XmlDocState::Wrap(m_doc, c);
        --index;
    }
    return CXmlElement();
}

CXmlElement CXmlElement::GetChildElement(const std::wstring& name) const
{
    std::string key;
    if (!m_node || !Key(name, key)) return CXmlElement();
    return XmlDocState::Wrap(m_doc, Node(m_node).child(key.c_str()));
}

std::vector<CXmlElement> CXmlElement::GetChildElements() const
{
    std::vector<CXmlElement> children;
    if (!m_node) return children;
    for (pugi::xml_node c = Node(m_node).first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) children.push_back(XmlDocState::Wrap(m_doc, c));
    return children;
}

std::vector<CXmlElement> CXmlElement::GetChildElements(const std::wstring& name) const
{
    std::vector<CXmlElement> children;
    std::string key;
    if (!m_node || !Key(name, key)) return children;
    for (pugi::xml_node c = Node(m_node).child(key.c_str()); c; c = c.next_sibling(key.c_str()))
        children.push_back(XmlDocState::Wrap(m_doc, c));
    return children;
}

CXmlElement CXmlElement::GetParent() const
{
    if (!m_node) return CXmlElement();
    return XmlDocState::Wrap(m_doc, Node(m_node).parent());
}

CXmlElement CXmlElement::AppendChild(const std::wstring& name)
{
    if (!m_node) return CXmlElement();
    const std::string key = text::ToUtf8(name);
    if (!xml::IsXmlName(key)) return CXmlElement();
    pugi::xml_node node = Node(m_node);
    if (DepthOf(node) + 1 > xml::kMaxXmlDepth) return CXmlElement();
    return XmlDocState::Wrap(m_doc, node.append_child(key.c_str()));
}

CXmlElement CXmlElement::AppendCopy(const CXmlElement& source)
{
    if (!m_node || !source.m_node) return CXmlElement();
    pugi::xml_node node = Node(m_node);
    const pugi::xml_node from = Node(source.m_node);
    if (DepthOf(node) + HeightOf(from) > xml::kMaxXmlDepth) return CXmlElement();
    return XmlDocState::Wrap(m_doc, node.append_copy(from));
}

bool CXmlElement::RemoveChild(const CXmlElement& child)
{
    if (!m_node || !child.m_node || child.m_doc != m_doc) return false;
    const pugi::xml_node c = Node(child.m_node);
    if (c.parent() != Node(m_node)) return false;
    return Node(m_node).remove_child(c);
}

void CXmlElement::RemoveAllChildren()
{
    if (m_node) Node(m_node).remove_children();
}

} // namespace tessel::access
