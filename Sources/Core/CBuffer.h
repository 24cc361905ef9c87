#pragma once

#include "Core/Allocator.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zul {

// Exact-size element buffer with room for InlineCount elements inside the
// object. A buffer that copies its contents keeps them inline while they fit,
// else in a framework allocator block of exactly count elements; a buffer
// that adopts a block keeps that block as it is. The buffer points into
// itself while inline, so it must never be moved with memcpy.
template <class T, int InlineCount> class CBuffer {
    static_assert(std::is_trivially_copyable<T>::value, "CBuffer holds plain elements");
    static_assert(alignof(T) <= 8, "framework blocks are 8-byte aligned");

public:
    static constexpr int kInlineCount = InlineCount;

    CBuffer() = default;
    CBuffer(const T* items, int count) { assign(items, count); }
    CBuffer(const CBuffer& other) { assign(other.m_data, other.m_count); }
    CBuffer(CBuffer&& other) noexcept { takeOver(other); }
    ~CBuffer() { freeHeap(); }

    CBuffer& operator=(const CBuffer& other)
    {
        if (this != &other)
            assign(other.m_data, other.m_count);
        return *this;
    }
    CBuffer& operator=(CBuffer&& other) noexcept
    {
        if (this != &other)
            takeOver(other);
        return *this;
    }

    int count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    bool isInline() const { return m_data == inlineStorage(); }
    // Null only after detach.
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](int i) { return m_data[i]; }
    const T& operator[](int i) const { return m_data[i]; }

    // Replaces the contents with a copy of count items (items may point into
    // this buffer). Returns false, leaving the buffer empty, when the heap has
    // no block.
    bool assign(const T* items, int count)
    {
        if (items == m_data && count <= m_count && (isInline() || count == m_count)) {
            m_count = count;
            return true;
        }
        CBuffer copy;
        T* target = copy.allocate(count);
        if (count && !target) {
            releaseStorage();
            return false;
        }
        if (count)
            std::memcpy(static_cast<void*>(target), items, static_cast<size_t>(count) * sizeof(T));
        takeOver(copy);
        return true;
    }

    // Releases the old contents and provides uninitialised storage for
    // exactly count elements (inline when they fit). Returns the storage, or
    // null (buffer empty) when the heap has no block.
    T* allocate(int count)
    {
        releaseStorage();
        if (count <= InlineCount) {
            m_count = count;
            return m_data;
        }
        uint64_t bytes = static_cast<uint64_t>(count) * sizeof(T);
        void* block = bytes <= UINT32_MAX ? allocBlock(static_cast<uint32_t>(bytes)) : nullptr;
        if (!block)
            return nullptr;
        m_data = static_cast<T*>(block);
        m_count = count;
        return m_data;
    }

    // Changes the count without moving the elements when the storage (the
    // inline room, or the heap block's usable size) holds count elements:
    // kept elements stay, new ones are uninitialised. False, the buffer
    // unchanged, when it does not. Lets a buffer kept between uses take no
    // memory once it has grown to their size.
    bool resizeInPlace(int count)
    {
        if (count < 0 || count > room())
            return false;
        m_count = count;
        return true;
    }
    // Elements the storage holds without moving: the inline room, or what
    // the heap block holds (0 after detach).
    int room() const
    {
        if (!m_data)
            return 0;
        if (isInline())
            return InlineCount;
        const uint64_t elements = usableSizeOf(m_data) / sizeof(T);
        return elements > INT32_MAX ? INT32_MAX : static_cast<int>(elements);
    }

    // Releases the old contents and takes ownership of a framework allocator
    // block that holds count elements (the block may be larger).
    void adopt(T* block, int count)
    {
        releaseStorage();
        m_data = block;
        m_count = count;
    }

    // Moves other's contents here (a heap block without copying); other is
    // left empty.
    void takeOver(CBuffer& other)
    {
        if (&other == this)
            return;
        if (other.isInline()) {
            releaseStorage();
            std::memcpy(static_cast<void*>(m_inline), other.m_inline, static_cast<size_t>(other.m_count) * sizeof(T));
            m_count = other.m_count;
        } else {
            adopt(other.m_data, other.m_count);
        }
        other.m_data = other.inlineStorage();
        other.m_count = 0;
    }

    // Forgets the storage without freeing it (someone else took it over):
    // data null, count 0.
    void detach()
    {
        m_data = nullptr;
        m_count = 0;
    }

    // Frees a heap block (the inline room needs nothing) and leaves the
    // buffer empty and inline.
    void releaseStorage()
    {
        freeHeap();
        m_data = inlineStorage();
        m_count = 0;
    }

private:
    T* inlineStorage() { return reinterpret_cast<T*>(m_inline); }
    const T* inlineStorage() const { return reinterpret_cast<const T*>(m_inline); }
    void freeHeap()
    {
        if (m_data && !isInline())
            freeBlock(m_data);
    }

    alignas(T) unsigned char m_inline[InlineCount * sizeof(T)];
    T* m_data = inlineStorage();
    int32_t m_count = 0;
};

} // namespace zul
