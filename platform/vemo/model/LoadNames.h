#pragma once

// The names met while loading one document. Answers Intern's atom (and, for an element,
// the node class it calls for) for a name as the reader finds it in the file, without
// the global table's lock and without building a std::string. One per load, used by one
// thread. Platform-private.

#include "Node.h"

#include <cstdint>
#include <vector>

namespace vemo {

class CLoadNames {
public:
    CLoadNames();

    Name Get(const char* text, std::size_t size) { return Find(text, size).name; }
    // Get of the name of an element's attribute at that position: the attributes of
    // sibling elements come in the same order, so the name there last time is tried first.
    Name GetAttribute(const char* text, std::size_t size, std::size_t position);
    // A node of the class the element name calls for (see CreateNode) in the store; the
    // name met last at that depth is tried first.
    CNode* CreateNode(CNodeStore& store, const char* text, std::size_t size, int depth = 0);

private:
    struct Slot {
        Name name = nullptr;
        NodeMaker maker = nullptr;
        std::uint32_t hash = 0;
    };

    Slot& Find(const char* text, std::size_t size);
    Slot* Insert(Name name, std::uint32_t hash);
    // Slots met last by attribute position and by element depth; reset when the table grows.
    static constexpr std::size_t kRecent = 32;
    Slot* m_recentAttribute[kRecent] = {};
    Slot* m_recentElement[kRecent] = {};

    // Open addressing, a power of two long, at most half full; it stops growing at
    // kMaxSlots (a hostile file may hold any number of names), later names are then
    // answered through m_spare.
    static constexpr std::size_t kMaxSlots = 8192;
    std::vector<Slot> m_slots;
    std::size_t m_used = 0;
    Slot m_spare;
};

} // namespace vemo
