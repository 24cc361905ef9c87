#pragma once

#include "Core/CPosOutputStream.h"

namespace zul {

class CDataBlock;

// Growable output kept as a list of contiguous chunks, so that written bytes
// never move. Ordinary small writes fill chunks of 2048 bytes; a single write
// that needs more gets a chunk of exactly its size and doubles the length of
// later chunks. Typical use: write a record, moveTo a CDataBlock, destroy.
class CMemoryWriteBuffer : public CPosOutputStream {
public:
    static constexpr int32_t kFirstChunkSize = 2048;

    CMemoryWriteBuffer() = default;
    CMemoryWriteBuffer(const CMemoryWriteBuffer&) = delete;
    CMemoryWriteBuffer& operator=(const CMemoryWriteBuffer&) = delete;
    ~CMemoryWriteBuffer() override { freeChunks(); }

    // Fails only when memory runs out or the buffer would pass 2 GiB; the
    // buffer is then unchanged.
    CError* write(const void* data, int32_t count) override;
    CError* getPosition(int64_t& position) override;
    // A position beyond the size is allowed: the next write extends the
    // buffer up to it, the gap reading as zero bytes.
    CError* setPosition(int64_t position) override;
    CError* getSize(int64_t& size) override;

    int32_t size() const { return m_size; }
    // Writes the size bytes to output, one write per chunk.
    CError* writeTo(COutputStream& output) const;
    // zlib's Adler-32 of the size bytes, from its initial value 1.
    uint32_t adler32() const;
    // Moves the contents into block, replacing what it held. With reset the
    // buffer is empty afterwards and reusable; without it the buffer is fit
    // only for destruction when it handed its first chunk over.
    CError* moveTo(CDataBlock& block, bool reset);
    void freeChunks();
    // Empties the buffer but keeps its chunks, so that a buffer refilled
    // with records of similar sizes takes no memory once warm.
    void clear();

    int chunkCount() const;
    int32_t chunkLength(int index) const;

private:
    struct Chunk {
        uint8_t* storage;
        int32_t start;
        int32_t length;
        Chunk* next;
    };

    static bool holds(const Chunk* chunk, int32_t byte)
    {
        return chunk && byte >= chunk->start && byte - chunk->start < chunk->length;
    }
    // Bytes of chunk below the size (chunks past the size hold none).
    int32_t filledBytes(const Chunk* chunk) const
    {
        const int32_t bytes = m_size - chunk->start;
        return bytes > chunk->length ? chunk->length : bytes;
    }
    // Makes the current chunk the one that holds byte, appending one when
    // none does; false when memory ran out.
    bool holdByte(int32_t byte);
    Chunk* appendChunk(Chunk* last, int32_t byte);

    Chunk* m_first = nullptr;
    int32_t m_size = 0;
    int32_t m_chunkSize = kFirstChunkSize;
    int32_t m_position = 0;
    Chunk* m_current = nullptr;
};

} // namespace zul
