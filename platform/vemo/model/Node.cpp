/*
 * Edits the element tree in place: setters turn wide strings, numbers and flags into UTF-8 bytes
 * in a node's store, and getters parse them again on each call. Names must come from Intern,
 * because attribute and child lookups compare pointers, not characters. New nodes go through
 * CreateNode, which takes the class from FindNodeMaker, and InsertChild then links them to a
 * parent. ReadFrom and TakeFrom share ReplaceContent, which copies or moves depending on whether
 * its source is const. Edits that shift or drop children advance a process-wide epoch through
 * TouchStructure, so a remembered position can be recognized as stale.
 */
#include "Node.h"

#include "tessel/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vemo {

namespace {

Name InternLocked(std::string_view name)
{
    static std::mutex mutex;
    static std::unordered_set<std::string> names; // node-based: element addresses are stable
    std::lock_guard<std::mutex> lock(mutex);
    // For a name already present, emplace returns the existing element, so equal names give the
    // same pointer in every thread.
    return &*names.emplace(name).first;
}

// Text keeps its length in 32 bits: 4294967295 passes, while 4294967296 would wrap to 0 in the
// cast and so throws instead.
std::uint32_t Checked32(std::size_t size)
{
    if (size > std::numeric_limits<std::uint32_t>::max())
        throw std::bad_alloc();
    return static_cast<std::uint32_t>(size);
}

} // namespace

Name Intern(std::string_view name)
{
    // A per-thread map answers nearly every call without the lock; its keys view the
    // interned strings, which never move.
    thread_local std::unordered_map<std::string_view, Name> cache;
    auto it = cache.find(name);
    if (it != cache.end())
        return it->second;
    Name atom = InternLocked(name);
    // The key must view the interned string, since the caller's bytes may be gone by the next
    // call. Past 4096 entries a new name is still interned, but each call for it takes the lock.
    if (cache.size() < 4096)
        cache.emplace(std::string_view(*atom), atom);
    return atom;
}

// Returns a Text for the caller to put in place; the node itself is not changed, though old's
// bytes may be. Without an old text, or with too little room, new bytes come from the store and
// the old ones stay there unused.
Text CNode::StoreText(std::string_view text, const Text* old)
{
    const std::uint32_t size = Checked32(text.size());
    // The room outlives a shorter value: "abcdef" set to "ab" has size 2 and room 6, so "abcde"
    // fits again later. The new text may be a view into the old one, hence memmove.
    if (old && old->m_room >= size) {
        // In place: the old bytes are this node's alone.
        if (size > 0)
            std::memmove(old->m_data, text.data(), size);
        return Text(old->m_data, size, old->m_room);
    }
    char* bytes = size > 0 ? m_store->AllocateBytes(size) : nullptr;
    if (size > 0)
        std::memcpy(bytes, text.data(), size);
    return Text(bytes, size, size);
}

void CNode::SetAttr(Name name, std::string_view value)
{
    for (Attribute& attr : m_attrs)
        if (attr.first == name) {
            attr.second = StoreText(value, &attr.second);
            return;
        }
    m_attrs.push_back(*m_store, Attribute{name, StoreText(value, nullptr)});
}

bool CNode::RemoveAttr(Name name)
{
    for (std::size_t i = 0; i < m_attrs.size(); ++i)
        if (m_attrs[i].first == name) {
            // Attributes after this one move down a place, so pointers from FindAttr may now show
            // a different attribute.
            m_attrs.erase(i);
            return true;
        }
    return false;
}

void CNode::SetText(std::string_view text)
{
    if (text.empty()) {
        // Empty is always a null pointer, never a Text of size 0. The old bytes and their room are
        // forgotten, so the next text allocates afresh.
        m_text = nullptr;
        return;
    }
    // Stored before m_text is touched: if this throws, the node keeps its previous text.
    const Text stored = StoreText(text, m_text);
    if (!m_text)
        m_text = new (m_store->Allocate(sizeof(Text), alignof(Text))) Text();
    *m_text = stored;
}

void CNode::SetTextUnchecked(Text text)
{
    if (text.empty()) {
        m_text = nullptr;
        return;
    }
    // Only the small Text record is new; the bytes are shared with the caller's Text, not copied.
    m_text = new (m_store->Allocate(sizeof(Text), alignof(Text))) Text(text);
}

std::wstring CNode::WAttr(Name name) const
{
    const Text* value = FindAttr(name);
    return value ? FromStore(*value) : std::wstring();
}

void CNode::SetWAttr(Name name, const std::wstring& value)
{
    // A short value (most are) is converted in one pass into a buffer here, then stored
    // as UTF-8 is.
    constexpr std::size_t kShort = 64;
    if (value.size() <= kShort) {
        // UTF-8 needs at most four bytes for a character, so 64 wide characters fit in 256 bytes
        // and no size has to be computed first.
        char buffer[kShort * 4];
        const char* end = tessel::text::WriteXmlUtf8(value, buffer);
        SetAttr(name, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
        return;
    }
    // A longer one is converted straight into the store (or over the old value where it
    // fits): no intermediate text.
    Attribute* found = nullptr;
    for (Attribute& attr : m_attrs)
        if (attr.first == name) {
            found = &attr;
            break;
        }
    // Measured first, because WriteXmlUtf8 is given no limit: the bytes at the target must already
    // be enough.
    const std::uint32_t size = Checked32(tessel::text::XmlUtf8Size(value));
    char* bytes = nullptr;
    std::uint32_t room = size;
    if (found && found->second.m_room >= size) {
        bytes = found->second.m_data;
        // Keeps the full room rather than the new size, so a later longer value can still reuse
        // these bytes.
        room = found->second.m_room;
    } else if (size > 0) {
        bytes = m_store->AllocateBytes(size);
    }
    if (size > 0)
        tessel::text::WriteXmlUtf8(value, bytes);
    const Text stored(bytes, size, room);
    if (found)
        found->second = stored;
    else
        m_attrs.push_back(*m_store, Attribute{name, stored});
}

double CNode::NumAttr(Name name, double defaultValue) const
{
    const Text* value = FindAttr(name);
    return value ? ParseNumber(*value, defaultValue) : defaultValue;
}

void CNode::SetNumAttr(Name name, double value)
{
    SetAttr(name, FormatNumber(value));
}

int CNode::IntAttr(Name name, int defaultValue) const
{
    const Text* value = FindAttr(name);
    if (!value)
        return defaultValue;
    int result = 0;
    const char* begin = value->data();
    const char* end = begin + value->size();
    // from_chars accepts neither leading spaces nor a plus sign, so both are skipped here. Text
    // after the digits is ignored: " +12mm" gives 12 and "4.7" gives 4.
    while (begin < end && *begin == ' ')
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, result);
    // No digits, or a value outside int such as "99999999999", gives the default, not a clamped
    // number.
    if (ec != std::errc() || ptr == begin)
        return defaultValue;
    return result;
}

void CNode::SetIntAttr(Name name, int value)
{
    // The longest int, "-2147483648", takes 11 characters, so to_chars cannot run out of room and
    // its error code is ignored.
    char buffer[16];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    SetAttr(name, std::string_view(buffer, static_cast<std::size_t>(ptr - buffer)));
}

bool CNode::BoolAttr(Name name) const
{
    const Text* value = FindAttr(name);
    // The match is exact: "TRUE" or " 1" reads as false, as does an absent attribute.
    return value && (*value == "1" || *value == "true");
}

void CNode::SetBoolAttr(Name name, bool on)
{
    if (on)
        SetAttr(name, "1");
    else
        RemoveAttr(name);
}

CNode* CNode::FindChild(Name name) const
{
    for (CNode* child : m_children)
        if (child->m_name == name)
            return child;
    return nullptr;
}

CNode* CNode::EnsureChild(Name name)
{
    if (CNode* found = FindChild(name))
        return found;
    return AppendNew(name);
}

// Use the returned pointer from here on: it is a copy when the child's store could not be kept.
// Only the child's parent pointer is rewritten, so a child that sits in another list must be
// removed there first.
CNode* CNode::InsertChild(std::size_t index, CNode* child)
{
    index = std::min(index, m_children.size());
    // shared_from_this requires the child's store to be owned by a shared_ptr.
    if (&child->Store() != m_store && !m_store->Keep(child->Store().shared_from_this()))
        child = child->Clone(*m_store);
    child->m_parent = this;
    // Appending moves no child: positions remembered elsewhere stay right.
    if (index < m_children.size())
        TouchStructure();
    m_children.insert(*m_store, index, child);
    return child;
}

CNode* CNode::InsertNew(std::size_t index, Name name)
{
    return InsertChild(index, CreateNode(*m_store, name));
}

// Does not advance the epoch; ReplaceContent and ClearContent do that themselves before calling
// it.
void CNode::AssignChildren(CNode* const* children, std::size_t count)
{
    m_children.assign(*m_store, children, count);
    for (CNode* child : m_children)
        child->m_parent = this;
}

// Walks the chain backwards: for a, b, c it gets c and 3, and fills items 2, 1 and 0. The count
// must equal the chain's length, because the list starts with unset items.
void CNode::AdoptLinkedChildren(CNode* last, std::size_t count)
{
    CNode** items = m_children.assign_uninitialized(*m_store, count);
    for (std::size_t i = count; i > 0 && last; --i) {
        // m_parent still holds the previous sibling here and must be read before it is overwritten
        // with the real parent.
        CNode* previous = last->m_parent;
        items[i - 1] = last;
        last->m_parent = this;
        last = previous;
    }
}

void CNode::RemoveChild(std::size_t index)
{
    if (index >= m_children.size())
        return;
    CNode* child = m_children[index];
    m_children.erase(index);
    TouchStructure();
    child->m_parent = nullptr;
}

void CNode::RemoveAllChildren()
{
    // Nothing moves in an empty list, so remembered positions elsewhere are not invalidated for
    // nothing.
    if (m_children.empty())
        return;
    for (CNode* child : m_children)
        child->m_parent = nullptr;
    m_children.clear();
    TouchStructure();
}

// Source is a const CNode& (copied from) or a CNode& (moved from; its store is kept).
template <class Source>
void CNode::ReplaceContent(Source&& source)
{
    constexpr bool move = !std::is_const_v<std::remove_reference_t<Source>>;
    if (&source == this)
        return;
    // Built aside, own identity attributes first. If id is an identity attribute, a node with
    // id=7, a=1 reading id=9, b=2 ends with id=7, b=2. This node decides what counts as identity,
    // not the source.
    std::vector<Attribute> attrs;
    attrs.reserve(m_attrs.size() + source.m_attrs.size());
    for (const Attribute& attr : m_attrs)
        if (IsIdentityAttr(attr.first))
            attrs.push_back(attr);
    for (const Attribute& attr : source.m_attrs) {
        if (IsIdentityAttr(attr.first))
            continue;
        if constexpr (move)
            attrs.push_back(attr);
        else
            attrs.push_back(Attribute{attr.first, StoreText(attr.second, nullptr)});
    }
    m_attrs.assign(*m_store, attrs.data(), attrs.size());
    if constexpr (move) {
        m_text = source.m_text;
        // Both nodes would otherwise share the bytes, and a later SetText on the source could
        // write over this node's text in place.
        source.m_text = nullptr;
    } else {
        SetText(source.GetText());
    }

    // Slot children keep their objects (pointers handed out stay attached); every
    // other child is replaced by a copy of the source's (or by the source's own).
    std::vector<CNode*> old(m_children.begin(), m_children.end());
    std::vector<CNode*> children;
    children.reserve(source.m_children.size() + old.size());
    TouchStructure();
    std::vector<Name> slotsRead;
    for (CNode* sourceChild : source.m_children) {
        Name name = sourceChild->m_name;
        // Only the first source child of a slot name fills the slot; a second one of that name is
        // taken like a plain child.
        if (IsSlot(name) && std::find(slotsRead.begin(), slotsRead.end(), name) == slotsRead.end()) {
            auto it = std::find_if(old.begin(), old.end(), [name](const CNode* c) { return c && c->m_name == name; });
            if (it != old.end()) {
                // The null marks this child as reused, so the last loop neither empties nor
                // detaches it.
                CNode* kept = std::exchange(*it, nullptr);
                if constexpr (move)
                    kept->TakeFrom(*sourceChild);
                else
                    kept->ReadFrom(*sourceChild);
                children.push_back(kept);
                slotsRead.push_back(name);
                continue;
            }
            slotsRead.push_back(name);
        }
        if constexpr (move)
            children.push_back(sourceChild);
        else
            children.push_back(sourceChild->Clone(*m_store));
    }
    if constexpr (move) {
        // Drops the source's lists, identity attributes included: their texts and nodes now belong
        // to this node, and editing them through the source would change it.
        source.m_attrs.clear();
        source.m_children.clear();
    }
    // Slots the source lacks stay, emptied.
    for (CNode* child : old) {
        if (!child)
            continue;
        if (IsSlot(child->m_name) && std::find(slotsRead.begin(), slotsRead.end(), child->m_name) == slotsRead.end()) {
            child->ClearContent();
            slotsRead.push_back(child->m_name);
            children.push_back(child);
        } else {
            child->m_parent = nullptr;
        }
    }
    AssignChildren(children.data(), children.size());
}

void CNode::ReadFrom(const CNode& source)
{
    ReplaceContent(source);
}

void CNode::TakeFrom(CNode& source)
{
    // The source's nodes and texts stay where they are: this store keeps that one.
    if (source.m_store != m_store && !m_store->Keep(source.m_store->shared_from_this())) {
        // The const reference selects the copying form of ReplaceContent, which leaves the source
        // as it was.
        ReplaceContent(static_cast<const CNode&>(source));
        return;
    }
    ReplaceContent(source);
}

void CNode::ClearContent()
{
    std::size_t kept = 0;
    // Packs the kept attributes at the front in their order. The write position never passes the
    // read position, so none is overwritten before it is read.
    for (const Attribute& attr : m_attrs)
        if (IsIdentityAttr(attr.first))
            m_attrs[kept++] = attr;
    if (kept == 0)
        m_attrs.clear();
    else
        while (m_attrs.size() > kept)
            m_attrs.erase(m_attrs.size() - 1);
    m_text = nullptr;
    // Slots stay, emptied; every other child goes.
    std::vector<CNode*> children;
    std::vector<Name> slots;
    for (CNode* child : m_children) {
        if (IsSlot(child->m_name) && std::find(slots.begin(), slots.end(), child->m_name) == slots.end()) {
            // Recursive, so the slots inside a slot also keep their objects.
            child->ClearContent();
            slots.push_back(child->m_name);
            children.push_back(child);
        } else {
            child->m_parent = nullptr;
        }
    }
    TouchStructure();
    AssignChildren(children.data(), children.size());
}

// Copies everything, identity attributes included, one recursion level per tree level. The copy
// has no parent until it is inserted somewhere.
CNode* CNode::Clone(CNodeStore& store) const
{
    CNode* copy = CreateNode(store, m_name);
    if (!m_attrs.empty()) {
        copy->m_attrs.reserve(store, m_attrs.size());
        for (const Attribute& attr : m_attrs)
            copy->m_attrs.push_back(store, Attribute{attr.first, copy->StoreText(attr.second, nullptr)});
    }
    copy->SetText(GetText());
    if (!m_children.empty()) {
        copy->m_children.reserve(store, m_children.size());
        for (CNode* child : m_children) {
            CNode* c = child->Clone(store);
            c->m_parent = copy;
            copy->m_children.push_back(store, c);
        }
    }
    return copy;
}

CNode* CreateNode(CNodeStore& store, Name name)
{
    return FindNodeMaker(name)(store, name);
}

CNode* CreateNode(CNodeStore& store, std::string_view name)
{
    return CreateNode(store, Intern(name));
}

std::string FormatNumber(double value)
{
    if (!std::isfinite(value))
        return "0";
    // Also true for -0.0, so "-0" is never written.
    if (value == 0.0)
        return "0";
    // Fixed notation, never an exponent ("500000", not "5e+05"): a person and every
    // reader of the file read it as the number it is. The shortest such text still
    // reads back as the same double; 1e308 needs 309 digits.
    char buffer[400];
    auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc())
        return "0";
    return std::string(buffer, ptr);
}

double ParseNumber(std::string_view text, double defaultValue)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    // Tabs are skipped here too, unlike in IntAttr. An exponent is accepted, so "1e3" gives 1000.
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // from_chars also reads "inf" and "nan" successfully; the finite check turns those into the
    // default.
    if (ec != std::errc() || ptr == begin || !std::isfinite(value))
        return defaultValue;
    return value;
}

std::string ToStore(const std::wstring& text)
{
    // A file may hold only XML characters: the others are stored as U+FFFD.
    return tessel::text::ToXmlUtf8(text);
}

std::wstring FromStore(std::string_view text)
{
    return tessel::text::FromUtf8(text);
}

} // namespace vemo
