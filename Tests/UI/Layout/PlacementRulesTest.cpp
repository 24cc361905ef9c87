/*
 * Checks how the width rules of an area, its limits and its visibility are worked out. Most tests
 * use a bench that writes the available width straight into the area's cell, so no layout pass is
 * run: a change of a source cell reaches the width at once through the store. The remaining tests
 * build small trees for roots, scroller placement and hiding.
 */
#include "UI/Layout/CViewArea.h"

#include "Support/LogLines.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Layout/Fixtures/LayoutTree.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

using test::LayoutTree;

// A child whose parent offers it an available width (cell 23) directly.
struct RuleBench {
    LayoutTree tree;
    CViewArea* parent;
    CViewArea* area;

    // The bench area is not scrollable unless asked. The parent's 1000 x 1000 matters little,
    // since tests that depend on the available width set it themselves.
    explicit RuleBench(bool isScrollable = false)
    {
        parent = tree.root(1000, 1000);
        area = tree.add(parent, CViewArea::kOverlay, isScrollable);
    }
    // Writing through the store re-evaluates the programs that read this cell, so the width is
    // current when the call returns.
    void available(double width) { area->store().setValue(area->cellIndex(CViewArea::kAvailableWidth), width); }
    float width() const { return area->value(CViewArea::kWidth); }
};

TEST(PlacementRulesTest, PixelWidthsRoundAndObeyTheirLimits)
{
    struct Case {
        double width, min, max;
        float expected;
    };
    // Halves round up (120.5 gives 121) and negative widths end at the minimum 0. Where the limits
    // contradict each other, as with 150 and 80, the maximum wins.
    const Case cases[] = {
        {120.4, 0, 9999, 120}, {120.5, 0, 9999, 121}, {100, 150, 9999, 150},
        {100, 0, 80, 80},      {100, 150, 80, 80},    {-5, 0, 9999, 0},
    };
    for (const Case& c : cases) {
        // A fresh bench for each case keeps the limits of one case out of the next.
        RuleBench bench;
        bench.area->setMinWidth(c.min);
        bench.area->setMaxWidth(c.max);
        bench.area->setWidth(c.width);
        EXPECT_EQ(bench.width(), c.expected) << c.width << " in " << c.min << ".." << c.max;
        EXPECT_EQ(bench.area->widthRule(), CViewArea::kPixels);
    }
    RuleBench bench;
    // Here the limit comes after the width, the reverse of the order in the table; the result must
    // not depend on it.
    bench.area->setWidth(100);
    bench.area->setMaxWidth(60);
    EXPECT_EQ(bench.width(), 60.0f) << "a new maximum applies at once";
}

TEST(PlacementRulesTest, RatiosAreClampedAndNotRounded)
{
    struct Case {
        double ratio;
        float expected;
    };
    // Half of 301 stays 150.5, unlike a pixel width. The ratio is clamped to 0 and 1, so 1.7 gives
    // the full 301 and -0.2 gives 0.
    for (const Case& c : {Case{0.5, 150.5f}, Case{1.7, 301}, Case{-0.2, 0}}) {
        RuleBench bench;
        bench.available(301);
        bench.area->setWidthRatio(c.ratio);
        EXPECT_EQ(bench.width(), c.expected) << c.ratio;
    }
}

TEST(PlacementRulesTest, BalancedWidthFollowsTheSiblingCount)
{
    RuleBench bench;
    bench.available(300);
    bench.area->setOuterBorderLeft(5);
    bench.area->setOuterBorderRight(5);
    CViewAreaSolver& store = bench.area->store();
    store.setValue(bench.parent->cellIndex(CViewArea::kPlacedChildCount), 3);
    bench.area->setWidthBalanced();
    // Each of three siblings gets 300 / 3 = 100, less the outer borders of 5 + 5. With two it is
    // 150 - 10 = 140. A count of 0 does not divide: 300 - 10 = 290.
    EXPECT_EQ(bench.width(), 90.0f);
    store.setValue(bench.parent->cellIndex(CViewArea::kPlacedChildCount), 2);
    EXPECT_EQ(bench.width(), 140.0f) << "no further call is needed";
    store.setValue(bench.parent->cellIndex(CViewArea::kPlacedChildCount), 0);
    EXPECT_EQ(bench.width(), 290.0f) << "no siblings: the whole available width";

    bench.parent->setWidthBalanced();
    EXPECT_EQ(bench.parent->value(CViewArea::kWidth), 0.0f) << "a root has no share";
}

TEST(PlacementRulesTest, CompactAndFullCompactWidths)
{
    RuleBench scrollable(true);
    scrollable.area->setCompactWidth(40);
    scrollable.area->setInnerBorderLeft(3);
    scrollable.area->setInnerBorderRight(3);
    scrollable.area->setScrollerWidth(12);
    scrollable.area->setWidthCompact();
    // The compact width grows by the inner borders and the scroller band: 40 + 3 + 3 + 12 = 58.
    EXPECT_EQ(scrollable.width(), 58.0f);

    RuleBench bench;
    bench.parent->setCompactWidth(200);
    bench.available(150);
    bench.area->setWidthFullCompact();
    // The parent's compact width of 200 acts as a floor when only 150 is available. With 260
    // available, that larger value counts, less the outer borders: 260 - 20 = 240.
    EXPECT_EQ(bench.width(), 200.0f);
    bench.available(260);
    bench.area->setOuterBorderLeft(10);
    bench.area->setOuterBorderRight(10);
    EXPECT_EQ(bench.width(), 240.0f);
}

// A root has no parent to read a compact size from; it takes its own.
TEST(PlacementRulesTest, FullCompactRootReadsItsOwnCompactSize)
{
    LayoutTree tree;
    CViewArea* root = tree.root(100, 100);
    root->setCompactWidth(320);
    root->setWidthFullCompact();
    EXPECT_EQ(root->value(CViewArea::kWidth), 320.0f);
    root->setHeightFullCompact();
    // No compact height was set, so the rule yields 0 and the 100 pixels given at creation no
    // longer count.
    EXPECT_EQ(root->value(CViewArea::kHeight), 0.0f);
}

TEST(PlacementRulesTest, MinimumAndMaximumRules)
{
    RuleBench bench;
    bench.available(400);
    bench.area->setWidth(390);
    bench.area->setMaxWidthRatio(0.5);
    // The maximum is 0.5 * 400 = 200 and cuts the 390 down. Later the minimum of 0.25 * 400 = 100
    // lifts the width of 10.
    EXPECT_EQ(bench.width(), 200.0f);
    bench.area->setWidth(10);
    bench.area->setMinWidthRatio(0.25);
    EXPECT_EQ(bench.width(), 100.0f);
    bench.area->setCompactWidth(120);
    bench.area->setMinWidthCompact();
    // The compact minimum replaces the ratio minimum. The pixel width of 10 is still kept
    // underneath and shows again once the minimum is 0.
    EXPECT_EQ(bench.width(), 120.0f);
    EXPECT_EQ(bench.area->widthRule(), CViewArea::kPixels) << "limits leave the rule kind alone";
    bench.area->setMinWidth(0);
    EXPECT_EQ(bench.width(), 10.0f) << "a plain minimum replaces the rule";
}

TEST(PlacementRulesTest, ScrollerPlacementNeedsAScrollableParent)
{
    LayoutTree tree;
    CViewArea* root = tree.root(100, 100);
    CViewArea* plain = tree.add(root, CViewArea::kOverlay);
    test::LogLines log;
    // The area is created first and given its placement afterwards, so a refused placement still
    // yields a usable area, which ends up inline. The scroller mark is set even though the
    // placement was refused.
    CViewArea* bar = tree.add(plain, CViewArea::kScrollerV);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "Invalid placement 11, parent view does not support scrolling");
    EXPECT_EQ(bar->placement(), CViewArea::kInline);
    EXPECT_TRUE(bar->isInScroller());
    bar->setPlacement(CViewArea::kOverlay);
    EXPECT_TRUE(bar->isInScroller()) << "never cleared";
}

TEST(PlacementRulesTest, HidingHidesDescendantsAndShowingRestoresThem)
{
    LayoutTree tree;
    CViewArea* root = tree.root(100, 100);
    CViewArea* group = tree.add(root, CViewArea::kOverlay);
    CViewArea* inner = tree.add(group, CViewArea::kOverlay);
    CViewArea* leaf = tree.add(inner, CViewArea::kOverlay);
    group->setShown(false);
    EXPECT_FALSE(inner->isVisible());
    EXPECT_FALSE(leaf->isVisible());
    // The shown flag belongs to the area alone, while visibility also depends on its ancestors.
    // Hiding the group leaves the leaf's own flag set, so showing the group again is enough to
    // bring back areas two levels down.
    EXPECT_TRUE(leaf->isShown());
    group->setShown(true);
    EXPECT_TRUE(leaf->isVisible());
    root->setShown(false);
    EXPECT_TRUE(root->isVisible()) << "a root ignores it";
}

} // namespace
} // namespace zul
