#include "Core/CMemoryWriteBuffer.h"

#include "Core/Allocator.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"

#include <climits>
#include <cstring>
#include <zlib.h>

namespace zul {

namespace {

CError* outOfMemory(int64_t bytes)
{
    return ZUL_ERROR(CString(), "@zulstr_CMemoryWriteBuffer_write_OutOfMemory Unable to allocate %1 bytes of memory.",
                     CString::fromInt64(bytes));
}

} // namespace

CMemoryWriteBuffer::Chunk* CMemoryWriteBuffer::appendChunk(Chunk* last, int32_t byte)
{
    const int32_t start = last ? last->start + last->length : 0;
    const int32_t need = byte - start + 1;
    int32_t length = m_chunkSize;
    if (need >= m_chunkSize) {
        length = need;
        if (m_chunkSize <= INT32_MAX / 2)
            m_chunkSize *= 2;
    }
    auto* chunk = static_cast<Chunk*>(allocBlock(sizeof(Chunk)));
    auto* storage = static_cast<uint8_t*>(allocBlock(static_cast<uint32_t>(length)));
    if (!chunk || !storage) {
        freeBlock(chunk);
        freeBlock(storage);
        return nullptr;
    }
    // Bytes skipped by setPosition read as zeros rather than old heap contents.
    std::memset(storage, 0, static_cast<size_t>(length));
    *chunk = Chunk{storage, start, length, nullptr};
    if (last)
        last->next = chunk;
    else
        m_first = chunk;
    return chunk;
}

bool CMemoryWriteBuffer::holdByte(int32_t byte)
{
    if (holds(m_current, byte))
        return true;
    Chunk* last = nullptr;
    for (Chunk* chunk = m_first; chunk; chunk = chunk->next) {
        if (holds(chunk, byte)) {
            m_current = chunk;
            return true;
        }
        last = chunk;
    }
    // Chunks are contiguous from 0, so one append always reaches byte.
    Chunk* added = appendChunk(last, byte);
    if (!added)
        return false;
    m_current = added;
    return true;
}

CError* CMemoryWriteBuffer::write(const void* data, int32_t count)
{
    if (count < 0)
        count = 0;
    const int64_t end = static_cast<int64_t>(m_position) + count;
    if (end > INT32_MAX)
        return outOfMemory(end);
    if (end > m_size) {
        if (!holdByte(static_cast<int32_t>(end - 1)))
            return outOfMemory(end);
        m_size = static_cast<int32_t>(end);
    }
    if (!holdByte(m_position))
        return outOfMemory(static_cast<int64_t>(m_position) + 1);
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (count > 0) {
        const int32_t offset = m_position - m_current->start;
        int32_t piece = m_current->length - offset;
        if (piece > count)
            piece = count;
        std::memcpy(m_current->storage + offset, bytes, static_cast<size_t>(piece));
        bytes += piece;
        count -= piece;
        m_position += piece;
        if (count > 0)
            m_current = m_current->next;
    }
    return nullptr;
}

CError* CMemoryWriteBuffer::getPosition(int64_t& position)
{
    position = m_position;
    return nullptr;
}

CError* CMemoryWriteBuffer::setPosition(int64_t position)
{
    if (position < 0 || position > INT32_MAX)
        return ZUL_ERROR(CString(),
                         "@zulstr_CMemoryWriteBuffer_setPosition_Range Position %1 lies outside a memory buffer.",
                         CString::fromInt64(position));
    m_position = static_cast<int32_t>(position);
    return nullptr;
}

CError* CMemoryWriteBuffer::getSize(int64_t& size)
{
    size = m_size;
    return nullptr;
}

CError* CMemoryWriteBuffer::writeTo(COutputStream& output) const
{
    for (const Chunk* chunk = m_first; chunk && chunk->start < m_size; chunk = chunk->next) {
        if (CError* error = output.write(chunk->storage, filledBytes(chunk)))
            return ZUL_ERROR_PASS(error, CString());
    }
    return nullptr;
}

uint32_t CMemoryWriteBuffer::adler32() const
{
    uLong sum = ::adler32(0L, Z_NULL, 0);
    for (const Chunk* chunk = m_first; chunk && chunk->start < m_size; chunk = chunk->next) {
        sum = ::adler32(sum, chunk->storage, static_cast<uInt>(filledBytes(chunk)));
    }
    return static_cast<uint32_t>(sum);
}

CError* CMemoryWriteBuffer::moveTo(CDataBlock& block, bool reset)
{
    if (m_size == 0) {
        block.releaseStorage();
        return nullptr;
    }
    if (m_size <= m_first->length) {
        // The common case: hand the one chunk over, or copy a few bytes into
        // the block's inline room.
        if (m_size > CDataBlock::kInlineCount) {
            block.adopt(m_first->storage, m_size);
        } else {
            block.allocate(m_size);
            std::memcpy(block.data(), m_first->storage, static_cast<size_t>(m_size));
            freeBlock(m_first->storage);
        }
        m_first->storage = nullptr;
        // Without storage the chunk list is no longer usable; empty it in
        // both modes so that a later write starts afresh.
        freeChunks();
        return nullptr;
    }
    CDataBlock joined;
    auto* target = joined.allocate(m_size);
    if (!target)
        return ZUL_ERROR(CString(),
                         "@zulstr_CMemoryWriteBuffer_moveTo_OutOfMemory Unable to allocate %1 bytes of memory.",
                         CString::fromInt(m_size));
    for (const Chunk* chunk = m_first; chunk && chunk->start < m_size; chunk = chunk->next)
        std::memcpy(target + chunk->start, chunk->storage, static_cast<size_t>(filledBytes(chunk)));
    block.takeOver(joined);
    if (reset) {
        for (Chunk* chunk = m_first; chunk; chunk = chunk->next)
            std::memset(chunk->storage, 0, static_cast<size_t>(chunk->length));
        m_size = 0;
        m_position = 0;
        m_current = m_first;
    }
    return nullptr;
}

void CMemoryWriteBuffer::clear()
{
    // Bytes a later setPosition skips must read as zeros again.
    for (Chunk* chunk = m_first; chunk && chunk->start < m_size; chunk = chunk->next)
        std::memset(chunk->storage, 0, static_cast<size_t>(filledBytes(chunk)));
    m_size = 0;
    m_position = 0;
    m_current = m_first;
}

void CMemoryWriteBuffer::freeChunks()
{
    Chunk* chunk = m_first;
    while (chunk) {
        Chunk* next = chunk->next;
        freeBlock(chunk->storage);
        freeBlock(chunk);
        chunk = next;
    }
    m_first = nullptr;
    m_current = nullptr;
    m_size = 0;
    m_position = 0;
}

int CMemoryWriteBuffer::chunkCount() const
{
    int count = 0;
    for (const Chunk* chunk = m_first; chunk; chunk = chunk->next)
        ++count;
    return count;
}

int32_t CMemoryWriteBuffer::chunkLength(int index) const
{
    const Chunk* chunk = m_first;
    for (int i = 0; chunk && i < index; ++i)
        chunk = chunk->next;
    return chunk ? chunk->length : 0;
}

} // namespace zul
