#pragma once

// The model's storage: every part of a project is a node of one element tree that maps
// one to one onto the project file. Texts are kept in UTF-8 and converted at the
// interfaces. Attribute and element names are interned, so a node stores pointers.
//
// Nodes, their lists and their texts live in a node store (NodeStore.h): a node is made
// by CreateNode in a store, is never destroyed on its own and never owns memory of its
// own, so node classes hold nothing but what CNode holds (no destructor of theirs ever
// runs). A node is seven pointers wide (56 bytes with its vtable, one more pointer for a
// typed node's interface); an attribute is a name and a text (24 bytes). Platform-private.

#include "NodeStore.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace VemoProjectLib {
class IBillNode;
}

namespace vemo {

using Name = const std::string*;

// The one interned copy of a name; thread-safe; names are never freed.
Name Intern(std::string_view name);

// A text in a store (or in the pages of the file it was read from): its bytes, its
// length and the room there is to write a longer one in its place.
class Text {
public:
    Text() = default;
    Text(char* data, std::uint32_t size, std::uint32_t room) : m_data(data), m_size(size), m_room(room) {}
    std::string_view View() const { return std::string_view(m_data, m_size); }
    operator std::string_view() const { return View(); }
    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    friend bool operator==(const Text& a, std::string_view b) { return a.View() == b; }

private:
    friend class CNode;
    char* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint32_t m_room = 0;
};

// A list in a store: the size and capacity in front of the items. Growing moves the items
// to a larger block of the store (the old one stays unused). Items are copied bytewise.
template <class T>
class StoredList {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    std::size_t size() const { return m_block ? m_block->size : 0; }
    std::size_t capacity() const { return m_block ? m_block->capacity : 0; }
    bool empty() const { return size() == 0; }
    T* begin() const { return m_block ? m_block->items : nullptr; }
    T* end() const { return begin() + size(); }
    T& operator[](std::size_t index) const { return m_block->items[index]; }

    void reserve(CNodeStore& store, std::size_t count)
    {
        if (count > capacity())
            Grow(store, count);
    }
    void push_back(CNodeStore& store, const T& value)
    {
        if (size() == capacity())
            Grow(store, capacity() < 4 ? 4 : capacity() * 2);
        m_block->items[m_block->size++] = value;
    }
    void insert(CNodeStore& store, std::size_t index, const T& value)
    {
        if (size() == capacity())
            Grow(store, capacity() < 4 ? 4 : capacity() * 2);
        T* items = m_block->items;
        std::memmove(static_cast<void*>(items + index + 1), items + index, (m_block->size - index) * sizeof(T));
        items[index] = value;
        ++m_block->size;
    }
    void erase(std::size_t index)
    {
        T* items = m_block->items;
        std::memmove(static_cast<void*>(items + index), items + index + 1, (m_block->size - index - 1) * sizeof(T));
        --m_block->size;
    }
    // Forgets the items (their block stays in the store).
    void clear() { m_block = nullptr; }
    // Takes count items of a list built elsewhere, copied into one block of exactly that size.
    void assign(CNodeStore& store, const T* items, std::size_t count)
    {
        m_block = nullptr;
        if (count == 0)
            return;
        Grow(store, count);
        std::memcpy(static_cast<void*>(m_block->items), items, count * sizeof(T));
        m_block->size = static_cast<std::uint32_t>(count);
    }

    // count items, left for the caller to write, in place of the list's.
    T* assign_uninitialized(CNodeStore& store, std::size_t count)
    {
        m_block = nullptr;
        if (count == 0)
            return nullptr;
        Grow(store, count);
        m_block->size = static_cast<std::uint32_t>(count);
        return m_block->items;
    }

private:
    struct Block {
        std::uint32_t size;
        std::uint32_t capacity;
        T items[1];
    };

    void Grow(CNodeStore& store, std::size_t count)
    {
        if (count > 0xFFFFFFFFu)
            throw std::bad_alloc();
        auto* block = static_cast<Block*>(store.Allocate(offsetof(Block, items) + count * sizeof(T), alignof(Block)));
        block->size = m_block ? m_block->size : 0;
        block->capacity = static_cast<std::uint32_t>(count);
        if (m_block)
            std::memcpy(static_cast<void*>(block->items), m_block->items, m_block->size * sizeof(T));
        m_block = block;
    }

    Block* m_block = nullptr;
};

class CNode {
public:
    CNode(Name name, CNodeStore& store) : m_name(name), m_store(&store) {}
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;

    Name GetNameAtom() const { return m_name; }
    const std::string& GetElementName() const { return *m_name; }
    CNodeStore& Store() const { return *m_store; }

    struct Attribute {
        Name first;
        Text second;
    };
    // Attributes, in order.
    const StoredList<Attribute>& Attributes() const { return m_attrs; }
    const Text* FindAttr(Name name) const
    {
        for (const Attribute& attr : m_attrs)
            if (attr.first == name)
                return &attr.second;
        return nullptr;
    }
    // The value, or "" when absent; valid until the attribute is set again.
    std::string_view Attr(Name name) const
    {
        const Text* value = FindAttr(name);
        return value ? value->View() : std::string_view();
    }
    void SetAttr(Name name, std::string_view value);
    // For a reader: the value already lives in this node's store (or its file's pages).
    void AppendAttrUnchecked(Name name, Text value) { m_attrs.push_back(*m_store, Attribute{name, value}); }
    void ReserveAttrs(std::size_t count) { m_attrs.reserve(*m_store, count); }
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
    std::string_view GetText() const { return m_text ? m_text->View() : std::string_view(); }
    void SetText(std::string_view text);
    // For a reader: the text already lives in this node's store (or its file's pages).
    void SetTextUnchecked(Text text);
    // For a reader that moves texts: where the text is kept; null when empty.
    Text* TextSlot() const { return m_text; }

    CNode* Parent() const { return m_parent; }
    std::size_t ChildCount() const { return m_children.size(); }
    CNode* Child(std::size_t index) const { return index < m_children.size() ? m_children[index] : nullptr; }
    const StoredList<CNode*>& Children() const { return m_children; }
    CNode* FindChild(Name name) const;
    // The first child of that name, created (by element name, see CreateNode) when missing.
    CNode* EnsureChild(Name name);
    // index clamped to 0..count. A child of another store keeps that store alive.
    CNode* InsertChild(std::size_t index, CNode* child);
    CNode* AppendChild(CNode* child) { return InsertChild(m_children.size(), child); }
    // A new child of the class the name calls for, inserted at index (clamped).
    CNode* InsertNew(std::size_t index, Name name);
    CNode* AppendNew(Name name) { return InsertNew(m_children.size(), name); }
    // For a reader: the children, in order, all of this node's store and without a parent.
    void AssignChildren(CNode* const* children, std::size_t count);
    void ReserveChildren(std::size_t count) { m_children.reserve(*m_store, count); }
    // For a reader that keeps no list of an open element's children: each child read
    // links to the one before it (null for the first) until the element closes, and
    // then the chain, given by its last child and its length, becomes the element's
    // children in order. A linked child's Parent() is its sibling until then.
    void LinkAfterSibling(CNode* previous) { m_parent = previous; }
    void AdoptLinkedChildren(CNode* last, std::size_t count);
    // Detached children stay alive as long as the store.
    void RemoveChild(std::size_t index);
    void RemoveAllChildren();

    // Replaces attributes, text and children by a deep copy of source's; keeps the
    // identity attributes and the slot children (which read their source counterpart).
    void ReadFrom(const CNode& source);
    // ReadFrom that moves source's attributes, text and children over instead of copying
    // them (this node's store then keeps source's alive); source is left without them.
    void TakeFrom(CNode& source);
    // Empties like ReadFrom of an empty node.
    void ClearContent();
    // A deep copy in the store given.
    CNode* Clone(CNodeStore& store) const;

    // Children that are part of this node's structure: kept (and read into) by ReadFrom.
    virtual bool IsSlot(Name) const { return false; }
    // Attributes that place the node in its parent: kept by ReadFrom and ClearContent.
    virtual bool IsIdentityAttr(Name) const { return false; }
    // The node as a bill node, when it is one.
    virtual VemoProjectLib::IBillNode* AsBillNode() { return nullptr; }
    const VemoProjectLib::IBillNode* AsBillNode() const { return const_cast<CNode*>(this)->AsBillNode(); }
    // The node as the host interface numbered id (NodeInterfaces.h), when it is one.
    virtual void* AsInterface(int /*id*/) { return nullptr; }

    // Changes whenever a child is inserted before others or removed anywhere, children
    // are replaced, or a store goes (not when one is appended): a child's position
    // remembered with it stays right while it is the same.
    static std::uint64_t StructureEpoch() { return s_epoch.load(std::memory_order_relaxed); }
    static void TouchStructure() { s_epoch.fetch_add(1, std::memory_order_relaxed); }

protected:
    // Never called: a node goes with its store.
    ~CNode() = default;

private:
    template <class Source>
    void ReplaceContent(Source&& source);
    // The text in this node's store, written over old where it fits.
    Text StoreText(std::string_view text, const Text* old);
    static inline std::atomic<std::uint64_t> s_epoch{0};

    Name m_name;
    CNode* m_parent = nullptr;
    CNodeStore* m_store;
    StoredList<Attribute> m_attrs;
    Text* m_text = nullptr; // null when empty
    StoredList<CNode*> m_children;
};

// A node of the class that the element name calls for (a generic node otherwise), in
// the store given.
CNode* CreateNode(CNodeStore& store, Name name);
CNode* CreateNode(CNodeStore& store, std::string_view name);
// What CreateNode(store, name) calls: a loader looks it up once per distinct name.
using NodeMaker = CNode* (*)(CNodeStore& store, Name name);
NodeMaker FindNodeMaker(Name name);

// Number to text: the shortest plain decimal text (no exponent) that reads back to the
// same double.
std::string FormatNumber(double value);
// Text to number, "" or unreadable gives defaultValue.
double ParseNumber(std::string_view text, double defaultValue);

// Conversions at the interfaces; values are made storable (see docs/project-format.md).
std::string ToStore(const std::wstring& text);
std::wstring FromStore(std::string_view text);

} // namespace vemo
