#include "BillNodeBase.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vemo {

bool ReadComponent(CNode& node, const tessel::access::CXmlElement& element)
{
    if (element.IsNull())
        return false;
    // Read into a store of its own and copied over: the element's tree goes with it.
    const std::shared_ptr<CNodeStore> store = CNodeStore::Create();
    node.ReadFrom(*FromElement(*store, element));
    return true;
}

bool WriteComponent(const CNode& node, tessel::access::CXmlElement& element)
{
    if (element.IsNull())
        return false;
    ToElement(node, element);
    return true;
}

std::vector<CNode*> ChildrenNamed(const CNode& node, Name name)
{
    std::vector<CNode*> found;
    for (CNode* child : node.Children())
        if (child->GetNameAtom() == name)
            found.push_back(child);
    return found;
}

CNode* ChildNamedAt(const CNode& node, Name name, int index)
{
    if (index < 0)
        return nullptr;
    // Callers walk the children by index (0, 1, 2, ...): the walk goes on from the last
    // one found while no list of children has changed, so it takes linear time, not
    // the square of the count.
    struct Found {
        const CNode* node = nullptr;
        Name name = nullptr;
        int index = 0;
        std::size_t position = 0;
        std::uint64_t epoch = 0;
    };
    thread_local Found last;
    const std::uint64_t epoch = CNode::StructureEpoch();
    std::size_t position = 0;
    int left = index;
    if (last.node == &node && last.name == name && last.epoch == epoch && last.index <= index) {
        position = last.position;
        left = index - last.index;
    }
    const auto& children = node.Children();
    for (; position < children.size(); ++position)
        if (children[position]->GetNameAtom() == name && left-- == 0) {
            last = Found{&node, name, index, position, epoch};
            return children[position];
        }
    return nullptr;
}

int CountNamed(const CNode& node, Name name)
{
    // Loops ask for the count at every step (`i < node->GetBillItemCount()`): the last
    // answer holds while the node has as many children as then and no list of children
    // has changed otherwise, so such a loop takes linear time, not the square of the count.
    struct Counted {
        const CNode* node = nullptr;
        Name name = nullptr;
        std::uint64_t epoch = 0;
        std::size_t children = 0;
        int count = 0;
    };
    thread_local Counted last;
    const std::uint64_t epoch = CNode::StructureEpoch();
    const std::size_t children = node.ChildCount();
    if (last.node == &node && last.name == name && last.epoch == epoch && last.children == children)
        return last.count;
    int count = 0;
    for (const auto& child : node.Children())
        count += child->GetNameAtom() == name ? 1 : 0;
    last = Counted{&node, name, epoch, children, count};
    return count;
}

int IndexOfNamed(const CNode& node, Name name, int index)
{
    if (index < 0)
        return -1;
    int position = 0;
    for (const auto& child : node.Children()) {
        if (child->GetNameAtom() == name && index-- == 0)
            return position;
        ++position;
    }
    return -1;
}

CNode* InsertNamed(CNode& node, Name name, int index)
{
    int at = IndexOfNamed(node, name, index < 0 ? 0 : index);
    if (at < 0) {
        // After the last child of that name, or at the end when there is none.
        at = static_cast<int>(node.ChildCount());
        for (int i = static_cast<int>(node.ChildCount()) - 1; i >= 0; --i)
            if (node.Child(static_cast<std::size_t>(i))->GetNameAtom() == name) {
                at = i + 1;
                break;
            }
    }
    return node.InsertNew(static_cast<std::size_t>(at), name);
}

Name names::NumField(int field)
{
    static const ::vemo::Name fields[16] = {
        Intern("F1"), Intern("F2"), Intern("F3"), Intern("F4"), Intern("F5"), Intern("F6"),
        Intern("F7"), Intern("F8"), Intern("F9"), Intern("F10"), Intern("F11"), Intern("F12"),
        Intern("F13"), Intern("F14"), Intern("F15"), Intern("F16")};
    return field >= 1 && field <= 16 ? fields[field - 1] : nullptr;
}

} // namespace vemo

namespace vemo {

unsigned KindAttr(const CNode& node)
{
    const Text* text = node.FindAttr(names::Kind());
    if (!text)
        return 0;
    const char* begin = text->data();
    const char* end = begin + text->size();
    int base = 10;
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        begin += 2;
        base = 16;
    }
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    return ec == std::errc() && ptr == end ? value : 0;
}

void SetKindAttr(CNode& node, unsigned kind)
{
    node.SetAttr(names::Kind(), std::to_string(kind));
}

} // namespace vemo
