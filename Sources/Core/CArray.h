#pragma once

#include "Core/Allocator.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zul {

// Inline room of an array: 32 bytes as the 32-bit product lays them out, so a
// pointer array keeps up to seven elements inline (capacities 1, 3, 7) on
// every target and 64-bit test builds grow exactly like the product.
template <class T> constexpr int defaultInlineCount()
{
    return std::is_pointer<T>::value ? 8 : static_cast<int>(32 / sizeof(T));
}

// Grows an array's storage in 2n + 1 steps until it holds needed elements:
// inline while the capacity fits inlineCount, else a framework allocator
// block (resized with its contents once on the heap). Returns false and
// changes nothing when the heap has no block or the size overflows.
bool growArrayStorage(void*& data, int32_t& capacity, int32_t count, int32_t needed, void* inlineStorage,
                      int32_t inlineCount, int32_t elementSize);

// Array of plain elements with inline room. Capacities run 1, 3, 7, 15, ...;
// the storage never shrinks and never returns to the inline room once on the
// heap. A new array has no storage at all (data null, capacity 0).
template <class T, int InlineCount = defaultInlineCount<T>()> class CArray {
    static_assert(std::is_trivially_copyable<T>::value, "CArray holds plain elements; CPtrArray owns objects");
    static_assert(alignof(T) <= 8, "framework blocks are 8-byte aligned");

public:
    static constexpr int kInlineCount = InlineCount;

    CArray() = default;
    CArray(const CArray& other) { copyFrom(other); }
    CArray(CArray&& other) noexcept { takeFrom(other); }
    ~CArray() { releaseHeap(); }

    CArray& operator=(const CArray& other)
    {
        if (this != &other) {
            m_count = 0;
            copyFrom(other);
        }
        return *this;
    }
    CArray& operator=(CArray&& other) noexcept
    {
        if (this != &other) {
            releaseHeap();
            m_data = nullptr;
            m_capacity = 0;
            m_count = 0;
            takeFrom(other);
        }
        return *this;
    }

    int count() const { return m_count; }
    int capacity() const { return m_capacity; }
    bool isEmpty() const { return m_count == 0; }
    bool isInline() const { return m_data == inlineStorage(); }

    // Null until something was stored.
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    // Address of slot i, unchecked.
    T* itemAt(int i) { return m_data + i; }
    const T* itemAt(int i) const { return m_data + i; }
    T& operator[](int i) { return m_data[i]; }
    const T& operator[](int i) const { return m_data[i]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

    // Appends a copy of value; returns the new element, or null when the
    // storage could not grow (the array is then unchanged).
    T* add(const T& value)
    {
        T copy = value; // value may live in the storage that moves
        T* slot = append();
        if (slot)
            *slot = copy;
        return slot;
    }

    // Appends one zero-initialised element and returns it (null as in add).
    T* append()
    {
        if (m_count == m_capacity && !grow(m_count + 1))
            return nullptr;
        T* slot = m_data + m_count++;
        std::memset(static_cast<void*>(slot), 0, sizeof(T));
        return slot;
    }

    // Inserts a copy of value before slot index (0..count).
    T* insertAt(int index, const T& value)
    {
        T copy = value;
        if (!append())
            return nullptr;
        std::memmove(static_cast<void*>(m_data + index + 1), m_data + index, (m_count - 1 - index) * sizeof(T));
        m_data[index] = copy;
        return m_data + index;
    }

    // Removes slot index and closes the gap.
    void removeAt(int index)
    {
        std::memmove(static_cast<void*>(m_data + index), m_data + index + 1, (m_count - 1 - index) * sizeof(T));
        --m_count;
    }

    // Index of the first element equal to value, or -1.
    int indexOf(const T& value) const
    {
        for (int i = 0; i < m_count; ++i)
            if (m_data[i] == value)
                return i;
        return -1;
    }

    // Sets the count; new slots are zero, lowering keeps the storage.
    // Returns false (unchanged) when the storage could not grow.
    bool resize(int count)
    {
        if (count > m_capacity && !grow(count))
            return false;
        if (count > m_count)
            std::memset(static_cast<void*>(m_data + m_count), 0, (count - m_count) * sizeof(T));
        m_count = count;
        return true;
    }

    // Makes room for capacity elements, keeping the count; false (unchanged)
    // when the storage could not grow.
    bool reserve(int capacity) { return capacity <= m_capacity || grow(capacity); }

    void clear() { m_count = 0; }

private:
    T* inlineStorage() { return reinterpret_cast<T*>(m_inline); }
    const T* inlineStorage() const { return reinterpret_cast<const T*>(m_inline); }
    bool isOnHeap() const { return m_data && !isInline(); }
    void releaseHeap()
    {
        if (isOnHeap())
            freeBlock(m_data);
    }

    bool grow(int needed)
    {
        void* data = m_data;
        if (!growArrayStorage(data, m_capacity, m_count, needed, m_inline, InlineCount, sizeof(T)))
            return false;
        m_data = static_cast<T*>(data);
        return true;
    }

    void copyFrom(const CArray& other)
    {
        if (other.m_count > m_capacity && !grow(other.m_count))
            return;
        if (other.m_count)
            std::memcpy(static_cast<void*>(m_data), other.m_data, other.m_count * sizeof(T));
        m_count = other.m_count;
    }

    // Expects this array to have no storage.
    void takeFrom(CArray& other)
    {
        if (other.isOnHeap()) {
            m_data = other.m_data;
            m_capacity = other.m_capacity;
            m_count = other.m_count;
            other.m_data = nullptr;
            other.m_capacity = 0;
            other.m_count = 0;
            return;
        }
        copyFrom(other);
        other.m_count = 0;
    }

    int32_t m_count = 0;
    alignas(T) unsigned char m_inline[InlineCount > 0 ? InlineCount * sizeof(T) : 1];
    T* m_data = nullptr;
    int32_t m_capacity = 0;
};

} // namespace zul
