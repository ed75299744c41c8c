/*
 * Turns the raw bytes of a name into its interned atom, trying the cheapest source first: the slot
 * used last at that position or depth, then a private hash table, then Intern. Each slot also
 * keeps the node maker, looked up the first time an element of that name is created. Slot pointers
 * die when the table grows, so Insert clears the remembered ones.
 */
#include "LoadNames.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

namespace vemo {

CLoadNames::CLoadNames() : m_slots(256) {}

namespace {

bool Same(const char* text, std::size_t size, const std::string& name)
{
    return name.size() == size && std::memcmp(name.data(), text, size) == 0;
}

} // namespace

Name CLoadNames::GetAttribute(const char* text, std::size_t size, std::size_t position)
{
    // Positions 1 and 33 share an entry. That is harmless, as the bytes are compared before the
    // entry is used; a mismatch only costs the full lookup.
    Slot*& recent = m_recentAttribute[position % kRecent];
    if (recent && Same(text, size, *recent->name))
        return recent->name;
    Slot& slot = Find(text, size);
    // The spare slot is overwritten by the next name that misses the full table.
    recent = &slot == &m_spare ? nullptr : &slot;
    return slot.name;
}

CNode* CLoadNames::CreateNode(CNodeStore& store, const char* text, std::size_t size, int depth)
{
    Slot*& recent = m_recentElement[static_cast<std::size_t>(depth) % kRecent];
    Slot* slot = recent && Same(text, size, *recent->name) ? recent : &Find(text, size);
    if (!slot->maker)
        slot->maker = FindNodeMaker(slot->name);
    recent = slot == &m_spare ? nullptr : slot;
    return slot->maker(store, slot->name);
}

CLoadNames::Slot& CLoadNames::Find(const char* text, std::size_t size)
{
    // FNV-1a over the bytes.
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;

    const std::size_t mask = m_slots.size() - 1;
    // Probing wraps round at the end of the table. Names are never removed, so the first empty
    // slot proves the name is new, and a table at most half full has one.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (!slot.name)
            break;
        if (slot.hash == hash && slot.name->size() == size && std::memcmp(slot.name->data(), text, size) == 0)
            return slot;
    }
    const Name atom = Intern(std::string_view(text, size));
    if (Slot* slot = Insert(atom, hash))
        return *slot;
    m_spare = Slot{atom, nullptr, hash};
    return m_spare;
}

CLoadNames::Slot* CLoadNames::Insert(Name name, std::uint32_t hash)
{
    // With 256 slots, 128 names fit; the next makes 129 * 2 = 258 and doubles the table. At 8192
    // slots the limit is 4096 names, after which null sends Find to the spare slot.
    if ((m_used + 1) * 2 > m_slots.size()) {
        if (m_slots.size() >= kMaxSlots)
            return nullptr;
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        std::fill(std::begin(m_recentAttribute), std::end(m_recentAttribute), nullptr);
        std::fill(std::begin(m_recentElement), std::end(m_recentElement), nullptr);
        m_used = 0;
        // Reinserting cannot trigger another growth, as the doubled table is at most a quarter
        // full, so the result is not null. The makers found so far are carried over.
        for (const Slot& slot : old)
            if (slot.name)
                Insert(slot.name, slot.hash)->maker = slot.maker;
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    while (m_slots[i].name)
        i = (i + 1) & mask;
    m_slots[i] = Slot{name, nullptr, hash};
    ++m_used;
    return &m_slots[i];
}

} // namespace vemo
