/*
 * Exercises a byte buffer that keeps short contents inside the object and longer ones in a
 * separate block, together with the writer that fills it piece by piece. The tests build
 * predictable byte runs, pass them in by assign, copy, handover or the writer, and compare what
 * comes back with the source vector. Comparing data pointers tells a handover of storage from a
 * copy, and a counter of blocks taken shows whether a rewrite allocated.
 */
#include "Core/CDataBlock.h"

#include "Core/BlocksTaken.h"
#include "Core/CDataBlockWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zul {

namespace {

// Values count up from the seed and wrap at 256, so with seed 3 element 253 is 0 again.
std::vector<uint8_t> bytes(int count, uint8_t seed = 0)
{
    std::vector<uint8_t> out(count);
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(seed + i);
    return out;
}

std::vector<uint8_t> contentsOf(const CDataBlock& block)
{
    return std::vector<uint8_t>(block.data(), block.data() + block.size());
}

} // namespace

TEST(DataBlock, staysInlineUpTo32BytesAndTakesAnExactBlockBeyond)
{
    for (int count : {0, 1, 32, 33, 5000}) {
        std::vector<uint8_t> source = bytes(count, 7);
        CDataBlock block;
        ASSERT_TRUE(block.assign(source.data(), count));
        EXPECT_EQ(block.isInline(), count <= 32) << count;
        EXPECT_EQ(contentsOf(block), source) << count;
        if (count > 32) {
            // The block must come from the very size class that fits the count, so no slack is
            // asked for.
            EXPECT_EQ(blockClassOf(block.data()), sizeClassOf(count)) << count;
        }

        CDataBlock copy(block);
        EXPECT_EQ(contentsOf(copy), source);
        EXPECT_EQ(copy.isInline(), count <= 32);
        if (count) {
            EXPECT_NE(copy.data(), block.data());
        }
    }
    // The inline limit counts elements, not bytes: 16 doubles stay inside, the 17th forces a
    // block.
    CBuffer<double, 16> row;
    std::vector<double> values(17, 0.5);
    row.assign(values.data(), 16);
    EXPECT_TRUE(row.isInline());
    row.assign(values.data(), 17);
    EXPECT_FALSE(row.isInline());
}

TEST(DataBlock, reassignmentReleasesTheOldBlock)
{
    std::vector<uint8_t> large = bytes(100), small = bytes(10, 50);
    CDataBlock block(large.data(), 100);
    block.assign(small.data(), 10); // ASan reports the 100-byte block if it leaked
    EXPECT_TRUE(block.isInline());
    EXPECT_EQ(contentsOf(block), small);
    block = CDataBlock(large.data(), 100);
    // The source lies in the block being replaced, so the old storage must stay readable until
    // bytes 10 to 59 are copied.
    block.assign(block.data() + 10, 50); // a part of itself
    EXPECT_EQ(contentsOf(block), std::vector<uint8_t>(large.begin() + 10, large.begin() + 60));
}

TEST(DataBlock, storageChangesHandsWithoutCopies)
{
    std::vector<uint8_t> large = bytes(300, 1), small = bytes(20, 2);
    CDataBlock heap(large.data(), 300), inlined(small.data(), 20);
    const uint8_t* heapStorage = heap.data();

    CDataBlock taker;
    taker.takeOver(heap);
    EXPECT_EQ(taker.data(), heapStorage);
    EXPECT_EQ(heap.size(), 0);
    EXPECT_TRUE(heap.isInline());
    taker.takeOver(inlined); // frees the 300 bytes, copies the inline 20
    EXPECT_TRUE(taker.isInline());
    EXPECT_EQ(contentsOf(taker), small);

    // The adopted size is independent of the allocated one: 100 bytes are in use in a block of
    // 4000. Only the first byte is set, so only that one is compared later.
    uint8_t* adopted = static_cast<uint8_t*>(allocBlock(4000));
    adopted[0] = 0xAB;
    taker.adopt(adopted, 100);
    EXPECT_EQ(taker.data(), adopted);
    EXPECT_EQ(taker.size(), 100);

    CDataBlock detached;
    // Two objects now hold the same pointer, so detach must run before either lets go of it, or
    // the block would be freed twice.
    detached.adopt(taker.data(), taker.size());
    taker.detach(); // the storage now belongs to detached
    EXPECT_EQ(taker.data(), nullptr);
    EXPECT_EQ(taker.size(), 0);
    EXPECT_EQ(detached.data()[0], 0xAB);
    detached.releaseStorage();
    EXPECT_TRUE(detached.isInline());
    EXPECT_EQ(detached.size(), 0);
}

// Written piece by piece, a block keeps every byte as it moves to larger
// storage; written again, it takes no block once it has grown to the size.
TEST(DataBlockWriter, growsKeepingTheBytesAndTakesNoBlockOnceGrown)
{
    for (int total : {0, 20, 32, 33, 257, 5000, 70000}) {
        const std::vector<uint8_t> source = bytes(total, 3);
        CDataBlock block;
        // The writer lives only inside the lambda, so it is gone before the contents are read.
        // Pieces are 7 bytes with a shorter last one: 20 is written as 7, 7 and 6.
        auto writeAll = [&] {
            CDataBlockWriter writer(block);
            for (int at = 0; at < total; at += 7)
                ASSERT_EQ(writer.write(source.data() + at, total - at < 7 ? total - at : 7), nullptr);
        };
        writeAll();
        EXPECT_EQ(contentsOf(block), source) << total;
        EXPECT_EQ(block.isInline(), total <= 32) << total;
        const uint32_t before = blocksTaken();
        writeAll();
        EXPECT_EQ(blocksTaken() - before, 0u) << total;
        EXPECT_EQ(contentsOf(block), source) << total;
    }
}

} // namespace zul
