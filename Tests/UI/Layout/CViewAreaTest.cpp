/*
 * Checks the defaults of layout areas, what their setters clamp and queue, and how cells behave
 * when areas are destroyed and replaced. Areas of a tree keep their values in the cells of one
 * shared store, which also holds a list of changed areas and a list of areas awaiting re-layout.
 * Building a tree already fills the re-layout list, so tests that look for a new entry first take
 * the list and delete it.
 */
#include "UI/Layout/CViewArea.h"

#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Layout/Fixtures/LayoutTree.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

using test::LayoutTree;

// A null list counts as empty, because the store may have no list while nothing is queued. The
// cast is there only because indexOf takes a non-const pointer.
bool isQueued(const CViewAreaList* list, const CViewArea* area)
{
    return list && list->indexOf(const_cast<CViewArea*>(area)) >= 0;
}

TEST(CViewAreaTest, RootAndScrollableChildDefaults)
{
    LayoutTree tree;
    // The fixture passes the requested placement on to setPlacement after creation, so the root
    // really is asked to become inline and has to ignore it.
    CViewArea* root = tree.add(nullptr, CViewArea::kInline);
    EXPECT_EQ(root->placement(), CViewArea::kFull) << "a root keeps placement full";
    EXPECT_EQ(root->cellCount(), 25);
    EXPECT_EQ(root->root(), root);
    EXPECT_EQ(root->value(CViewArea::kMaxWidth), 9999.0f);
    EXPECT_EQ(root->value(CViewArea::kMaxHeight), 9999.0f);
    EXPECT_TRUE(isQueued(root->store().changedList(), root));

    CViewArea* pane = tree.add(root, CViewArea::kOverlay, true);
    // A scrollable area owns 31 - 25 = 6 cells more than a plain one.
    EXPECT_EQ(pane->cellCount(), 31);
    EXPECT_EQ(pane->root(), root);
    EXPECT_EQ(pane->value(CViewArea::kRatioX), 1.0f);
    EXPECT_EQ(pane->value(CViewArea::kRatioY), 1.0f);
    EXPECT_EQ(pane->minRatioX(), 0.0001);
    EXPECT_TRUE(isQueued(root->store().relayoutList(), root)) << "a new child queues its parent";
}

TEST(CViewAreaTest, SettersClampAndQueueAsTheySay)
{
    LayoutTree tree;
    CViewArea* root = tree.root(100, 100);
    CViewArea* pane = tree.add(root, CViewArea::kOverlay, true);
    CViewArea* plain = tree.add(root, CViewArea::kOverlay);
    CViewAreaSolver& store = root->store();
    // The caller owns the list it takes. Without this step the root would still be queued from the
    // two add calls, and the next check could not tell whether the setter had queued it.
    delete store.takeRelayout();

    pane->setAlignmentH(0);
    EXPECT_FALSE(isQueued(store.relayoutList(), root)) << "an unchanged alignment queues nothing";
    pane->setInlineAlignmentH(0);
    // The inline alignment queues the area itself, while a changed ordinary alignment queues the
    // parent, as the check after the next setter shows.
    EXPECT_TRUE(isQueued(store.relayoutList(), pane)) << "an inline alignment always queues";
    pane->setAlignmentH(1);
    EXPECT_TRUE(isQueued(store.relayoutList(), root));

    // The ratio is held at the minimum ratio from below but not limited to 1 from above, so
    // 0.00001 becomes 0.0001 and 5 stays 5. The minimum ratio itself is kept within 0.0001 and 1.
    pane->setRatioX(0.00001);
    EXPECT_FLOAT_EQ(pane->value(CViewArea::kRatioX), 0.0001f);
    pane->setRatioX(5);
    EXPECT_EQ(pane->value(CViewArea::kRatioX), 5.0f);
    pane->setMinRatioX(0);
    EXPECT_EQ(pane->minRatioX(), 0.0001);
    pane->setMinRatioX(3);
    EXPECT_EQ(pane->minRatioX(), 1.0);
    EXPECT_EQ(pane->value(CViewArea::kRatioX), 5.0f) << "the ratio itself is left alone";

    pane->setMaxWidth(-20);
    EXPECT_EQ(pane->value(CViewArea::kMaxWidth), 0.0f);
    pane->setOuterBorderLeft(-3);
    EXPECT_EQ(pane->value(CViewArea::kOuterLeft), -3.0f) << "borders are not clamped";
    plain->setOffsetX(0.5);
    plain->setScrollerWidth(10);
    EXPECT_EQ(plain->cellCount(), 25) << "scroll setters of a plain area change nothing";
}

// Destroying a child queues its parent; a sibling cell that read the child's
// width falls to 0 and no longer follows anything.
TEST(CViewAreaTest, DestroyedChildZeroesItsReaders)
{
    LayoutTree tree;
    CViewArea* root = tree.root(300, 100);
    CViewArea* gone = tree.add(root, CViewArea::kLeft);
    CViewArea* sibling = tree.add(root, CViewArea::kLeft);
    gone->setWidth(70);
    CViewAreaProgram copy;
    copy.cell(gone->cellIndex(CViewArea::kWidth));
    // Setting the program evaluates it at once, so the sibling reads 70 without any update of the
    // tree.
    root->store().setProgram(sibling->cellIndex(CViewArea::kMinWidth), copy);
    EXPECT_EQ(sibling->value(CViewArea::kMinWidth), 70.0f);
    // Empties the queue so that the final check can only be satisfied by the destruction.
    delete root->store().takeRelayout();

    tree.destroy(gone);
    EXPECT_EQ(sibling->value(CViewArea::kMinWidth), 0.0f);
    EXPECT_EQ(root->childCount(), 1);
    EXPECT_TRUE(isQueued(root->store().relayoutList(), root));
}

// Areas come and go and row cells are reallocated on every re-layout; under
// the address sanitizer nothing may touch a freed slot or a stale link.
TEST(CViewAreaTest, FreeReuseAndPerturbKeepValuesIntact)
{
    LayoutTree tree;
    CViewArea* root = tree.root(500, 200);
    std::vector<CViewArea*> items = tree.addRow(root, 6, 40, 20);
    for (int i = 0; i < 6; ++i)
        items[i]->setWidth(40 + i);
    ASSERT_EQ(tree.update(), nullptr);
    // Each round removes the second item and appends a new one, so the row stays at six. The
    // original widths 41, 42, 43 and 44 go in turn, which leaves 40, 45 and four items of 33.
    for (int round = 0; round < 4; ++round) {
        tree.destroy(items[1]);
        items.erase(items.begin() + 1);
        CViewArea* fresh = tree.addRow(root, 1, 33, 20).front();
        items.push_back(fresh);
        ASSERT_EQ(tree.update(), nullptr);
        for (CViewArea* item : items)
            item->setMaxWidth(9000);
        // The width differs in every round (480 to 483), so the second update has a real change to
        // work through.
        root->setWidth(480 + round);
        ASSERT_EQ(tree.update(), nullptr);
        EXPECT_EQ(fresh->value(CViewArea::kWidth), 33.0f);
        EXPECT_EQ(fresh->value(CViewArea::kMaxWidth), 9000.0f);
    }
    // Reads the position and size of every surviving item; the value left at the end is the right
    // edge of the last one.
    float right = 0;
    for (CViewArea* item : items)
        right = item->value(CViewArea::kX) + item->value(CViewArea::kWidth);
    EXPECT_GT(right, 0.0f);
}

} // namespace
} // namespace zul
