#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Processes/CAudioGraphArena.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Processes/CAudioProcessLineBlock.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Audio/Processes/CModNode.h"
#include "Core/CError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

using namespace zul;

namespace {

// Records as the graph's are made, a port's size and a process's.
struct BlockRecord : CAudioProcessLineBlock {
    char bytes[600];
};
struct ProcessRecord : CAudioProcessLineBlock {
    char bytes[2000];
};

constexpr size_t kSmallestRegion = (CAudioGraphArena::kMaxLines + 2) * CAudioGraphArena::kLine;

bool lineAligned(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) % CAudioGraphArena::kLine == 0;
}

struct ArenaHolder {
    CAudioGraphArena* arena;
    explicit ArenaHolder(size_t bytes) : arena(CAudioGraphArena::create(bytes)) {}
    ~ArenaHolder()
    {
        if (arena)
            arena->release();
    }
};

} // namespace

TEST(GraphArenaTest, BlocksAreLinesAndAGivenBlockServesTheNextRequestOfItsSize)
{
    ArenaHolder held(64 * 1024);
    CAudioGraphArena& arena = *held.arena;
    void* first = arena.take(100);
    void* second = arena.take(100);
    void* larger = arena.take(1000);
    for (void* block : {first, second, larger}) {
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(lineAligned(block));
        EXPECT_TRUE(arena.contains(block));
        EXPECT_EQ(CAudioGraphArena::ownerOf(block), &arena);
    }
    // Side by side, a header line before each.
    EXPECT_EQ(static_cast<char*>(second) - static_cast<char*>(first), 3 * 64);
    CAudioGraphArena::give(first);
    const size_t used = arena.bytesUsed();
    void* another = arena.take(1000);
    EXPECT_NE(another, first);
    EXPECT_EQ(arena.take(120), first);
    EXPECT_EQ(arena.bytesUsed(), used + 17 * 64);
    EXPECT_EQ(arena.take(0), nullptr);
    EXPECT_EQ(arena.take(CAudioGraphArena::kMaxLines * 64 + 1), nullptr);
    for (void* block : {first, second, larger, another})
        CAudioGraphArena::give(block);
}

TEST(GraphArenaTest, AFullArenaGivesNullUnlessGrowingAndRecordsTakeThePools)
{
    ArenaHolder held(kSmallestRegion);
    CAudioGraphArena& arena = *held.arena;
    std::vector<void*> blocks;
    while (void* block = arena.take(64))
        blocks.push_back(block);
    // The region's own line, then a header line and a line each.
    EXPECT_EQ(blocks.size(), (kSmallestRegion / 64 - 1) / 2);
    EXPECT_EQ(arena.regionCount(), 1);
    {
        const CAudioGraphArena::Scope scope(&arena);
        auto* port = new BlockRecord;
        auto* process = new ProcessRecord;
        ASSERT_NE(port, nullptr);
        ASSERT_NE(process, nullptr);
        EXPECT_FALSE(arena.contains(port));
        EXPECT_FALSE(arena.contains(process));
        EXPECT_TRUE(lineAligned(port));
        EXPECT_TRUE(lineAligned(process));
        delete port;
        delete process;
        // A block given back is there again for a record of its size.
        CAudioGraphArena::give(blocks.back());
        blocks.pop_back();
        auto* small = new BlockRecord;
        EXPECT_FALSE(arena.contains(small)); // 600 bytes: more than the freed block's line
        delete small;
    }
    {
        // Growing, the arena takes a region for what the full one cannot serve.
        const CAudioGraphArena::Growth growth(&arena, 0);
        const CAudioGraphArena::Scope scope(&arena);
        auto* process = new ProcessRecord;
        EXPECT_TRUE(arena.contains(process));
        EXPECT_EQ(arena.regionCount(), 2);
        blocks.push_back(process);
    }
    for (void* block : blocks)
        CAudioGraphArena::give(block);
}

// After growing, the arena keeps the room asked for, so that what graph
// changes on the audio thread make finds a place without taking a region.
TEST(GraphArenaTest, TheEndOfGrowthKeepsTheRoomAskedFor)
{
    ArenaHolder held(kSmallestRegion);
    CAudioGraphArena& arena = *held.arena;
    const size_t room = kSmallestRegion / 2;
    {
        const CAudioGraphArena::Growth growth(&arena, room);
    }
    EXPECT_EQ(arena.regionCount(), 1); // a fresh region has the room
    // Blocks of two lines until less than room is left.
    std::vector<void*> blocks;
    for (size_t left = kSmallestRegion - 64; left >= room; left -= 2 * 64)
        blocks.push_back(arena.take(64));
    EXPECT_EQ(arena.regionCount(), 1);
    {
        const CAudioGraphArena::Growth growth(&arena, room);
    }
    EXPECT_EQ(arena.regionCount(), 2); // less than room was left
    for (size_t taken = 0; taken + 2 * 64 <= room; taken += 2 * 64) {
        blocks.push_back(arena.take(64));
        ASSERT_NE(blocks.back(), nullptr);
    }
    EXPECT_EQ(arena.regionCount(), 2);
    for (void* block : blocks)
        if (block)
            CAudioGraphArena::give(block);
}

TEST(GraphArenaTest, RecordsMadeInAScopeComeFromItsArenaAndGoBackThere)
{
    ArenaHolder held(64 * 1024);
    CAudioGraphArena& arena = *held.arena;
    BlockRecord* port = nullptr;
    ProcessRecord* process = nullptr;
    {
        const CAudioGraphArena::Scope scope(&arena);
        EXPECT_EQ(CAudioGraphArena::current(), &arena);
        port = new BlockRecord;
        process = new ProcessRecord;
        {
            const CAudioGraphArena::Scope none(nullptr);
            auto* outside = new BlockRecord;
            EXPECT_FALSE(arena.contains(outside));
            delete outside;
        }
        EXPECT_EQ(CAudioGraphArena::current(), &arena);
    }
    EXPECT_EQ(CAudioGraphArena::current(), nullptr);
    EXPECT_TRUE(arena.contains(port));
    EXPECT_TRUE(arena.contains(process));
    EXPECT_TRUE(lineAligned(port));
    EXPECT_TRUE(lineAligned(process));
    // Deleted out of any scope, the records go back to their arena: the next of their size is the same.
    void* portPlace = port;
    delete port;
    delete process;
    const CAudioGraphArena::Scope scope(&arena);
    auto* again = new BlockRecord;
    EXPECT_EQ(static_cast<void*>(again), portPlace);
    delete again;
}

// The owner may let go before or after the last record goes: the regions
// stay while either holds them.
TEST(GraphArenaTest, TheRegionStaysUntilTheOwnerAndEveryBlockHaveGone)
{
    const int32_t before = CAudioGraphArena::arenasHeld();
    CAudioGraphArena* arena = CAudioGraphArena::create();
    ASSERT_NE(arena, nullptr);
    void* a = arena->take(64);
    void* b = arena->take(64);
    EXPECT_EQ(CAudioGraphArena::arenasHeld(), before + 1);
    arena->release();
    EXPECT_EQ(CAudioGraphArena::arenasHeld(), before + 1);
    CAudioGraphArena::give(b);
    EXPECT_EQ(CAudioGraphArena::arenasHeld(), before + 1);
    CAudioGraphArena::give(a);
    EXPECT_EQ(CAudioGraphArena::arenasHeld(), before);

    arena = CAudioGraphArena::create();
    CAudioGraphArena::give(arena->take(64));
    EXPECT_EQ(CAudioGraphArena::arenasHeld(), before + 1);
    arena->release();
    EXPECT_EQ(CAudioGraphArena::arenasHeld(), before);
}

// Wiring made later, outside any scope (a stack links a new band, a switch its
// child), still puts the port and the link beside the instance's other records.
TEST(GraphArenaTest, PortsAndLinksOfAnInstanceComeFromItsArenaOutsideAnyScope)
{
    ArenaHolder held(256 * 1024);
    auto context = std::make_unique<CTRVEKContext>();
    CAudioProcessEnvironment environment{nullptr, context.get(), nullptr};
    environment.graphArena = held.arena;
    CModNode* source = nullptr;
    CModNode* destination = nullptr;
    {
        const CAudioGraphArena::Scope scope(held.arena);
        source = new CModNode;
        destination = new CModNode;
    }
    for (CModNode* node : {source, destination}) {
        node->setEnvironment(&environment);
        node->setContext(context.get());
    }
    ASSERT_EQ(CAudioGraphArena::current(), nullptr);
    CAudioProcessPort* port = destination->portRecord(0);
    EXPECT_TRUE(held.arena->contains(port));
    ASSERT_EQ(source->connect(destination, 0, 0), nullptr);
    ASSERT_EQ(port->links.count(), 1);
    EXPECT_TRUE(held.arena->contains(port->links[0]));
    source->disconnectAll();
    delete source;
    delete destination;
}
