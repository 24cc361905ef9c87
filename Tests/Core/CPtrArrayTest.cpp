/*
 * Tests an array that owns the objects its pointers refer to. Each recorder logs its id and the
 * array's count while it is being destroyed, so the log shows both the order of deletion and that
 * the array had already lowered its count. takeAt is the way to get an object out without deleting
 * it.
 */
#include "Core/CPtrArray.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace zul {

namespace {

// Records, when destroyed, its id and how many elements its array still held.
struct Recorder : CBlockAllocated {
    // A null array is allowed for recorders that stand outside one; their destruction logs -1 as
    // the count.
    Recorder(int id, const CPtrArray<Recorder>* array, std::vector<std::pair<int, int>>& log)
        : id(id), array(array), log(log)
    {
    }
    virtual ~Recorder() { log.push_back({id, array ? array->count() : -1}); }
    int id;
    const CPtrArray<Recorder>* array;
    std::vector<std::pair<int, int>>& log;
};

} // namespace

TEST(PtrArray, dropsObjectsLastFirstWithTheCountAlreadyLowered)
{
    // The log is declared outside the inner scope because the array's destructor still writes to
    // it.
    std::vector<std::pair<int, int>> log;
    {
        CPtrArray<Recorder> array;
        for (int id = 0; id < 6; ++id)
            array.add(new Recorder(id, &array, log));
        array.resize(4);
        EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{5, 5}, {4, 4}}));
        log.clear();
        array.removeAt(1); // deletes and closes the gap
        EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{1, 3}}));
        EXPECT_EQ(array[1]->id, 2);
        log.clear();
        // Replacing an element deletes the old one while the count stays at 3.
        array.setAt(0, new Recorder(9, &array, log));
        EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{0, 3}}));
        Recorder* taken = array.takeAt(0);
        EXPECT_EQ(taken->id, 9);
        // The object has left the array, so it must no longer ask it for a count.
        taken->array = nullptr;
        delete taken;
        log.clear();
    }
    // Ids 2 and 3 remained: 3 goes first with one element left, then 2 with none.
    EXPECT_EQ(log, (std::vector<std::pair<int, int>>{{3, 1}, {2, 0}}));
}

TEST(PtrArray, growingAddsNullSlotsAndKeepsSevenInline)
{
    std::vector<std::pair<int, int>> log;
    CPtrArray<Recorder> array;
    for (int id = 0; id < 7; ++id)
        array.add(new Recorder(id, &array, log));
    EXPECT_TRUE(array.isInline());
    array.add(new Recorder(7, &array, log));
    EXPECT_FALSE(array.isInline());
    EXPECT_EQ(array.capacity(), 15);
    ASSERT_TRUE(array.resize(12));
    for (int i = 8; i < 12; ++i)
        EXPECT_EQ(array[i], nullptr);
    array.clear();
    // Twelve slots were cleared but eight held objects; null slots are dropped without effect.
    EXPECT_EQ(log.size(), 8u);
    EXPECT_TRUE(array.isEmpty());
}

TEST(PtrArray, addUniqueCreatesTheArrayAndKeepsFirstInsertionOrder)
{
    std::vector<std::pair<int, int>> log;
    Recorder a(1, nullptr, log), b(2, nullptr, log), c(3, nullptr, log);
    CPtrArray<Recorder>* pending = nullptr;
    // The first call creates the array through the reference. A repeated object also returns true
    // but is not added again.
    for (Recorder* r : {&b, &a, &b, &c, &a})
        EXPECT_TRUE(CPtrArray<Recorder>::addUnique(pending, r));
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(std::vector<Recorder*>(pending->begin(), pending->end()), (std::vector<Recorder*>{&b, &a, &c}));
    EXPECT_EQ(pending->indexOf(&c), 2);
    while (!pending->isEmpty()) // the recorders live on the stack: hand them back undeleted
        pending->takeAt(pending->count() - 1);
    delete pending;
}

} // namespace zul
