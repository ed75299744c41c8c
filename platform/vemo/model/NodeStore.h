#pragma once

// Where the nodes of one tree live: node objects, their lists and their texts are carved
// out of large blocks, and the whole tree goes at once when the last owner lets go of
// the store (closing a project is one release, however many nodes it has). Nothing in a
// store is freed on its own: a node taken out of its tree, a text replaced by a longer
// one, a list that grew stay where they were until the store goes, so every pointer
// handed out stays valid as long as the project. A store is used by one thread at a time,
// as the project that owns it. Platform-private.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace vemo {

class CLoadBuffer;

class CNodeStore : public std::enable_shared_from_this<CNodeStore> {
public:
    static std::shared_ptr<CNodeStore> Create();
    ~CNodeStore();
    CNodeStore(const CNodeStore&) = delete;
    CNodeStore& operator=(const CNodeStore&) = delete;

    // Memory for an object of that size and alignment (at most alignof(max_align_t)),
    // valid as long as the store. Running out of memory throws std::bad_alloc.
    void* Allocate(std::size_t size, std::size_t align = alignof(void*))
    {
        std::size_t at = (m_used + align - 1) & ~(align - 1);
        if (at + size > m_size)
            return AllocateSlow(size, align);
        m_used = at + size;
        return m_block + at;
    }
    char* AllocateBytes(std::size_t size) { return static_cast<char*>(Allocate(size, 1)); }

    // Keeps another store alive as long as this one: nodes of that store have been moved
    // into a tree of this one. False (and nothing kept) when that store keeps this one,
    // directly or through others: the caller then copies instead.
    bool Keep(const std::shared_ptr<CNodeStore>& other);
    // Keeps the pages of a file read into nodes: texts of the tree point into them.
    void Keep(std::unique_ptr<CLoadBuffer> buffer);

    // Bytes taken from the system for this store (blocks and kept pages), for tests.
    std::size_t Reserved() const { return m_reserved; }

private:
    CNodeStore() = default;
    void* AllocateSlow(std::size_t size, std::size_t align);
    bool Reaches(const CNodeStore* target) const;

    char* m_block = nullptr; // the block allocations are carved from
    std::size_t m_used = 0;
    std::size_t m_size = 0;
    std::size_t m_nextBlock = 16 * 1024;
    std::size_t m_reserved = 0;
    std::vector<void*> m_blocks;
    std::vector<std::shared_ptr<CNodeStore>> m_kept;
    std::vector<std::unique_ptr<CLoadBuffer>> m_buffers;
};

} // namespace vemo
