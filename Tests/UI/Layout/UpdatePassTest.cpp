/*
 * Builds small view trees, runs whole layout updates on them and compares the resulting positions,
 * sizes, clips and row data with numbers worked out by hand. A case sets properties through the
 * tree, calls update(), and only then reads results, either as values stored in an area or as the
 * rectangles last handed to its recording handler. The two can differ, as for a hidden area.
 * update() returns an error pointer that is null on success, so cases check it before they trust a
 * number. Several cases update the same tree twice to see what one change recomputes and delivers.
 */
#include "UI/Layout/CViewArea.h"

#include "Core/CError.h"
#include "Support/LogLines.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Layout/Fixtures/LayoutTree.h"

#include <gtest/gtest.h>

namespace zul {
namespace {

using test::GoldenRect;
using test::LayoutTree;

// The four comparisons are non-fatal, so one wrong rectangle reports each coordinate that differs.
// The label in what tells apart calls made from a loop or from another helper.
void expectRect(const CRectD& actual, const CRectD& expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-9) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-9) << what;
}

// Looks at the last delivery to each named area, so an update has to run first. Total and clip are
// compared separately because clipping may cut the second while the first keeps its full size.
void expectGolden(LayoutTree& tree, const std::vector<GoldenRect>& golden)
{
    for (const GoldenRect& g : golden) {
        const test::RecordingHandler& handler = tree.handler(tree[g.name]);
        expectRect(handler.lastTotal, g.total, std::string(g.name) + " total");
        expectRect(handler.lastClip, g.clip, std::string(g.name) + " clip");
    }
}

// Reads the values stored in the area, not what a handler received, so a case can check the
// computed layout without depending on deliveries.
CRectD cellRect(const CViewArea* area)
{
    return {area->value(CViewArea::kX), area->value(CViewArea::kY), area->value(CViewArea::kWidth),
            area->value(CViewArea::kHeight)};
}

TEST(UpdatePassTest, InlineWindowPlacesDockedThenInlineChildren)
{
    LayoutTree tree;
    test::buildInlineWindow(tree);
    ASSERT_EQ(tree.update(), nullptr);
    expectGolden(tree, test::kInlineWindowGolden);

    // The inline row is centred, which gives numbers that can be checked by hand: first starts at
    // 275 and is 150 wide, so second follows at 275 + 150 = 425. Hiding first takes 150 off the
    // row, and its start moves right by half of that, to 275 + 75 = 350.
    tree["first"]->setWidth(150);
    ASSERT_EQ(tree.update(), nullptr);
    EXPECT_EQ(tree.handler(tree["first"]).lastTotal.x, 275);
    EXPECT_EQ(tree.handler(tree["second"]).lastTotal.x, 425);

    test::RecordingHandler& first = tree.handler(tree["first"]);
    // Hiding must tell the handler exactly once, with empty rectangles. The count is taken just
    // before the change, so earlier deliveries don't matter.
    const int before = first.deliveries;
    tree["first"]->setShown(false);
    ASSERT_EQ(tree.update(), nullptr);
    EXPECT_EQ(tree.handler(tree["second"]).lastTotal.x, 350);
    EXPECT_EQ(first.deliveries, before + 1);
    expectRect(first.lastTotal, CRectD(), "hidden total");
    expectRect(first.lastClip, CRectD(), "hidden clip");
    EXPECT_EQ(tree["first"]->clip().x, 275) << "the stored Clip stays";
}

TEST(UpdatePassTest, AnUnchangedPassDeliversNothing)
{
    LayoutTree tree;
    test::buildInlineWindow(tree);
    ASSERT_EQ(tree.update(), nullptr);
    // The first pass leaves areas to redraw. Taking the list passes it to the caller, who deletes
    // it, and leaves the store's list empty, so the null check below proves that the second pass
    // added nothing.
    delete tree.rootArea()->store().takeRedraw();
    const int before = tree.handler(tree["top"]).deliveries;
    ASSERT_EQ(tree.update(), nullptr);
    EXPECT_EQ(tree.rootArea()->store().redrawList(), nullptr);
    tree["top"]->setUnclipLevel(0);
    ASSERT_EQ(tree.update(), nullptr);
    EXPECT_EQ(tree.handler(tree["top"]).deliveries, before + 1) << "setting the unclip level forces one delivery";
}

// Each case gives child i its placement, flag and visibility from position i of the three vectors,
// which therefore need equal lengths. With the flag on the third of three inline children the rows
// are {0, 1} and {2}. A hidden inline child keeps its splitting effect, while a docked one has
// none.
TEST(UpdatePassTest, RowsSplitAtNewRowFlagsOfInlineChildrenOnly)
{
    struct Case {
        const char* what;
        std::vector<int> placements; // 1 inline, 3 top, 7 overlay
        std::vector<bool> newRow;
        std::vector<bool> shown;
        int rows;
    };
    const Case cases[] = {
        {"third starts a row", {1, 1, 1}, {false, false, true}, {true, true, true}, 2},
        {"hidden starter still splits", {1, 1, 1}, {false, true, false}, {true, false, true}, 2},
        {"docked starter does not split", {1, 3, 1}, {false, true, false}, {true, true, true}, 1},
        {"docked and overlay between", {1, 3, 7, 1}, {false, false, false, false}, {true, true, true, true}, 1},
    };
    for (const Case& c : cases) {
        LayoutTree tree;
        CViewArea* root = tree.root(400, 400);
        for (size_t i = 0; i < c.placements.size(); ++i) {
            CViewArea* child = tree.add(root, c.placements[i]);
            child->setWidth(20);
            child->setHeight(10);
            child->setNewInlineRow(c.newRow[i]);
            child->setShown(c.shown[i]);
        }
        ASSERT_EQ(tree.update(), nullptr);
        EXPECT_EQ(root->rowCount(), c.rows) << c.what;
    }
}

TEST(UpdatePassTest, InlineChildBeforeADockedOneIsLaidOutBelowIt)
{
    LayoutTree tree;
    CViewArea* root = tree.root(200, 200);
    CViewArea* item = tree.add(root, CViewArea::kInline);
    item->setWidth(20);
    item->setHeight(20);
    // An alignment of -1 puts the row at the upper edge of the space it gets, so its y shows
    // directly where that space begins. The result 30 is the height of the docked child, although
    // that child is added later.
    root->setInlineAlignmentV(-1);
    CViewArea* top = tree.add(root, CViewArea::kTop);
    top->setHeight(30);
    top->setWidthRatio(1);
    ASSERT_EQ(tree.update(), nullptr);
    EXPECT_EQ(item->value(CViewArea::kY), 30.0f);
}

// Children docked one after the other on one axis with the same rules share
// the box at the start of their group, so two halves fill the width.
TEST(UpdatePassTest, DockedGroupSharesItsAvailableSize)
{
    // Both halves take 0.5 of the full 400, which is 200 each. Were the second measured against
    // what the first left over, it would get only 100. The y of 45 comes from centring: (100 - 10)
    // / 2.
    LayoutTree tree;
    CViewArea* root = tree.root(400, 100);
    std::vector<CViewArea*> halves;
    for (int i = 0; i < 2; ++i) {
        halves.push_back(tree.add(root, CViewArea::kLeft));
        halves.back()->setWidthRatio(0.5);
        halves.back()->setHeight(10);
    }
    // Docking to another side starts a new group. The two halves have used up 400 of 400 by then,
    // so a ratio of 1 yields a width of 0.
    CViewArea* top = tree.add(root, CViewArea::kTop);
    top->setWidthRatio(1);
    top->setHeight(10);
    ASSERT_EQ(tree.update(), nullptr);
    expectRect(cellRect(halves[0]), {0, 45, 200, 10}, "first half");
    expectRect(cellRect(halves[1]), {200, 45, 200, 10}, "second half");
    EXPECT_EQ(top->value(CViewArea::kWidth), 0.0f) << "a new group starts from what is left";
}

TEST(UpdatePassTest, VerticalInlineChildrenFormColumns)
{
    LayoutTree tree;
    CViewArea* root = tree.root(200, 200);
    root->setInlineVertical(true);
    std::vector<CViewArea*> items = tree.addRow(root, 4, 20, 30);
    // The flag on the fourth item leaves three in the first column, 3 * 30 = 90 high, and one in
    // the second. Together the columns are 40 wide and start at (200 - 40) / 2 = 80. Each is
    // centred on its own: the first at (200 - 90) / 2 = 55, the second at (200 - 30) / 2 = 85.
    items[3]->setNewInlineRow(true);
    ASSERT_EQ(tree.update(), nullptr);
    ASSERT_EQ(root->rowCount(), 2);
    // In a vertical arrangement the main extent runs down the column and the cross extent is its
    // width, the reverse of a horizontal row.
    EXPECT_EQ(*root->row(0).mainValue, 90.0f);
    EXPECT_EQ(*root->row(0).crossValue, 20.0f);
    expectRect(cellRect(items[0]), {80, 55, 20, 30}, "first of the first column");
    expectRect(cellRect(items[2]), {80, 115, 20, 30}, "last of the first column");
    expectRect(cellRect(items[3]), {100, 85, 20, 30}, "second column");
    EXPECT_EQ(root->value(CViewArea::kCompactWidth), 40.0f);
    EXPECT_EQ(root->value(CViewArea::kCompactHeight), 90.0f);
}

TEST(UpdatePassTest, DockedPositionsRoundAsWritten)
{
    LayoutTree tree;
    CViewArea* root = tree.root(100, 100);
    CViewArea* right = tree.add(root, CViewArea::kRight);
    right->setWidth(30);
    right->setOuterBorderRight(0.4f);
    right->setHeight(10);
    ASSERT_EQ(tree.update(), nullptr);
    EXPECT_EQ(right->value(CViewArea::kX), 70.0f) << "round(100 - round(30.4))";

    LayoutTree centred;
    CViewArea* box = centred.root(100, 100);
    CViewArea* full = centred.add(box, CViewArea::kFull);
    // An odd width in an even box puts the centred position on a half: (100 - 31) / 2 = 34.5. The
    // expected 35 pins halves to rounding up; rounding to the nearest even number would give 34.
    full->setWidth(31);
    full->setHeight(10);
    ASSERT_EQ(centred.update(), nullptr);
    EXPECT_EQ(full->value(CViewArea::kX), 35.0f) << "round(34.5)";
}

TEST(UpdatePassTest, OfferedBoxRoundsOnlyAtScalesAwayFromOne)
{
    struct Case {
        double scale;
        float x;
    };
    // The panel sits at 12.5 at each of the three scales. Its child starts at the edge of the box
    // the panel offers, so the child's x reveals whether that box was rounded: 13 at 0.8 and 1.25,
    // 12.5 at exactly 1.
    for (const Case& c : {Case{0.8, 13}, Case{1.0, 12.5f}, Case{1.25, 13}}) {
        LayoutTree tree;
        CViewArea* root = tree.root(300, 300);
        root->store().setUIScale(c.scale);
        CViewArea* panel = tree.add(root, CViewArea::kOverlay);
        panel->setOuterBorderLeft(12.5);
        panel->setWidth(100);
        panel->setHeight(100);
        CViewArea* inner = tree.add(panel, CViewArea::kOverlay);
        inner->setWidth(10);
        inner->setHeight(10);
        ASSERT_EQ(tree.update(), nullptr);
        EXPECT_EQ(panel->value(CViewArea::kX), 12.5f) << "overlays are not rounded";
        EXPECT_EQ(inner->value(CViewArea::kX), c.x) << c.scale;
    }
}

TEST(UpdatePassTest, OverlayMatchAndScrollerPlacements)
{
    LayoutTree tree;
    CViewArea* root = tree.root(300, 300);
    CViewArea* box = tree.add(root, CViewArea::kOverlay, true);
    box->setOuterBorderLeft(10);
    box->setWidth(200);
    box->setHeight(100);
    box->setScrollerHeight(12);
    CViewArea* overlay = tree.add(box, CViewArea::kOverlay);
    // The border counts from the box's own left edge, so the overlay lands at 10 + 12.5 = 22.5,
    // again without rounding.
    overlay->setOuterBorderLeft(12.5);
    CViewArea* bar = tree.add(box, CViewArea::kScrollerH);
    bar->setHeight(12);
    // This offset would show up in the bar's position if scrolling moved it. The bar stays at the
    // lower end of the box, 100 - 12 = 88.
    box->setOffsetY(0.5);
    CViewArea* match = tree.add(root, CViewArea::kMatch);
    match->setMatchTarget(box);
    CViewArea* lost = tree.add(root, CViewArea::kMatch);
    lost->setWidth(7);
    ASSERT_EQ(tree.update(), nullptr);
    EXPECT_EQ(overlay->value(CViewArea::kX), 22.5f);
    EXPECT_EQ(bar->value(CViewArea::kY), 88.0f) << "whatever the scroll offsets";
    expectRect(cellRect(match), cellRect(box), "match copies its target");
    expectRect(cellRect(lost), {0, 0, 7, 0}, "without a target nothing moves");
}

// The expected rectangles are kept beside the fixtures that build these trees, so a change to a
// builder has to be carried over into its table as well.
TEST(UpdatePassTest, ScrollableAreasAndScrollerBands)
{
    LayoutTree pane;
    test::buildScrollPane(pane);
    ASSERT_EQ(pane.update(), nullptr);
    expectGolden(pane, test::kScrollPaneGolden);

    LayoutTree band;
    test::buildScrollerBand(band);
    ASSERT_EQ(band.update(), nullptr);
    expectGolden(band, test::kScrollerBandGolden);
}

TEST(UpdatePassTest, UnclipLevelsChooseTheClippingAncestors)
{
    struct Case {
        int level;
        double clipWidth;
    };
    // With the area starting at x = 10, the three widths put the right clipping edge at 190, 400
    // or 450. Levels -1 and -2 give the same clip here as 1 and 2, and -7 gives the same as 0.
    const Case cases[] = {{0, 180}, {1, 390}, {2, 440}, {-1, 390}, {-2, 440}, {-7, 180}};
    for (const Case& c : cases) {
        LayoutTree tree;
        test::buildUnclipChain(tree);
        tree["wide"]->setUnclipLevel(c.level);
        ASSERT_EQ(tree.update(), nullptr);
        const test::RecordingHandler& wide = tree.handler(tree["wide"]);
        expectRect(wide.lastTotal, {10, 10, 500, 50}, "total is never clipped");
        expectRect(wide.lastClip, {10, 10, c.clipWidth, 50}, "level " + std::to_string(c.level));
        // An area beyond the clipping edge gets a clip of zero width placed at that edge, 190, and
        // keeps its y and height. It doesn't become an all-zero rectangle.
        expectRect(tree.handler(tree["outside"]).lastClip, {190, 170, 0, 20}, "right of the box");
    }
}

TEST(UpdatePassTest, CompactWidthCountsTheLastDockedChild)
{
    struct Case {
        bool isTopFirst;
        float compact;
    };
    // The top child is 50 wide and the left one 20 in both cases; only the order differs. Docked
    // first, the top child lies beside nothing and 50 is enough. Docked second, it needs its 50
    // next to the 20 already taken, which makes 70.
    for (const Case& c : {Case{true, 50}, Case{false, 70}}) {
        LayoutTree tree;
        CViewArea* root = tree.root(300, 300);
        CViewArea* panel = tree.add(root, CViewArea::kOverlay);
        CViewArea* first = tree.add(panel, c.isTopFirst ? CViewArea::kTop : CViewArea::kLeft);
        CViewArea* second = tree.add(panel, c.isTopFirst ? CViewArea::kLeft : CViewArea::kTop);
        (c.isTopFirst ? first : second)->setWidth(50);
        (c.isTopFirst ? second : first)->setWidth(20);
        ASSERT_EQ(tree.update(), nullptr);
        EXPECT_EQ(panel->value(CViewArea::kCompactWidth), c.compact) << c.isTopFirst;
    }
}

// 300 children in one row need more values at once than the evaluation
// stack holds; the row's height is folded group by group instead.
TEST(UpdatePassTest, LongRowFoldsItsCrossExtent)
{
    LayoutTree tree;
    CViewArea* root = tree.root(9000, 400);
    std::vector<CViewArea*> items = tree.addRow(root, 300, 10, 20);
    // The one taller item sits far down the row, so a fold that dropped a later group would report
    // 20 instead of 40. The row is 300 * 10 = 3000 wide and starts at (9000 - 3000) / 2 = 3000,
    // which puts the last item at 3000 + 299 * 10 = 5990.
    items[250]->setHeight(40);
    ASSERT_EQ(tree.update(), nullptr);
    ASSERT_EQ(root->rowCount(), 1);
    EXPECT_EQ(*root->row(0).crossValue, 40.0f);
    EXPECT_EQ(*root->row(0).mainValue, 3000.0f);
    EXPECT_EQ(root->value(CViewArea::kCompactHeight), 40.0f);
    EXPECT_EQ(items[0]->value(CViewArea::kX), 3000.0f);
    EXPECT_EQ(items[299]->value(CViewArea::kX), 5990.0f);
    EXPECT_EQ(items[250]->value(CViewArea::kY), 180.0f);
}

// Each position in a row reads the one before it, so a change at the start
// of a long row runs deeper than the store's level limit; what the limit
// cut off used to stay stale and is now finished by the update.
TEST(UpdatePassTest, WidthChangeReachesTheEndOfALongRow)
{
    LayoutTree tree;
    CViewArea* root = tree.root(9000, 400);
    std::vector<CViewArea*> items = tree.addRow(root, 300, 10, 20);
    ASSERT_EQ(tree.update(), nullptr);
    // Logging is captured only from here, so lines from the first pass can't disturb the count
    // below.
    test::LogLines log;
    // The row grows to 3010 and starts at (9000 - 3010) / 2 = 2995. The last item then lies at
    // 2995 + 20 + 298 * 10 = 5995, which is right only if the change travelled through all 300
    // positions.
    items[0]->setWidth(20);
    ASSERT_EQ(tree.update(), nullptr);
    EXPECT_EQ(items[0]->value(CViewArea::kX), 2995.0f);
    EXPECT_EQ(items[299]->value(CViewArea::kX), 5995.0f);
    EXPECT_EQ(tree.handler(items[299]).lastTotal.x, 5995);
    EXPECT_EQ(log.lines.size(), 1u) << "the cut-off itself is still logged";
}

TEST(UpdatePassTest, FullStoreFailsTheCreationOfAnArea)
{
    LayoutTree tree;
    CViewArea* root = tree.root(100, 100);
    CViewArea* area = nullptr;
    // The loop runs while one more plain area still fits, so it ends with too few free cells for
    // the creation below.
    while (root->store().freeCellCount() >= CViewArea::kPlainCells)
        ASSERT_NE(area = tree.add(root, CViewArea::kOverlay), nullptr);
    // area still points to the last area made by the loop. The null check therefore proves that a
    // failed creation clears the output. The returned error belongs to the caller and is disposed
    // of by logAndDelete.
    CError* error = CViewArea::create(nullptr, root, false, area);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(area, nullptr);
    CError::logAndDelete(error);
}

// Views that keep asking each other to measure again: the pass gives up
// after a bounded number of repetitions with one log line.
TEST(UpdatePassTest, EndlessMeasuringIsCutOff)
{
    LayoutTree tree;
    CViewArea* root = tree.root(100, 100);
    CViewArea* label = tree.add(root, CViewArea::kOverlay);
    CViewAreaSolver& store = root->store();
    // Every measurement queues the same view again, so the queue never runs dry by itself.
    // Reaching the bound isn't an error: update() still returns null, and only the log tells of
    // it.
    tree.handler(label).onMeasure = [&] { store.queueCompactSize(label); };
    store.queueCompactSize(label);
    test::LogLines log;
    EXPECT_EQ(tree.update(), nullptr);
    EXPECT_EQ(tree.handler(label).measurements, CViewArea::kMaxPassRepetitions);
    EXPECT_TRUE(log.contains("Layout update stopped after 100 repetitions"));
}

TEST(UpdatePassTest, MeasuredCompactSizeIsLaidOutInTheSameUpdate)
{
    LayoutTree tree;
    CViewArea* root = tree.root(300, 300);
    CViewArea* label = tree.add(root, CViewArea::kTop);
    label->setWidthCompact();
    label->setHeight(10);
    // The handler supplies the size in the middle of the pass, and the area must be laid out again
    // before update() returns. A width of 64 centred in 300 gives x = (300 - 64) / 2 = 118.
    tree.handler(label).onMeasure = [&] { label->setCompactWidth(64); };
    root->store().queueCompactSize(label);
    ASSERT_EQ(tree.update(), nullptr);
    EXPECT_EQ(tree.handler(label).lastTotal.width, 64);
    EXPECT_EQ(tree.handler(label).lastTotal.x, 118);
}

// A failing delivery ends the pass with the error; the areas after it in the
// changed list used to lose their recomputation and keep stale rectangles.
TEST(UpdatePassTest, AreasAfterAFailedDeliveryStayQueued)
{
    LayoutTree tree;
    test::buildInlineWindow(tree);
    // Only one delivery fails, so the second update can succeed. No property changes between the
    // two: the remaining rectangles can only come right if the areas not yet served are still
    // queued.
    tree.handler(tree["top"]).failDeliveries = 1;
    CError* error = tree.update();
    ASSERT_NE(error, nullptr);
    EXPECT_GT(error->lineCount(), 2);
    CError::logAndDelete(error);
    // Zero deliveries to first show that the pass really stopped at the failing area and did not
    // go on past it.
    EXPECT_EQ(tree.handler(tree["first"]).deliveries, 0);
    ASSERT_EQ(tree.update(), nullptr);
    expectGolden(tree, test::kInlineWindowGolden);
}

} // namespace
} // namespace zul
