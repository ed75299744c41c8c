#include "NodeStore.h"

#include "LoadBuffer.h"
#include "Node.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace vemo {

namespace {

// Blocks grow from 16 KiB (a new project's few hundred nodes) to 1 MiB (a large file's
// hundreds of thousands); an allocation above a quarter of the current block size gets
// a block of its own.
constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

} // namespace

std::shared_ptr<CNodeStore> CNodeStore::Create()
{
    return std::shared_ptr<CNodeStore>(new CNodeStore());
}

CNodeStore::~CNodeStore()
{
    // Positions remembered by node address (the child walks of BillNodeBase.cpp) must not
    // match a node that a later store puts at the same address.
    CNode::TouchStructure();
    for (void* block : m_blocks)
        std::free(block);
}

void* CNodeStore::AllocateSlow(std::size_t size, std::size_t align)
{
    if (size > m_nextBlock / 4) {
        // Its own block, kept out of the way of the current one.
        void* block = std::malloc(size + align);
        if (!block)
            throw std::bad_alloc();
        m_blocks.push_back(block);
        m_reserved += size + align;
        const auto address = reinterpret_cast<std::uintptr_t>(block);
        return reinterpret_cast<void*>((address + align - 1) & ~(std::uintptr_t{align} - 1));
    }
    void* block = std::malloc(m_nextBlock);
    if (!block)
        throw std::bad_alloc();
    m_blocks.push_back(block);
    m_reserved += m_nextBlock;
    m_block = static_cast<char*>(block);
    m_size = m_nextBlock;
    m_used = 0;
    m_nextBlock = std::min(m_nextBlock * 2, kLargestBlock);
    return Allocate(size, align);
}

bool CNodeStore::Reaches(const CNodeStore* target) const
{
    if (this == target)
        return true;
    for (const auto& kept : m_kept)
        if (kept->Reaches(target))
            return true;
    return false;
}

bool CNodeStore::Keep(const std::shared_ptr<CNodeStore>& other)
{
    if (!other || other.get() == this)
        return true;
    if (std::find(m_kept.begin(), m_kept.end(), other) != m_kept.end())
        return true;
    if (other->Reaches(this))
        return false;
    m_kept.push_back(other);
    return true;
}

void CNodeStore::Keep(std::unique_ptr<CLoadBuffer> buffer)
{
    if (!buffer)
        return;
    m_reserved += buffer->size();
    m_buffers.push_back(std::move(buffer));
}

} // namespace vemo
