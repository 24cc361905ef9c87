#include "Platform/CInterlockedList.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace zul {

namespace {

// Nodes 8 bytes apart from a 16-byte aligned base, so half of them sit at
// addresses that are 8 modulo 16 (the alignment the allocator's blocks have).
struct alignas(16) NodeStore {
    uint64_t slots[2 * 64];
    void* node(int i) { return &slots[i]; }
};

} // namespace

TEST(InterlockedList, popsInLastInFirstOutOrder)
{
    NodeStore store;
    CInterlockedList list;
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.pop(), nullptr);
    for (int i = 0; i < 4; ++i)
        list.push(store.node(i));
    // A chain of nodes 4 -> 5 goes on top as one unit.
    CInterlockedList::link(store.node(4), store.node(5));
    list.pushChain(store.node(4), store.node(5));
    std::vector<void*> popped;
    while (void* node = list.pop())
        popped.push_back(node);
    EXPECT_EQ(popped, (std::vector<void*>{store.node(4), store.node(5), store.node(3), store.node(2), store.node(1),
                                          store.node(0)}));
    EXPECT_TRUE(list.isEmpty());
}

// Every thread pops a node, checks that nobody else holds it, and pushes it
// back, thousands of times over a few nodes: the case in which a pop that
// ignored the change counter would link a node twice or lose one.
TEST(InterlockedList, concurrentPopPushNeitherLosesNorDuplicatesNodes)
{
    const int kNodes = 8;
    const int kThreads = 4;
    const int kRounds = 200000;
    NodeStore store;
    std::atomic<int> owner[kNodes];
    CInterlockedList list;
    for (int i = 0; i < kNodes; ++i) {
        owner[i] = -1;
        list.push(store.node(i));
    }
    std::atomic<int> conflicts{0};
    auto worker = [&](int id) {
        for (int round = 0; round < kRounds; ++round) {
            void* node = list.pop();
            if (!node)
                continue;
            int index = static_cast<int>(static_cast<uint64_t*>(node) - store.slots);
            int expected = -1;
            if (!owner[index].compare_exchange_strong(expected, id))
                ++conflicts;
            owner[index] = -1;
            list.push(node);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(worker, i);
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(conflicts.load(), 0);
    std::set<void*> remaining;
    while (void* node = list.pop())
        ASSERT_TRUE(remaining.insert(node).second);
    EXPECT_EQ(remaining.size(), static_cast<size_t>(kNodes));
}

} // namespace zul
