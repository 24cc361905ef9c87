/*
 * Serves small buffers by cutting them in sequence from heap pages and recycling returned ones
 * through a free list per size in lines. Pages go back to the heap only in the destructor, so no
 * buffer may outlive the object.
 */
#include "Audio/Kernels/CTRVEKSmallBuffers.h"

#include <new>

namespace zul {

namespace {

constexpr std::align_val_t kPageAlignment{CTRVEKSmallBuffers::kPageBytes};

char*& pageLink(char* page)
{
    return *reinterpret_cast<char**>(page);
}

} // namespace

CTRVEKSmallBuffers::~CTRVEKSmallBuffers()
{
    while (m_pages) {
        // The link lies inside the page, so it is read before the page is freed.
        char* before = pageLink(m_pages);
        ::operator delete(m_pages, kPageAlignment);
        m_pages = before;
    }
}

void* CTRVEKSmallBuffers::take(int32_t byteSize)
{
    const int32_t lines = linesOf(byteSize);
    if (FreeBlock* block = m_free[lines]) {
        m_free[lines] = block->next;
        return block;
    }
    const int32_t bytes = lines * kLine;
    if (m_end - m_next < bytes) {
        // The rest of the page stays unused: a new one starts at its second line.
        char* page = static_cast<char*>(::operator new(kPageBytes, kPageAlignment, std::nothrow));
        if (!page)
            return nullptr;
        pageLink(page) = m_pages;
        m_pages = page;
        m_next = page + kLine;
        m_end = page + kPageBytes;
        ++m_pageCount;
    }
    void* block = m_next;
    m_next += bytes;
    return block;
}

void CTRVEKSmallBuffers::give(void* buffer, int32_t byteSize)
{
    // Must give the same line count as at take: 100 bytes went out as 2 lines, so the block joins
    // list 2.
    const int32_t lines = linesOf(byteSize);
    auto* block = static_cast<FreeBlock*>(buffer);
    block->next = m_free[lines];
    m_free[lines] = block;
}

} // namespace zul
