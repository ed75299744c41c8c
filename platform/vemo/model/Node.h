#pragma once

// The model's storage: every part of a project is a node of one element tree that maps
// one to one onto the project file. Texts are kept in UTF-8 and converted at the
// interfaces. Attribute and element names are interned, so a node stores pointers.
// A node is six pointers wide (48 bytes with its vtable): a file of millions of small
// elements needs about as much memory as the parser's own tree. Platform-private.

#include "CompactVector.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace VemoProjectLib {
class IBillNode;
}

namespace vemo {

using Name = const std::string*;

// The one interned copy of a name; thread-safe; names are never freed.
Name Intern(std::string_view name);

class CNode {
public:
    explicit CNode(Name name);
    virtual ~CNode();
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;

    Name GetNameAtom() const { return m_name; }
    const std::string& GetElementName() const { return *m_name; }

    using Attribute = std::pair<Name, std::string>;
    // Attributes, in order.
    const CompactVector<Attribute>& Attributes() const { return m_attrs; }
    const std::string* FindAttr(Name name) const;
    std::string Attr(Name name) const;
    void SetAttr(Name name, std::string value);
    void AppendAttrUnchecked(Name name, std::string value) { m_attrs.emplace_back(name, std::move(value)); }
    void ReserveAttrs(std::size_t count) { m_attrs.reserve(count); }
    bool RemoveAttr(Name name);

    std::wstring WAttr(Name name) const;
    void SetWAttr(Name name, const std::wstring& value);
    double NumAttr(Name name, double defaultValue) const;
    void SetNumAttr(Name name, double value);
    int IntAttr(Name name, int defaultValue) const;
    void SetIntAttr(Name name, int value);
    // Stored as "1", absent when false.
    bool BoolAttr(Name name) const;
    void SetBoolAttr(Name name, bool on);

    // The element's text; empty when it has none.
    std::string_view Text() const { return m_text ? std::string_view(*m_text) : std::string_view(); }
    void SetText(std::string_view text);

    CNode* Parent() const { return m_parent; }
    std::size_t ChildCount() const { return m_children.size(); }
    CNode* Child(std::size_t index) const { return index < m_children.size() ? m_children[index].get() : nullptr; }
    const CompactVector<std::unique_ptr<CNode>>& Children() const { return m_children; }
    CNode* FindChild(Name name) const;
    // The first child of that name, created (by element name, see CreateNode) when missing.
    CNode* EnsureChild(Name name);
    // index clamped to 0..count.
    CNode* InsertChild(std::size_t index, std::unique_ptr<CNode> child);
    CNode* AppendChild(std::unique_ptr<CNode> child) { return InsertChild(m_children.size(), std::move(child)); }
    void ReserveChildren(std::size_t count) { m_children.reserve(count); }
    // Detached children stay alive until the owning project is released.
    void RemoveChild(std::size_t index);
    void RemoveAllChildren();

    // Replaces attributes, text and children by a deep copy of source's; keeps the
    // identity attributes and the slot children (which read their source counterpart).
    void ReadFrom(const CNode& source);
    // ReadFrom that moves source's attributes, text and children over instead of copying
    // them; source is left without them.
    void TakeFrom(CNode& source);
    // Empties like ReadFrom of an empty node.
    void ClearContent();
    std::unique_ptr<CNode> Clone() const;

    // Children that are part of this node's structure: kept (and read into) by ReadFrom.
    virtual bool IsSlot(Name) const { return false; }
    // Attributes that place the node in its parent: kept by ReadFrom and ClearContent.
    virtual bool IsIdentityAttr(Name) const { return false; }
    // The node as a bill node, when it is one.
    virtual VemoProjectLib::IBillNode* AsBillNode() { return nullptr; }
    const VemoProjectLib::IBillNode* AsBillNode() const { return const_cast<CNode*>(this)->AsBillNode(); }
    // Keeps a detached node alive; the project root overrides this.
    virtual void Bury(std::unique_ptr<CNode> node);

    // Changes whenever a child is inserted before others or removed anywhere, children
    // are replaced, or a node goes (not when one is appended): a child's position
    // remembered with it stays right while it is the same.
    static std::uint64_t StructureEpoch() { return s_epoch.load(std::memory_order_relaxed); }

private:
    template <class Source>
    void ReplaceContent(Source&& source);
    static void Touch() { s_epoch.fetch_add(1, std::memory_order_relaxed); }
    static inline std::atomic<std::uint64_t> s_epoch{0};

    Name m_name;
    CNode* m_parent = nullptr;
    CompactVector<Attribute> m_attrs;
    std::unique_ptr<std::string> m_text; // null when empty
    CompactVector<std::unique_ptr<CNode>> m_children;
};

// A node of the class that the element name calls for (a generic node otherwise).
std::unique_ptr<CNode> CreateNode(Name name);
std::unique_ptr<CNode> CreateNode(std::string_view name);
// What CreateNode(name) calls: a loader looks it up once per distinct name.
using NodeMaker = std::unique_ptr<CNode> (*)(Name name);
NodeMaker FindNodeMaker(Name name);

// Number to text: the shortest plain decimal text (no exponent) that reads back to the
// same double.
std::string FormatNumber(double value);
// Text to number, "" or unreadable gives defaultValue.
double ParseNumber(const std::string& text, double defaultValue);

// Conversions at the interfaces; values are made storable (see docs/project-format.md).
std::string ToStore(const std::wstring& text);
std::wstring FromStore(std::string_view text);

} // namespace vemo
