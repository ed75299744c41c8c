#include "Node.h"

#include "tessel/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace vemo {

namespace {

Name InternLocked(std::string_view name)
{
    static std::mutex mutex;
    static std::unordered_set<std::string> names; // node-based: element addresses are stable
    std::lock_guard<std::mutex> lock(mutex);
    return &*names.emplace(name).first;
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
    if (cache.size() < 4096)
        cache.emplace(std::string_view(*atom), atom);
    return atom;
}

CNode::CNode(Name name) : m_name(name) {}

CNode::~CNode()
{
    Touch();
}

const std::string* CNode::FindAttr(Name name) const
{
    for (const auto& [key, value] : m_attrs)
        if (key == name)
            return &value;
    return nullptr;
}

std::string CNode::Attr(Name name) const
{
    const std::string* value = FindAttr(name);
    return value ? *value : std::string();
}

void CNode::SetAttr(Name name, std::string value)
{
    for (auto& [key, old] : m_attrs)
        if (key == name) {
            old = std::move(value);
            return;
        }
    m_attrs.emplace_back(name, std::move(value));
}

bool CNode::RemoveAttr(Name name)
{
    auto it = std::find_if(m_attrs.begin(), m_attrs.end(), [name](const auto& a) { return a.first == name; });
    if (it == m_attrs.end())
        return false;
    m_attrs.erase(static_cast<std::size_t>(it - m_attrs.begin()));
    if (m_attrs.empty())
        m_attrs.clear();
    return true;
}

void CNode::SetText(std::string_view text)
{
    if (text.empty())
        m_text.reset();
    else if (m_text)
        m_text->assign(text);
    else
        m_text = std::make_unique<std::string>(text);
}

std::wstring CNode::WAttr(Name name) const
{
    const std::string* value = FindAttr(name);
    return value ? FromStore(*value) : std::wstring();
}

void CNode::SetWAttr(Name name, const std::wstring& value)
{
    SetAttr(name, ToStore(value));
}

double CNode::NumAttr(Name name, double defaultValue) const
{
    const std::string* value = FindAttr(name);
    return value ? ParseNumber(*value, defaultValue) : defaultValue;
}

void CNode::SetNumAttr(Name name, double value)
{
    SetAttr(name, FormatNumber(value));
}

int CNode::IntAttr(Name name, int defaultValue) const
{
    const std::string* value = FindAttr(name);
    if (!value)
        return defaultValue;
    int result = 0;
    const char* begin = value->data();
    const char* end = begin + value->size();
    while (begin < end && *begin == ' ')
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, result);
    if (ec != std::errc() || ptr == begin)
        return defaultValue;
    return result;
}

void CNode::SetIntAttr(Name name, int value)
{
    SetAttr(name, std::to_string(value));
}

bool CNode::BoolAttr(Name name) const
{
    const std::string* value = FindAttr(name);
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
    for (const auto& child : m_children)
        if (child->m_name == name)
            return child.get();
    return nullptr;
}

CNode* CNode::EnsureChild(Name name)
{
    if (CNode* found = FindChild(name))
        return found;
    return AppendChild(CreateNode(name));
}

CNode* CNode::InsertChild(std::size_t index, std::unique_ptr<CNode> child)
{
    index = std::min(index, m_children.size());
    child->m_parent = this;
    CNode* raw = child.get();
    // Appending moves no child: positions remembered elsewhere stay right.
    if (index < m_children.size())
        Touch();
    m_children.insert(index, std::move(child));
    return raw;
}

void CNode::RemoveChild(std::size_t index)
{
    if (index >= m_children.size())
        return;
    std::unique_ptr<CNode> child = std::move(m_children[index]);
    m_children.erase(index);
    if (m_children.empty())
        m_children.clear();
    Touch();
    child->m_parent = nullptr;
    Bury(std::move(child));
}

void CNode::RemoveAllChildren()
{
    while (!m_children.empty())
        RemoveChild(m_children.size() - 1);
}

// Source is a const CNode& (copied from) or a CNode& (moved from).
template <class Source>
void CNode::ReplaceContent(Source&& source)
{
    constexpr bool move = !std::is_const_v<std::remove_reference_t<Source>>;
    if (&source == this)
        return;
    CompactVector<Attribute> attrs;
    for (const auto& attr : m_attrs)
        if (IsIdentityAttr(attr.first))
            attrs.emplace_back(attr);
    for (auto& attr : source.m_attrs) {
        if (IsIdentityAttr(attr.first))
            continue;
        if constexpr (move)
            attrs.emplace_back(attr.first, std::move(attr.second));
        else
            attrs.emplace_back(attr);
    }
    m_attrs = std::move(attrs);
    if constexpr (move)
        m_text = std::move(source.m_text);
    else
        SetText(source.Text());

    // Slot children keep their objects (pointers handed out stay attached); every
    // other child is replaced by a copy of the source's (or by the source's own).
    CompactVector<std::unique_ptr<CNode>> old = std::move(m_children);
    Touch();
    std::vector<Name> slotsRead;
    for (auto& sourceChild : source.m_children) {
        Name name = sourceChild->m_name;
        if (IsSlot(name) && std::find(slotsRead.begin(), slotsRead.end(), name) == slotsRead.end()) {
            auto it = std::find_if(old.begin(), old.end(), [name](const auto& c) { return c && c->m_name == name; });
            if (it != old.end()) {
                std::unique_ptr<CNode> kept = std::move(*it);
                if constexpr (move)
                    kept->TakeFrom(*sourceChild);
                else
                    kept->ReadFrom(*sourceChild);
                kept->m_parent = this;
                m_children.emplace_back(std::move(kept));
                slotsRead.push_back(name);
                continue;
            }
            slotsRead.push_back(name);
        }
        std::unique_ptr<CNode> child;
        if constexpr (move)
            child = std::move(sourceChild);
        else
            child = sourceChild->Clone();
        child->m_parent = this;
        m_children.emplace_back(std::move(child));
    }
    if constexpr (move) {
        source.m_attrs.clear();
        source.m_children.clear();
    }
    // Slots the source lacks stay, emptied.
    for (auto& child : old) {
        if (!child)
            continue;
        if (IsSlot(child->m_name) && std::find(slotsRead.begin(), slotsRead.end(), child->m_name) == slotsRead.end()) {
            child->ClearContent();
            slotsRead.push_back(child->m_name);
            m_children.emplace_back(std::move(child));
        } else {
            child->m_parent = nullptr;
            Bury(std::move(child));
        }
    }
}

void CNode::ReadFrom(const CNode& source)
{
    ReplaceContent(source);
}

void CNode::TakeFrom(CNode& source)
{
    ReplaceContent(source);
}

void CNode::ClearContent()
{
    CNode empty(m_name);
    ReadFrom(empty);
}

std::unique_ptr<CNode> CNode::Clone() const
{
    std::unique_ptr<CNode> copy = CreateNode(m_name);
    copy->m_attrs = m_attrs;
    copy->SetText(Text());
    copy->m_children.reserve(m_children.size());
    for (const auto& child : m_children) {
        std::unique_ptr<CNode> c = child->Clone();
        c->m_parent = copy.get();
        copy->m_children.emplace_back(std::move(c));
    }
    return copy;
}

void CNode::Bury(std::unique_ptr<CNode> node)
{
    // Walk up to the project root, which keeps detached nodes; without one (a stream's
    // snapshot) the node simply goes.
    for (CNode* up = m_parent; up; up = up->m_parent)
        if (!up->m_parent) {
            up->Bury(std::move(node));
            return;
        }
}

std::unique_ptr<CNode> CreateNode(std::string_view name)
{
    return CreateNode(Intern(name));
}

std::string FormatNumber(double value)
{
    if (!std::isfinite(value))
        return "0";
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

double ParseNumber(const std::string& text, double defaultValue)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin < end && *begin == '+')
        ++begin;
    double value = 0.0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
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
