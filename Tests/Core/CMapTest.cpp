/*
 * Tests an ordered red-black map, both by its behaviour next to std::map and by walking its nodes.
 * The header node stands in for every missing child and is also the root of an empty map, so the
 * walk checks the header first and then relies on it. The structural check runs after random,
 * ascending and root-removing changes, and contents are compared as vectors in key order. Live
 * instance counts show that nodes destroy their values, and the string map adds keys of mixed
 * width.
 */
#include "Core/CMap.h"
#include "Core/CStringMap.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

namespace zul {

namespace {

// Checks the red-black rules and the links of every node below x; returns
// the black height (the header counts as one black node), or -1 on a fault.
int checkSubtree(const CMapNodeBase* x, const CMapNodeBase* header, const CMapNodeBase* parent)
{
    // The header marks the end of every branch, so its own links are not followed here.
    if (x == header)
        return 1;
    if (x->parent != parent)
        return -1;
    // Reading the colour of a missing child reads the header, which the caller has already found
    // to be black.
    if (x->colour == kMapRed && (x->left->colour == kMapRed || x->right->colour == kMapRed))
        return -1;
    int left = checkSubtree(x->left, header, x);
    int right = checkSubtree(x->right, header, x);
    // A fault on the right alone needs no test of its own: -1 differs from any valid left height.
    if (left < 0 || left != right)
        return -1;
    // A black root with two red children gets 1 from each child and returns 2.
    return left + (x->colour == kMapBlack ? 1 : 0);
}

template <class K, class V>::testing::AssertionResult isRedBlackTree(const CMap<K, V>& map)
{
    const CMapNodeBase* header = map.header();
    if (header->left != header || header->right != header || header->colour != kMapBlack)
        return ::testing::AssertionFailure() << "header links or colour changed";
    // An empty map has no node to walk, and its root must point back at the header.
    if (map.isEmpty())
        return map.root() == header ? ::testing::AssertionSuccess()
                                    : ::testing::AssertionFailure() << "empty map with a root";
    if (map.root()->colour != kMapBlack)
        return ::testing::AssertionFailure() << "red root";
    if (checkSubtree(map.root(), header, nullptr) < 0)
        return ::testing::AssertionFailure() << "colour rule, black height or parent link broken";
    return ::testing::AssertionSuccess();
}

template <class K, class V> std::vector<std::pair<K, V>> contentsOf(const CMap<K, V>& map)
{
    std::vector<std::pair<K, V>> out;
    for (const auto& node : map)
        out.emplace_back(node.key, node.value);
    return out;
}

// Call this on a map that has nodes: the root of an empty map is the header, not a node with a
// key.
CMap<int, int>::Node* rootOf(const CMap<int, int>& map)
{
    return static_cast<CMap<int, int>::Node*>(map.root());
}

// Counts live instances, so tests see that a map destroys what its nodes own.
struct Tracked {
    static int live;
    Tracked() { ++live; }
    // Copies must count too, since their destructors lower the counter as well.
    Tracked(const Tracked&) { ++live; }
    ~Tracked() { --live; }
};
int Tracked::live = 0;

} // namespace

TEST(Map, randomInsertsAndErasesMatchStdMapAndKeepTheRules)
{
    // The fixed seed repeats the same sequence in each run, so a reported step can be reproduced.
    std::mt19937 random(12345);
    // With 601 possible keys over 6000 steps, keys repeat often, so inserts meet existing nodes
    // and erases also miss.
    std::uniform_int_distribution<int> keys(-300, 300);
    CMap<int, int> map;
    std::map<int, int> model;
    for (int step = 0; step < 6000; ++step) {
        int key = keys(random);
        if (random() % 3 == 0) {
            EXPECT_EQ(map.erase(key), model.erase(key) == 1);
        } else {
            bool inserted = false;
            // Adding to the value works only if a new node starts at zero, as the model's
            // operator[] does.
            map.findOrInsert(key, &inserted)->value += step;
            // This has to come before the model is updated, because model[key] would insert the
            // key and make the count 1.
            EXPECT_EQ(inserted, model.count(key) == 0);
            model[key] += step;
        }
        if (step % 97 == 0) {
            ASSERT_TRUE(isRedBlackTree(map)) << "step " << step;
            ASSERT_EQ(contentsOf(map), (std::vector<std::pair<int, int>>(model.begin(), model.end())));
        }
    }
    ASSERT_TRUE(isRedBlackTree(map));
    EXPECT_EQ(map.count(), static_cast<int>(model.size()));
    // The range reaches 10 beyond the drawn keys on both sides, so lookups of keys that were never
    // inserted are covered.
    for (int key = -310; key <= 310; ++key) {
        auto found = model.find(key);
        CMap<int, int>::Node* node = map.find(key);
        ASSERT_EQ(node != nullptr, found != model.end()) << key;
        if (node) {
            EXPECT_EQ(node->value, found->second);
        }
    }
}

TEST(Map, ascendingInsertsStayBalancedAndIterateInOrder)
{
    CMap<int, int> map;
    // Without rebalancing, ascending keys would form a single chain to the right.
    for (int key = 1; key <= 1000; ++key)
        map.findOrInsert(key)->value = -key;
    EXPECT_TRUE(isRedBlackTree(map));
    int expected = 1;
    for (CMap<int, int>::Iterator it = map.begin(); !it.isEnd(); it.next()) {
        EXPECT_EQ(it.key(), expected);
        EXPECT_EQ(it.value(), -expected);
        ++expected;
    }
    // Ending at 1001 proves that all 1000 nodes were visited, not just that the visited ones were
    // in order.
    EXPECT_EQ(expected, 1001);
}

TEST(Map, erasingTheRootThenEveryNodeLeavesAnEmptyMap)
{
    CMap<int, int> map;
    // Inserting 2 first leaves it as the root with a child on each side, so erasing it needs a
    // replacement from below.
    for (int key : {2, 1, 3})
        map.findOrInsert(key);
    ASSERT_EQ(rootOf(map)->key, 2);
    map.erase(rootOf(map));
    EXPECT_TRUE(isRedBlackTree(map));
    EXPECT_EQ(contentsOf(map), (std::vector<std::pair<int, int>>{{1, 0}, {3, 0}}));
    // begin() is asked again in each round, because the erased node is the one the previous
    // iterator stood on.
    while (!map.isEmpty())
        map.erase(map.begin().node());
    EXPECT_EQ(map.root(), map.header());
    EXPECT_EQ(map.count(), 0);
    EXPECT_TRUE(map.begin().isEnd());
}

TEST(Map, findOrInsertOfAnExistingKeyReturnsItsNode)
{
    CMap<int, int> map;
    CMap<int, int>::Node* first = map.findOrInsert(7);
    first->value = 70;
    // Preset to the wrong answer, so the call has to write false itself.
    bool inserted = true;
    EXPECT_EQ(map.findOrInsert(7, &inserted), first);
    EXPECT_FALSE(inserted);
    EXPECT_EQ(map.count(), 1);
    EXPECT_EQ(first->value, 70);
    EXPECT_EQ(map.find(8), nullptr);
}

TEST(Map, copyKeepsShapeAndColoursAndIsIndependent)
{
    CMap<int, int> source;
    for (int key = 0; key < 100; key += 3)
        source.set(key, key * 2);
    CMap<int, int> copy(source);
    EXPECT_TRUE(isRedBlackTree(copy));
    EXPECT_EQ(contentsOf(copy), contentsOf(source));
    // Equal contents could also come from reinserting; the same root key points to a copied shape.
    EXPECT_EQ(rootOf(copy)->key, rootOf(source)->key);
    copy.erase(0);
    // Key 1 is no multiple of 3, so the source cannot have held it before.
    copy.set(1, 1);
    EXPECT_NE(source.find(0), nullptr);
    EXPECT_EQ(source.find(1), nullptr);
    source = copy;
    EXPECT_EQ(contentsOf(source), contentsOf(copy));
}

TEST(Map, nodesDestroyWhatTheyOwn)
{
    {
        // A unique_ptr cannot be copied, so this also requires that nodes build their values in
        // place.
        CMap<int, std::unique_ptr<Tracked>> owned;
        for (int key = 0; key < 50; ++key)
            owned.findOrInsert(key)->value.reset(new Tracked);
        EXPECT_EQ(Tracked::live, 50);
        owned.erase(10);
        EXPECT_EQ(Tracked::live, 49);
        CMap<int, Tracked> plain;
        plain.findOrInsert(1);
        // The 49 owned objects plus the one inside the plain map make 50; clearing the first map
        // leaves 1, and leaving the scope destroys that.
        EXPECT_EQ(Tracked::live, 50);
        owned.clear();
        EXPECT_EQ(Tracked::live, 1);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(StringMap, keysCompareByCharactersWhateverTheirWidth)
{
    CStringMap map;
    map.findOrInsert("abc")->value = "first";
    CString wideKey;
    wideKey.assignWide(u"abc");
    ASSERT_TRUE(wideKey.isWide());
    CStringMap::Node* node = map.find(wideKey);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->value, "first");

    // Long keys and values live on the heap; ASan sees them freed with the nodes.
    const char* longText = "a key long enough to leave the inline buffer of a string";
    map.findOrInsert(longText)->value = longText;
    map.findOrInsert("b");
    EXPECT_EQ(map.count(), 3);
    std::vector<CString> order;
    // Both "abc" and the long key start with a, but the blank after it in the long key sorts
    // before b, so the long key comes first.
    for (const auto& entry : map)
        order.push_back(entry.key);
    EXPECT_EQ(order, (std::vector<CString>{longText, "abc", "b"}));
    map.erase(CString(longText));
    EXPECT_EQ(map.count(), 2);
}

} // namespace zul
