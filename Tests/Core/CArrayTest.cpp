/*
 * Checks the growth, storage and element handling of an array that keeps a few elements inside
 * itself and moves to a heap block when they no longer fit. Capacity and place of storage are
 * compared after single appends; the other tests check that contents survive growth, resizing,
 * insertion, removal, copying and moving.
 */
#include "Core/CArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zul {

namespace {

// One growth step; the two operators let the test framework compare whole sequences and print them
// readably.
struct Growth {
    int capacity;
    bool isInline;
    bool operator==(const Growth& other) const { return capacity == other.capacity && isInline == other.isInline; }
};

std::ostream& operator<<(std::ostream& out, const Growth& g)
{
    return out << g.capacity << (g.isInline ? " inline" : " heap");
}

// Capacity and storage after each of count appends.
template <class Array> std::vector<Growth> growthOf(Array& array, int count)
{
    std::vector<Growth> steps;
    for (int i = 0; i < count; ++i) {
        // Indexing yields a reference, so the reference is stripped to get the element type, of
        // which a zero value is appended.
        array.add(typename std::remove_reference<decltype(array[0])>::type{});
        steps.push_back({array.capacity(), array.isInline()});
    }
    return steps;
}

} // namespace

TEST(Array, capacitiesGrowTwoNPlusOneAndLeaveTheInlineRoomOnce)
{
    CArray<int32_t, 3> three;
    EXPECT_EQ(three.data(), nullptr);
    EXPECT_EQ(three.capacity(), 0);
    // Each growth takes 2n+1: 0, 1, 3, 7, 15. Three still fits the inline room, seven does not, so
    // the fourth append moves to the heap.
    EXPECT_EQ(growthOf(three, 8),
              (std::vector<Growth>{
                  {1, true}, {3, true}, {3, true}, {7, false}, {7, false}, {7, false}, {7, false}, {15, false}}));

    // The default room is 32 bytes as the 32-bit product counts them: seven
    // pointers stay inline and the eighth moves to a heap block of 15.
    CArray<void*> pointers;
    // There is room for eight, but the capacities run 1, 3, 7, 15 and never stop at 8, so the
    // eighth pointer already needs the heap.
    EXPECT_EQ(CArray<void*>::kInlineCount, 8);
    std::vector<Growth> steps = growthOf(pointers, 8);
    EXPECT_EQ(steps[6], (Growth{7, true}));
    EXPECT_EQ(steps[7], (Growth{15, false}));
    EXPECT_EQ(blockClassOf(pointers.data()), sizeClassOf(15 * sizeof(void*)));

    CArray<double> doubles; // three doubles inline, the fourth moves
    steps = growthOf(doubles, 4);
    EXPECT_EQ(steps[2], (Growth{3, true}));
    EXPECT_EQ(steps[3], (Growth{7, false}));
}

TEST(Array, elementsSurviveEveryMove)
{
    CArray<int32_t, 3> array;
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(*array.add(i * 3), i * 3);
    // A value taken from the array itself while its storage moves.
    CArray<int32_t, 3> selfCopy;
    selfCopy.add(42);
    // The argument refers into the array's own storage. Capacity grows at the second, fourth and
    // eighth element, so the value has to be secured before the old storage is given up.
    for (int i = 0; i < 10; ++i)
        selfCopy.add(selfCopy[0]);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(array[i], i * 3);
    for (int32_t value : selfCopy)
        EXPECT_EQ(value, 42);
}

TEST(Array, resizeZeroesNewSlotsAndKeepsStorageWhenLowered)
{
    CArray<int32_t, 3> array;
    array.add(5);
    ASSERT_TRUE(array.resize(20));
    // Capacity follows the same steps up to the first that holds 20: 1, 3, 7, 15, 31.
    EXPECT_EQ(array.capacity(), 31);
    EXPECT_EQ(array[0], 5);
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(array[i], 0);
    const int32_t* storage = array.data();
    array.resize(2);
    EXPECT_EQ(array.count(), 2);
    EXPECT_EQ(array.capacity(), 31);
    EXPECT_EQ(array.data(), storage);
    array.clear();
    EXPECT_TRUE(array.isEmpty());
    EXPECT_EQ(array.data(), storage);
}

TEST(Array, insertRemoveAndSearch)
{
    CArray<int32_t> array;
    for (int value : {10, 20, 30})
        array.add(value);
    array.insertAt(0, 5);
    // Index 4 equals the count at this point, so inserting there appends.
    array.insertAt(4, 40);
    array.insertAt(2, 15);
    EXPECT_EQ(std::vector<int32_t>(array.begin(), array.end()), (std::vector<int32_t>{5, 10, 15, 20, 30, 40}));
    // Each index refers to the array as already shortened: this removes 5, then 20 from 10, 15,
    // 20, 30, 40, then 40 from 10, 15, 30, 40.
    array.removeAt(0);
    array.removeAt(2);
    array.removeAt(3);
    EXPECT_EQ(std::vector<int32_t>(array.begin(), array.end()), (std::vector<int32_t>{10, 15, 30}));
    EXPECT_EQ(array.indexOf(30), 2);
    EXPECT_EQ(array.indexOf(20), -1);
}

TEST(Array, copiesAndMovesKeepContentsApart)
{
    for (int count : {2, 40}) { // inline and heap sources
        CArray<int32_t, 3> source;
        for (int i = 0; i < count; ++i)
            source.add(i);
        CArray<int32_t, 3> copy(source);
        copy[0] = 99;
        EXPECT_EQ(source[0], 0);
        EXPECT_EQ(copy.count(), count);
        EXPECT_EQ(copy.isInline(), count <= 3);

        const int32_t* storage = source.data();
        CArray<int32_t, 3> moved(std::move(source));
        EXPECT_EQ(moved.count(), count);
        EXPECT_EQ(moved[count - 1], count - 1);
        // Inline elements live inside the object itself, so with two elements the data has to be
        // copied to a new address.
        EXPECT_EQ(moved.data() == storage, count > 3); // a heap block changes hands without copying
        EXPECT_EQ(source.count(), 0);

        copy = moved;
        EXPECT_EQ(copy[0], 0);
        // The emptied source is assigned to again, which a moved-from array must allow.
        source = std::move(copy);
        EXPECT_EQ(source.count(), count);
    }
}

} // namespace zul
