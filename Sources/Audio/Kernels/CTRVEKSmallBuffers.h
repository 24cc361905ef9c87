#pragma once

#include <cstdint>

namespace zul {

// A kernel context's small slot buffers (a filter's lane states, a few
// hundred bytes each, kept by their module for the instance's life), side by
// side in 4 KB pages of the context's own instead of one by one among the C
// runtime's heap blocks: a block reads every band's states, and from the heap
// each sat on a page of its own among the graph's other blocks, a dozen
// pages an instance. Blocks are whole cache lines, up to kLargest bytes; a
// block given back serves the next request of its size in lines. One thread
// at a time, as the context.
class CTRVEKSmallBuffers {
public:
    static constexpr int32_t kLine = 64;
    static constexpr int32_t kLargest = 4 * kLine;
    static constexpr int32_t kPageBytes = 4096;

    CTRVEKSmallBuffers() = default;
    ~CTRVEKSmallBuffers();
    CTRVEKSmallBuffers(const CTRVEKSmallBuffers&) = delete;
    CTRVEKSmallBuffers& operator=(const CTRVEKSmallBuffers&) = delete;

    // Whether a buffer of byteSize bytes (above 0) comes from here.
    static bool serves(int32_t byteSize) { return byteSize > 0 && byteSize <= kLargest; }
    // A line-aligned buffer of byteSize bytes (served), or null without memory.
    void* take(int32_t byteSize);
    // A buffer from take with the same byteSize, back for the next of its size.
    void give(void* buffer, int32_t byteSize);
    // Pages taken from the heap so far.
    int32_t pageCount() const { return m_pageCount; }

private:
    // A free block's first word links the next free one of its size.
    struct FreeBlock {
        FreeBlock* next;
    };
    static int32_t linesOf(int32_t byteSize) { return (byteSize + kLine - 1) / kLine; }

    // Free blocks by their size in lines (index 0 unused).
    FreeBlock* m_free[kLargest / kLine + 1] = {};
    // A page's first line links the page taken before it.
    char* m_pages = nullptr;
    // The current page's next line and its end.
    char* m_next = nullptr;
    char* m_end = nullptr;
    int32_t m_pageCount = 0;
};

} // namespace zul
