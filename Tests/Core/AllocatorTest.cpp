#include "Core/Allocator.h"
#include "Core/BlockPoisoning.h"
#include "Core/CSmallBlockPool.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace zul {

namespace {

uintptr_t addressOf(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

void fill(void* block, uint32_t size, uint8_t seed)
{
    uint8_t* bytes = static_cast<uint8_t*>(block);
    for (uint32_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
}

bool holds(const void* block, uint32_t size, uint8_t seed)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    for (uint32_t i = 0; i < size; ++i)
        if (bytes[i] != static_cast<uint8_t>(seed + i * 7))
            return false;
    return true;
}

// A process-wide object of another file, built and destroyed with default
// priority: the pools must exist before it allocates and still exist when it
// frees (else ASan reports a leak or a use after free at exit).
struct EarlyUser {
    EarlyUser() : block(allocBlock(24)) { fill(block, 32, 5); }
    ~EarlyUser() { freeBlock(block); }
    void* block;
} g_earlyUser;

} // namespace

TEST(Allocator, poolsOutliveOtherProcessWideObjects)
{
    EXPECT_EQ(blockClassOf(g_earlyUser.block), 1);
    EXPECT_TRUE(holds(g_earlyUser.block, 32, 5));
}

TEST(Allocator, requestSizesMapToTheirClasses)
{
    struct Case {
        uint32_t size;
        int sizeClass;
        uint32_t usable;
    };
    const Case cases[] = {{0, 0, 16},           {1, 0, 16},        {16, 0, 16},       {17, 1, 32},
                          {32, 1, 32},          {33, 2, 48},       {100, 6, 112},     {2032, 126, 2032},
                          {2033, 127, 2048},    {4080, 254, 4080}, {4081, 255, 4081}, {5000, 255, 5000},
                          {100000, 255, 100000}};
    for (const Case& c : cases) {
        void* block = allocBlock(c.size);
        ASSERT_NE(block, nullptr) << c.size;
        EXPECT_EQ(addressOf(block) % 8, 0u) << c.size;
        EXPECT_EQ(sizeClassOf(c.size), c.sizeClass) << c.size;
        EXPECT_EQ(blockClassOf(block), c.sizeClass) << c.size;
        EXPECT_EQ(usableSizeOf(block), c.usable) << c.size;
        fill(block, c.usable, 3); // every usable byte may be written (ASan checks large blocks)
        freeBlock(block);
    }
}

TEST(Allocator, freedClassBlockIsReusedAndNullIsIgnored)
{
    freeBlock(nullptr);
    void* block = allocBlock(700);
    freeBlock(block);
    EXPECT_EQ(allocBlock(700), block);
    freeBlock(block);
}

TEST(Allocator, largeBlockFindsItsHeapAddressAtEveryOffset)
{
    const uint32_t size = 5000;
    std::vector<uint8_t> heap(size + 13 + 8);
    for (int offset = 0; offset < 8; ++offset) {
        uint8_t* m = heap.data() + offset;
        uint8_t* block = placeLargeBlock(m, size);
        EXPECT_EQ(addressOf(block) % 8, 0u) << offset;
        EXPECT_GE(block, m + 6) << offset;
        EXPECT_LE(block, m + 13) << offset;
        EXPECT_EQ(block[-1], kLargeBlockMark) << offset;
        EXPECT_EQ(usableSizeOf(block), size) << offset;
        EXPECT_EQ(largeBlockOrigin(block), m) << offset;
        EXPECT_LE(block + size, m + size + 13) << offset;
    }
}

TEST(Allocator, reallocKeepsTheCommonPrefix)
{
    struct Case {
        uint32_t from;
        uint32_t to;
        int sizeClass;
        uint32_t kept;
    };
    const Case cases[] = {
        {100, 50, 3, 50}, {100, 5000, 255, 112}, {100, 0, 0, 0}, {5000, 100, 6, 100}, {5000, 9000, 255, 5000}};
    for (const Case& c : cases) {
        void* old = allocBlock(c.from);
        fill(old, usableSizeOf(old), 11);
        void* fresh = reallocBlock(old, c.to);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(blockClassOf(fresh), c.sizeClass) << c.from << " -> " << c.to;
        EXPECT_TRUE(holds(fresh, c.kept, 11)) << c.from << " -> " << c.to;
        freeBlock(fresh);
    }
    void* fromNull = reallocBlock(nullptr, 40);
    EXPECT_EQ(blockClassOf(fromNull), 2);
    freeBlock(fromNull);
}

// Pools are built privately here, so the counts start from a fresh pool.
TEST(SmallBlockPool, refillsGrowGeometricallyUpToTheLimit)
{
    struct Case {
        int sizeClass;
        int limit;
    };
    for (const Case& c : {Case{0, 128}, Case{100, 128}, Case{126, 128}, Case{127, 64}, Case{200, 64}, Case{254, 64}}) {
        CSmallBlockPool pool(c.sizeClass);
        EXPECT_EQ(pool.refillLimit(), c.limit);
        EXPECT_EQ(pool.stride(), 16 * c.sizeClass + 24);
        std::vector<int> refillSizes;
        std::vector<void*> blocks;
        while (refillSizes.size() < 10) {
            int chunks = pool.chunkCount();
            int nextCount = pool.nextRefillCount();
            blocks.push_back(pool.allocate());
            if (pool.chunkCount() != chunks)
                refillSizes.push_back(nextCount);
            else
                ASSERT_FALSE(refillSizes.empty());
        }
        std::vector<int> expected;
        for (int n = 1; expected.size() < 10; n = n < c.limit ? 2 * n : n)
            expected.push_back(n);
        EXPECT_EQ(refillSizes, expected) << "class " << c.sizeClass;

        std::set<void*> distinct(blocks.begin(), blocks.end());
        EXPECT_EQ(distinct.size(), blocks.size());
        for (void* block : blocks) {
            ASSERT_EQ(addressOf(block) % 8, 0u);
            ASSERT_EQ(blockClassOf(block), c.sizeClass);
        }
        fill(blocks.back(), classBlockSize(c.sizeClass), 1);
    }
}

TEST(SmallBlockPool, sixthRefillOfClass200Makes32AndLaterOnes64)
{
    CSmallBlockPool pool(200);
    std::vector<int> counts;
    for (int refill = 0; refill < 9; ++refill) {
        counts.push_back(pool.nextRefillCount());
        int chunks = pool.chunkCount();
        while (pool.chunkCount() == chunks)
            pool.allocate();
    }
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 4, 8, 16, 32, 64, 64, 64}));
}

TEST(SmallBlockPool, blocksOfOneChunkLieOneStrideApart)
{
    CSmallBlockPool pool(5);
    pool.allocate();                                          // first refill: 1 block
    uint8_t* second = static_cast<uint8_t*>(pool.allocate()); // second refill: 2 blocks
    uint8_t* third = static_cast<uint8_t*>(pool.allocate());
    EXPECT_EQ(pool.chunkCount(), 2);
    EXPECT_EQ(third - second, pool.stride());
    fill(second, classBlockSize(5), 9);
    EXPECT_EQ(blockClassOf(third), 5); // the block's bytes did not run into the next class byte
}

TEST(Allocator, zlibHooksServeDeflateAndInflate)
{
    std::vector<uint8_t> input(20000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<uint8_t>((i * i) % 251);

    z_stream deflater{};
    deflater.zalloc = zlibAlloc;
    deflater.zfree = zlibFree;
    ASSERT_EQ(deflateInit(&deflater, Z_DEFAULT_COMPRESSION), Z_OK);
    std::vector<uint8_t> packed(deflateBound(&deflater, static_cast<uLong>(input.size())));
    deflater.next_in = input.data();
    deflater.avail_in = static_cast<uInt>(input.size());
    deflater.next_out = packed.data();
    deflater.avail_out = static_cast<uInt>(packed.size());
    ASSERT_EQ(deflate(&deflater, Z_FINISH), Z_STREAM_END);
    packed.resize(deflater.total_out);
    deflateEnd(&deflater);

    z_stream inflater{};
    inflater.zalloc = zlibAlloc;
    inflater.zfree = zlibFree;
    ASSERT_EQ(inflateInit(&inflater), Z_OK);
    std::vector<uint8_t> output(input.size());
    inflater.next_in = packed.data();
    inflater.avail_in = static_cast<uInt>(packed.size());
    inflater.next_out = output.data();
    inflater.avail_out = static_cast<uInt>(output.size());
    ASSERT_EQ(inflate(&inflater, Z_FINISH), Z_STREAM_END);
    inflateEnd(&inflater);
    EXPECT_EQ(output, input);

    void* block = zlibAlloc(nullptr, 3, 5);
    EXPECT_EQ(blockClassOf(block), 0);
    zlibFree(nullptr, block);
    EXPECT_EQ(zlibAlloc(nullptr, 0x10000, 0x10000), nullptr); // 2^32 bytes do not fit the request size
}

// Producers allocate blocks of assorted classes and stamp them; consumers on
// other threads check the stamps and free the blocks, so blocks freed by one
// thread are popped by another while all of them also churn their own.
TEST(Allocator, blocksCrossThreadsUnderHeavyTraffic)
{
    const uint32_t sizes[] = {1, 16, 24, 48, 100, 256, 1000, 4080, 5000};
    const int kThreads = 4;
    const int kBlocksPerThread = 20000;

    struct Item {
        void* block;
        uint32_t size;
        uint8_t seed;
    };
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Item> queue;
    int producersLeft = kThreads;
    std::atomic<int> corrupted{0};

    auto producer = [&](int id) {
        std::vector<void*> own;
        for (int i = 0; i < kBlocksPerThread; ++i) {
            uint32_t size = sizes[(i + id) % 9];
            uint8_t seed = static_cast<uint8_t>(i * 13 + id);
            void* block = allocBlock(size);
            fill(block, size, seed);
            void* local = allocBlock(sizes[i % 9]);
            own.push_back(local);
            if (own.size() > 8) {
                freeBlock(own.front());
                own.erase(own.begin());
            }
            std::lock_guard<std::mutex> lock(mutex);
            queue.push_back({block, size, seed});
            ready.notify_one();
        }
        for (void* block : own)
            freeBlock(block);
        std::lock_guard<std::mutex> lock(mutex);
        --producersLeft;
        ready.notify_all();
    };
    auto consumer = [&] {
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [&] { return !queue.empty() || producersLeft == 0; });
            if (queue.empty())
                return;
            Item item = queue.front();
            queue.pop_front();
            lock.unlock();
            if (!holds(item.block, item.size, item.seed))
                ++corrupted;
            freeBlock(item.block);
        }
    };

    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(producer, i);
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(consumer);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(corrupted.load(), 0);
}

#if defined(ZUL_POISONS_FREE_BLOCKS)
// The sanitizer sees framework memory: a block on a free list is poisoned
// over its usable bytes (its class byte stays readable for freeBlock) and
// addressable again once it is handed out.
TEST(Allocator, freeBlocksArePoisonedUntilTakenAgain)
{
    for (uint32_t size : {1u, 48u, 1000u, 4080u}) {
        uint8_t* block = static_cast<uint8_t*>(allocBlock(size));
        uint32_t usable = usableSizeOf(block);
        EXPECT_EQ(__asan_region_is_poisoned(block, usable), nullptr) << size;
        freeBlock(block);
        EXPECT_TRUE(__asan_address_is_poisoned(block)) << size;
        EXPECT_TRUE(__asan_address_is_poisoned(block + usable - 1)) << size;
        EXPECT_FALSE(__asan_address_is_poisoned(block - 1)) << size;
        uint8_t* again = static_cast<uint8_t*>(allocBlock(size));
        EXPECT_EQ(again, block) << size; // the list hands the last freed block out first
        EXPECT_EQ(__asan_region_is_poisoned(again, usable), nullptr) << size;
        freeBlock(again);
    }
}

// A refill's blocks that wait on the list are poisoned from the start.
TEST(SmallBlockPool, blocksOfAFreshChunkArePoisonedUntilTaken)
{
    CSmallBlockPool pool(3);
    pool.allocate();
    uint8_t* second = static_cast<uint8_t*>(pool.allocate()); // the second refill makes two
    uint8_t* waiting = second + pool.stride();
    EXPECT_EQ(__asan_region_is_poisoned(second, classBlockSize(3)), nullptr);
    EXPECT_TRUE(__asan_address_is_poisoned(waiting));
    EXPECT_EQ(pool.allocate(), waiting);
    EXPECT_EQ(__asan_region_is_poisoned(waiting, classBlockSize(3)), nullptr);
}

TEST(AllocatorDeathTest, readingAFreedBlockIsReported)
{
    volatile uint8_t* block = static_cast<uint8_t*>(allocBlock(40));
    block[3] = 7;
    freeBlock(const_cast<uint8_t*>(block));
    EXPECT_DEATH((void)block[3], "use-after-poison");
}
#endif

} // namespace zul
