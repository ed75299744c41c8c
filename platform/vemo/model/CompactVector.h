#pragma once

// A vector that is one pointer wide: its size and capacity live in the heap block in
// front of the elements, and an empty vector owns no block. The model's nodes hold
// three of them, and most nodes have no attributes, text or children. Elements must
// move without throwing. Platform-private.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace vemo {

template <class T>
class CompactVector {
    static_assert(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_assignable_v<T>);

public:
    CompactVector() = default;
    CompactVector(CompactVector&& other) noexcept : m_block(std::exchange(other.m_block, nullptr)) {}
    CompactVector& operator=(CompactVector&& other) noexcept
    {
        if (this != &other) {
            Free();
            m_block = std::exchange(other.m_block, nullptr);
        }
        return *this;
    }
    CompactVector(const CompactVector& other)
    {
        reserve(other.size());
        for (const T& value : other)
            emplace_back(value);
    }
    CompactVector& operator=(const CompactVector& other)
    {
        if (this != &other) {
            CompactVector copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    ~CompactVector() { Free(); }

    std::size_t size() const { return m_block ? Head()->size : 0; }
    std::size_t capacity() const { return m_block ? Head()->capacity : 0; }
    bool empty() const { return size() == 0; }
    T* data() { return m_block ? Items() : nullptr; }
    const T* data() const { return m_block ? Items() : nullptr; }
    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    T& operator[](std::size_t index) { return data()[index]; }
    const T& operator[](std::size_t index) const { return data()[index]; }
    T& back() { return data()[size() - 1]; }

    void reserve(std::size_t count)
    {
        if (count > capacity())
            Grow(count);
    }

    template <class... Args>
    T& emplace_back(Args&&... args)
    {
        // Built first: args may refer to an element that growing moves.
        T value(std::forward<Args>(args)...);
        if (size() == capacity())
            Grow(capacity() == 0 ? 1 : capacity() * 2);
        T* slot = Items() + Head()->size;
        new (slot) T(std::move(value));
        ++Head()->size;
        return *slot;
    }

    void insert(std::size_t index, T value)
    {
        emplace_back(std::move(value));
        std::rotate(begin() + index, end() - 1, end());
    }

    void erase(std::size_t index)
    {
        std::move(begin() + index + 1, end(), begin() + index);
        back().~T();
        --Head()->size;
    }

    // Frees the block.
    void clear() { Free(); }

private:
    struct Header {
        std::uint32_t size;
        std::uint32_t capacity;
    };
    static constexpr std::size_t kItems = (sizeof(Header) + alignof(T) - 1) / alignof(T) * alignof(T);

    Header* Head() const { return static_cast<Header*>(m_block); }
    T* Items() const { return reinterpret_cast<T*>(static_cast<char*>(m_block) + kItems); }

    void Grow(std::size_t count)
    {
        if (count > std::numeric_limits<std::uint32_t>::max())
            throw std::bad_alloc();
        void* block = ::operator new(kItems + count * sizeof(T));
        auto* head = static_cast<Header*>(block);
        head->size = static_cast<std::uint32_t>(size());
        head->capacity = static_cast<std::uint32_t>(count);
        T* items = reinterpret_cast<T*>(static_cast<char*>(block) + kItems);
        for (std::size_t i = 0; i < head->size; ++i) {
            new (items + i) T(std::move(Items()[i]));
            Items()[i].~T();
        }
        ::operator delete(m_block);
        m_block = block;
    }

    void Free() noexcept
    {
        if (!m_block)
            return;
        for (std::size_t i = 0; i < Head()->size; ++i)
            Items()[i].~T();
        ::operator delete(m_block);
        m_block = nullptr;
    }

    void* m_block = nullptr;
};

} // namespace vemo
