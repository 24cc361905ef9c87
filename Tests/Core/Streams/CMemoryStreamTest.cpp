/*
 * Checks the reader over a fixed piece of memory and the write buffer that collects output in
 * chunks. The reader tests pin down its bounds, its messages and the rule that a failed call
 * changes neither position nor target value. The buffer tests follow data from write through the
 * chunks to its two exits: writeTo, which sends the chunks to another stream, and moveTo, which
 * fills a data block. Chunk sizes matter throughout, because they decide how many writes reach the
 * stream and whether a block can take over storage or needs a copy.
 */
#include "Core/CDataBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "StreamTestSupport.h"

#include <zlib.h>

namespace zul {
namespace {

using test::Bytes;
using test::takeMessage;

// Each value equals its index, so the first byte read tells from which position it came.
const uint8_t kTen[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST(CMemoryReader, readAndConsumeStopAtTheEndAndKeepThePosition)
{
    struct Case {
        int32_t start;
        int32_t count;
        bool consume;
        const char* message; // null: success
    };
    // The range may end exactly at the size (4 + 6 = 10) but not beyond it (4 + 7 = 11). A
    // negative count fails even where the resulting position, 2 - 1 = 1, would lie inside the
    // data.
    const Case cases[] = {
        {0, 10, false, nullptr},
        {4, 6, true, nullptr},
        {10, 0, false, nullptr},
        {4, 7, false, "Premature end of memory resource while reading (pos 4, count 7, size 10)."},
        {4, 7, true, "Premature end of memory resource while consuming (pos 4, count 7, size 10)."},
        {2, -1, false, "Premature end of memory resource while reading (pos 2, count -1, size 10)."},
        {2, -1, true, "Premature end of memory resource while consuming (pos 2, count -1, size 10)."},
    };
    for (const Case& c : cases) {
        CMemoryReader reader(kTen, 10);
        ASSERT_OK(reader.setPosition(c.start));
        uint8_t out[16] = {};
        CError* error = c.consume ? reader.consume(c.count) : reader.read(out, c.count);
        int64_t position = -1;
        EXPECT_OK(reader.getPosition(position));
        if (c.message) {
            EXPECT_EQ(takeMessage(error), c.message);
            EXPECT_EQ(position, c.start);
        } else {
            EXPECT_EQ(takeMessage(error), "");
            EXPECT_EQ(position, c.start + c.count);
            // A read of zero bytes leaves nothing to compare, and with start 10 the index would
            // lie outside kTen.
            if (!c.consume && c.count > 0) {
                EXPECT_EQ(out[0], kTen[c.start]);
            }
        }
    }
}

TEST(CMemoryReader, setPositionAcceptsZeroToSizeOnly)
{
    CMemoryReader reader(kTen, 10);
    // The end itself is a valid position, but no byte lies there, so the data pointer is null.
    EXPECT_OK(reader.setPosition(10));
    EXPECT_EQ(reader.getDataPtr(), nullptr);
    EXPECT_EQ(takeMessage(reader.setPosition(11)), "Positioning beyond memory resource end (newpos 11, size 10).");
    EXPECT_EQ(takeMessage(reader.setPosition(-1)), "Positioning beyond memory resource end (newpos -1, size 10).");
    // A 64-bit position must not wrap onto a valid one.
    EXPECT_EQ(takeMessage(reader.setPosition((int64_t(1) << 32) + 3)),
              "Positioning beyond memory resource end (newpos 4294967299, size 10).");
    // The three refused moves must have left the position at 10. The 64-bit one would have landed
    // on 3 if only its low 32 bits had been used.
    int64_t position = 0, size = 0;
    EXPECT_OK(reader.getPosition(position));
    EXPECT_OK(reader.getSize(size));
    EXPECT_EQ(position, 10);
    EXPECT_EQ(size, 10);
    EXPECT_OK(reader.setPosition(3));
    EXPECT_EQ(reader.getDataPtr(), kTen + 3);
}

TEST(CMemoryReader, readStreamedClampsAndNeverFails)
{
    CMemoryReader reader(kTen, 10);
    uint8_t out[16];
    // Asking for 16 yields the 10 bytes available, and asking again at the end yields 0 without an
    // error. An exact read of 0 bytes is fine there as well.
    int32_t count = 16;
    EXPECT_OK(reader.readStreamed(out, &count));
    EXPECT_EQ(count, 10);
    count = 4;
    EXPECT_OK(reader.readStreamed(out, &count));
    EXPECT_EQ(count, 0);
    EXPECT_OK(reader.read(out, 0));
}

TEST(CMemoryReader, integersAreLittleEndianAndAFailedReadKeepsTheValue)
{
    CMemoryWriteBuffer buffer;
    EXPECT_OK(buffer.writeInt(0x01020304));
    EXPECT_OK(buffer.writeInt(-2));
    EXPECT_OK(buffer.writeDouble(1.0));
    test::CRecordingStream out;
    EXPECT_OK(buffer.writeTo(out));
    // In order: 0x01020304 with its low byte first, -2 as FFFFFFFE in two's complement, and 1.0 as
    // the IEEE double 3FF0000000000000.
    const Bytes expected = {4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    EXPECT_EQ(out.bytes, expected);

    // Only 10 of the 16 bytes are offered. The two integers use 8, and the 2 left are too few for
    // a double or another integer, so both reads fail and must keep 7.5 and 42.
    CMemoryReader reader(out.bytes.data(), 10);
    int32_t value = 0;
    EXPECT_OK(reader.readInt(value));
    EXPECT_EQ(value, 0x01020304);
    EXPECT_OK(reader.readInt(value));
    EXPECT_EQ(value, -2);
    double real = 7.5;
    EXPECT_NE(takeMessage(reader.readDouble(real)), "");
    EXPECT_EQ(real, 7.5);
    value = 42;
    EXPECT_NE(takeMessage(reader.readInt(value)), "");
    EXPECT_EQ(value, 42);
}

TEST(CMemoryWriteBuffer, chunksGrowAsSpecified)
{
    CMemoryWriteBuffer ones;
    // 2048 single bytes exactly fill the first chunk, and the next byte opens a second one.
    for (int i = 0; i < 2048; ++i)
        EXPECT_OK(ones.write("x", 1));
    EXPECT_EQ(ones.chunkCount(), 1);
    EXPECT_OK(ones.write("y", 1));
    EXPECT_EQ(ones.chunkCount(), 2);
    // The length of a chunk is its capacity, not its fill: this one holds a single byte.
    EXPECT_EQ(ones.chunkLength(1), 2048);

    const Bytes big = test::pseudoRandomBytes(5000, 1);
    CMemoryWriteBuffer single;
    // A write larger than the usual chunk gets one chunk of its full 5000 bytes instead of being
    // split.
    EXPECT_OK(single.write(big.data(), 5000));
    EXPECT_EQ(single.chunkCount(), 1);
    EXPECT_EQ(single.chunkLength(0), 5000);
    EXPECT_OK(single.write("z", 1)); // the raised chunk size shows in the next chunk
    EXPECT_EQ(single.chunkLength(1), 4096);
}

TEST(CMemoryWriteBuffer, overwritesAndGapsKeepTheHighestEnd)
{
    CMemoryWriteBuffer buffer;
    const Bytes data = test::pseudoRandomBytes(3000, 2);
    EXPECT_OK(buffer.write(data.data(), 3000));
    // Overwriting bytes 2040 to 2055 lies within the 3000 already written, so the size must not
    // change, although the write position now stands below the end.
    EXPECT_OK(buffer.setPosition(2040)); // across the chunk border
    EXPECT_OK(buffer.write("ABCDEFGHIJKLMNOP", 16));
    EXPECT_EQ(buffer.size(), 3000);
    // Writing beyond the end is allowed. Bytes 3000 to 3009 become zeros and the one byte at 3010
    // makes the size 3011, which resize reproduces in the expected data.
    EXPECT_OK(buffer.setPosition(3010));
    EXPECT_OK(buffer.write("Z", 1));
    EXPECT_EQ(buffer.size(), 3011);

    Bytes expected = data;
    std::copy_n("ABCDEFGHIJKLMNOP", 16, expected.begin() + 2040);
    expected.resize(3011, 0);
    expected[3010] = 'Z';
    test::CRecordingStream out;
    EXPECT_OK(buffer.writeTo(out));
    EXPECT_EQ(out.bytes, expected);
    // The checksum runs over all chunks and the zero-filled gap, and must equal one taken over the
    // same bytes in a single piece.
    EXPECT_EQ(buffer.adler32(), ::adler32(1, expected.data(), static_cast<uInt>(expected.size())));
}

TEST(CMemoryWriteBuffer, writeToWritesOncePerChunkAndPassesFailures)
{
    CMemoryWriteBuffer buffer;
    // Each source vector is gone after its statement, so the buffer has to copy what it is given.
    for (int i = 0; i < 3; ++i)
        EXPECT_OK(buffer.write(test::pseudoRandomBytes(1000, i).data(), 1000));
    test::CRecordingStream out;
    EXPECT_OK(buffer.writeTo(out));
    // The third piece is split, 48 bytes filling the first chunk and 952 going into the second.
    // Only the filled part of the last chunk is written.
    EXPECT_EQ(out.writes, (std::vector<int32_t>{2048, 952}));
    // A budget of 100 cannot take the first chunk of 2048 bytes. The stream's message stays on the
    // first line, and the text must also mention the buffer the error passed through.
    test::CRecordingStream full(100);
    const std::string text = test::takeText(buffer.writeTo(full));
    EXPECT_EQ(text.substr(0, text.find('\n')), "Recording stream is full.");
    EXPECT_NE(text.find("CMemoryWriteBuffer"), std::string::npos);
}

TEST(CMemoryWriteBuffer, moveToHandsOverOrCopies)
{
    struct Case {
        int pieces;
        int32_t pieceSize;
        bool inlineResult;
        bool handedOver; // the block holds the chunk's own storage
    };
    // 20 bytes fit into the block itself. A lone larger chunk can be given away whole, whether 100
    // or 3000 bytes, but three writes of 1000 span two chunks and have to be joined in new
    // storage.
    const Case cases[] = {{1, 20, true, false}, {1, 100, false, true}, {3, 1000, false, false}, {1, 3000, false, true}};
    for (const Case& c : cases) {
        CMemoryWriteBuffer buffer;
        Bytes expected;
        for (int i = 0; i < c.pieces; ++i) {
            const Bytes piece = test::pseudoRandomBytes(static_cast<size_t>(c.pieceSize), i + 7);
            EXPECT_OK(buffer.write(piece.data(), c.pieceSize));
            expected.insert(expected.end(), piece.begin(), piece.end());
        }
        CDataBlock block;
        block.assign(reinterpret_cast<const uint8_t*>("old contents"), 12);
        EXPECT_OK(buffer.moveTo(block, true));
        EXPECT_EQ(test::blockBytes(block), expected);
        EXPECT_EQ(block.isInline(), c.inlineResult);
        if (c.handedOver) {
            EXPECT_GE(usableSizeOf(block.data()), static_cast<uint32_t>(c.pieceSize));
        }
        // The reset must work on each path, including the one where the chunk's storage now
        // belongs to the block; writing again shows that the buffer no longer uses it.
        EXPECT_EQ(buffer.size(), 0);
        // A reset buffer is reusable.
        EXPECT_OK(buffer.write("again", 5));
        CDataBlock second;
        EXPECT_OK(buffer.moveTo(second, false));
        EXPECT_EQ(test::blockBytes(second), (Bytes{'a', 'g', 'a', 'i', 'n'}));
    }
}

TEST(CMemoryWriteBuffer, moveToOfAnEmptyBufferEmptiesTheBlock)
{
    CMemoryWriteBuffer buffer;
    CDataBlock block;
    // The block starts with contents, so a moveTo that merely did nothing would be noticed.
    const Bytes old = test::pseudoRandomBytes(100, 3);
    block.assign(old.data(), 100);
    EXPECT_OK(buffer.moveTo(block, false));
    EXPECT_EQ(block.size(), 0);
}

TEST(CMemoryWriteBuffer, moveToWithoutResetOfSeveralChunksKeepsTheContents)
{
    CMemoryWriteBuffer buffer;
    const Bytes data = test::pseudoRandomBytes(5000, 4);
    // Writing in pieces spreads the data over several chunks, so the block receives a joined copy.
    // Without a reset the buffer must still give out all 5000 bytes afterwards.
    for (int i = 0; i < 5; ++i)
        EXPECT_OK(buffer.write(data.data() + 1000 * i, 1000));
    CDataBlock block;
    EXPECT_OK(buffer.moveTo(block, false));
    EXPECT_EQ(test::blockBytes(block), data);
    test::CRecordingStream out;
    EXPECT_OK(buffer.writeTo(out));
    EXPECT_EQ(out.bytes, data);
}

} // namespace
} // namespace zul
