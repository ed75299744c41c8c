#pragma once

#include "sof/framework/Export.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>

namespace Bill_Rcp::Service_Rcp {

// A new stamp, never answered before in this process; thread-safe.
CORVID_API std::uint64_t NewConditionStamp();

// Conditions of a lookup: project attribute name -> value. A hash map from text to text
// with a stamp that changes with every call that may change the map (any access that
// can write, even one that then does not), so a service that matched under the map can
// tell with one comparison that it still holds: the same map object with the same stamp
// has the same pairs. A copy gets a stamp of its own. The stamp changes at the access,
// not at the write: a reference or iterator kept from a writing access and written
// through after a lookup is not seen by the next lookup; write through what the access
// answers before asking.
class ConditionMap {
public:
    using Map = std::unordered_map<std::wstring, std::wstring>;
    using key_type = Map::key_type;
    using mapped_type = Map::mapped_type;
    using value_type = Map::value_type;
    using size_type = Map::size_type;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    ConditionMap() : m_stamp(NewConditionStamp()) {}
    ConditionMap(std::initializer_list<value_type> pairs) : m_map(pairs), m_stamp(NewConditionStamp()) {}
    ConditionMap(const ConditionMap& other) : m_map(other.m_map), m_stamp(NewConditionStamp()) {}
    ConditionMap(ConditionMap&& other) noexcept : m_map(std::move(other.m_map)), m_stamp(NewConditionStamp())
    {
        other.Touch();
    }
    ConditionMap& operator=(const ConditionMap& other)
    {
        m_map = other.m_map;
        Touch();
        return *this;
    }
    ConditionMap& operator=(ConditionMap&& other) noexcept
    {
        m_map = std::move(other.m_map);
        Touch();
        other.Touch();
        return *this;
    }
    ~ConditionMap() = default;

    // Reading.
    const Map& Pairs() const { return m_map; }
    size_type size() const { return m_map.size(); }
    bool empty() const { return m_map.empty(); }
    size_type count(const key_type& key) const { return m_map.count(key); }
    bool contains(const key_type& key) const { return m_map.count(key) != 0; }
    const_iterator find(const key_type& key) const { return m_map.find(key); }
    const mapped_type& at(const key_type& key) const { return m_map.at(key); }
    const_iterator begin() const { return m_map.begin(); }
    const_iterator end() const { return m_map.end(); }
    const_iterator cbegin() const { return m_map.cbegin(); }
    const_iterator cend() const { return m_map.cend(); }
    bool operator==(const ConditionMap& other) const { return m_map == other.m_map; }

    // Access that may write: each gives the map a new stamp.
    mapped_type& operator[](const key_type& key) { Touch(); return m_map[key]; }
    mapped_type& operator[](key_type&& key) { Touch(); return m_map[std::move(key)]; }
    mapped_type& at(const key_type& key) { Touch(); return m_map.at(key); }
    iterator find(const key_type& key) { Touch(); return m_map.find(key); }
    iterator begin() { Touch(); return m_map.begin(); }
    iterator end() { Touch(); return m_map.end(); }
    template <class... Args>
    std::pair<iterator, bool> emplace(Args&&... args) { Touch(); return m_map.emplace(std::forward<Args>(args)...); }
    std::pair<iterator, bool> insert(const value_type& pair) { Touch(); return m_map.insert(pair); }
    void insert(std::initializer_list<value_type> pairs) { Touch(); m_map.insert(pairs); }
    template <class M>
    std::pair<iterator, bool> insert_or_assign(const key_type& key, M&& value)
    {
        Touch();
        return m_map.insert_or_assign(key, std::forward<M>(value));
    }
    size_type erase(const key_type& key) { Touch(); return m_map.erase(key); }
    iterator erase(const_iterator at) { Touch(); return m_map.erase(at); }
    void clear() { Touch(); m_map.clear(); }

    std::uint64_t Stamp() const { return m_stamp; }

private:
    void Touch() { m_stamp = NewConditionStamp(); }

    Map m_map;
    std::uint64_t m_stamp;
};

} // namespace Bill_Rcp::Service_Rcp
