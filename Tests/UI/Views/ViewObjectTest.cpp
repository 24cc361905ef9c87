/*
 * Tests plain views in a window: the links set up at build time, hit testing, colour tables,
 * partial redraws, opacity, disabling and failed inits. The tests describe a tree in code, build
 * it under "ui" and look the views up by path. Redraw tests render once before they measure,
 * because building a tree leaves redraw work queued that would hide what the tested call adds.
 */
#include "Core/BlocksTaken.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CSectorMap.h"
#include "ViewsTestSupport.h"

namespace zul::views_test {

namespace {

// A 400 by 300 root in which "a" asks for the left 200 units and "b" sends its hits to "a".
CodeNode twoPanels()
{
    return rootNode(
        {{"width", "400"}, {"height", "300"}},
        {node("ui:view", "a", {{"placement", "left"}, {"width", "200"}, {"height", "full"}}),
         node("ui:view", "b",
              {{"placement", "full"}, {"width", "full"}, {"height", "full"}, {"redirect-get-view-at", "ui.root.a"}})});
}

} // namespace

TEST_F(ViewsTest, APlainViewHasItsAreaLinksAndTwoClips)
{
    ASSERT_EQ(build(twoPanels()), "");
    CView* root = view("ui.root");
    CView* a = view("ui.root.a");
    ASSERT_TRUE(root && a);
    // A root view is its own rootView and has no parent, so a walk up the tree ends at the null
    // parentView.
    EXPECT_EQ(root->rootView, root);
    EXPECT_EQ(root->parentView, nullptr);
    EXPECT_NE(root->sectorMap, nullptr);
    EXPECT_EQ(a->rootView, root);
    EXPECT_EQ(a->parentView, root);
    // The sector map belongs to the root view; a child has to reach it through rootView.
    EXPECT_EQ(a->sectorMap, nullptr);
    ASSERT_NE(a->area, nullptr);
    EXPECT_EQ(a->area->parent(), root->area);
    EXPECT_EQ(a->clips.count(), 2);
    EXPECT_EQ(a->mainClipIndex, 1);
    // The main clip, index 1, is nested in clip 0.
    EXPECT_EQ(a->clips[1]->parent, a->clips[0]);
    EXPECT_NE(a->scratchBitmaps[0], nullptr);
    // Each view here has a table of its own, and the child's table links to the root's.
    EXPECT_EQ(a->colorSlotTable->rootTable, root->colorSlotTable);
    EXPECT_EQ(textOf(a->colorSlotTable->baseColorName), "Panel");
    // Only the first and last messages are fixed; others may come between them.
    EXPECT_EQ(m_renderer->messages.front(), "update-window-bounds");
    EXPECT_EQ(m_renderer->messages.back(), "content-ready");
}

TEST_F(ViewsTest, TheHitTestFollowsRedirectGetViewAt)
{
    ASSERT_EQ(
        build(rootNode(
            {{"width", "400"}, {"height", "300"}},
            {node("ui:view", "a", {{"placement", "left"}, {"width", "200"}, {"height", "full"}}),
             node(
                 "ui:view", "b",
                 {{"placement", "full"}, {"width", "full"}, {"height", "full"}, {"redirect-get-view-at", "ui.root.a"}}),
             node("ui:view", "c",
                  {{"placement", "top"},
                   {"height", "10"},
                   {"width", "full"},
                   {"redirect-get-view-at", "ui.nothing"}})})),
        "");
    CSectorMap* map = view("ui.root")->sectorMap;
    EXPECT_EQ(map->getViewAt(100, 150, false), view("ui.root.a"));
    EXPECT_EQ(map->getViewAt(300, 150, false), view("ui.root.a"));   // b redirects to a
    // The point rounds to column 300, row 5, which is inside the 10 rows of c.
    EXPECT_EQ(map->getViewAt(300.4, 4.5, false), view("ui.root.c")); // names nothing: itself
    // -0.6 rounds to column -1, which is outside the root.
    EXPECT_EQ(map->getViewAt(-0.6, 10, false), nullptr);
    // Half away from zero -0.4 is column 0, but the clips see it unrounded.
    EXPECT_EQ(map->getViewAt(-0.4, 150, false), nullptr);
    // With the window at (1000, 500), screen point (1100, 650) becomes (100, 150) inside it, while
    // x = 900 becomes -100 and misses.
    m_renderer->setScreenRect(1000, 500, 400, 300);
    EXPECT_EQ(m_sharedData->getViewAtScreenPoint(1100, 650, false), view("ui.root.a"));
    EXPECT_EQ(m_sharedData->getViewAtScreenPoint(900, 650, false), nullptr);
}

TEST_F(ViewsTest, SharedColorBorrowsTheNamedViewsTable)
{
    // The missing name on the root must not fail the build, whereas the next test shows that it
    // does fail a child view.
    ASSERT_EQ(build(rootNode({{"shared-color", "ui.nothing"}},
                             {node("ui:view", "a", {}), node("ui:view", "b", {{"shared-color", "ui.root.a"}})})),
              "");
    CView* root = view("ui.root");
    CView* a = view("ui.root.a");
    CView* b = view("ui.root.b");
    EXPECT_FALSE(root->hasSharedColorSlots); // a root view ignores shared-color
    EXPECT_TRUE(b->hasSharedColorSlots);
    EXPECT_EQ(b->colorSlotTable, a->colorSlotTable);
    // One reference is held by a and one by b.
    EXPECT_EQ(a->colorSlotTable->references(), 2);
}

TEST_F(ViewsTest, SharedColorNamingNothingFailsInit)
{
    EXPECT_EQ(build(rootNode({}, {node("ui:view", "a", {{"shared-color", "ui.root.none"}})})),
              "Unable to find shared color.");
}

// The owner may go first (a rebuilt subtree): the borrower keeps a live
// table, which ASan would otherwise report as used after free.
TEST_F(ViewsTest, ABorrowedTableOutlivesItsOwner)
{
    ASSERT_EQ(build(rootNode({}, {node("ui:view", "a", {}), node("ui:view", "b", {{"shared-color", "ui.root.a"}})})),
              "");
    CView* b = view("ui.root.b");
    view("ui.root.a")->destroyTree();
    // Destroying a drops its reference, so the count goes from 2 to 1 and b is the sole holder.
    ASSERT_EQ(b->colorSlotTable->references(), 1);
    b->colorSlotTable->selectState(CString("hover"));
    // "hover" was not a known state, so it is added behind state 0 and selected as state 1.
    EXPECT_EQ(b->colorSlotTable->currentState, 1);
}

TEST_F(ViewsTest, ColorSlotsAndColorStatesFillTheOwnTable)
{
    // A "." keeps its place as a slot with an empty name, so "Knob|.|Text" gives three slots. An
    // empty part is dropped, so "One||Two" gives two.
    ASSERT_EQ(build(rootNode({}, {node("ui:view", "a", {{"color-slots", "Knob|.|Text"}, {"color-state", "on"}}),
                                  node("ui:view", "b", {{"color-slots", "One||Two"}})})),
              "");
    CColorSlotTable* a = view("ui.root.a")->colorSlotTable;
    ASSERT_EQ(a->layerSlotNames.count(), 3);
    EXPECT_EQ(textOf(*a->layerSlotNames[0]), "Knob");
    EXPECT_EQ(textOf(*a->layerSlotNames[1]), "");
    EXPECT_EQ(textOf(*a->layerSlotNames[2]), "Text");
    EXPECT_EQ(a->currentState, 1);
    a->selectState(CString("on"));
    EXPECT_EQ(a->stateNames.count(), 2); // reused, not appended
    EXPECT_EQ(view("ui.root.b")->colorSlotTable->layerSlotNames.count(), 2);
}

TEST_F(ViewsTest, InvalidateRectIgnoresEmptyRectanglesAndStopsOnceWhole)
{
    ASSERT_EQ(build(rootNode({{"width", "400"}, {"height", "300"}}, {node("ui:view", "a", {{"placement", "full"}})})),
              "");
    CView* a = view("ui.root.a");
    // Uses up the redraw queued by the build, so the null redraw list checked below is down to the
    // ignored rectangles.
    ASSERT_EQ(m_renderer->render(), nullptr);
    // 7 is just a marker: it survives only if the calls return before they touch preparedPass.
    a->preparedPass = 7;
    a->invalidateRect(CRectD{0, 0, 0, 10});
    // Not exactly zero, but a height this small also counts as empty.
    a->invalidateRect(CRectD{0, 0, 10, 0.000001});
    EXPECT_EQ(a->preparedPass, 7);
    EXPECT_TRUE(a->pendingRects.isEmpty());
    EXPECT_EQ(a->area->store().redrawList(), nullptr);
    a->invalidateRect(CRectD{1, 2, 3, 4});
    ASSERT_EQ(a->pendingRects.count(), 1);
    a->invalidate();
    a->invalidateRect(CRectD{5, 5, 5, 5});
    // Once the whole view is invalid, another rectangle adds nothing, so only {1, 2, 3, 4} is
    // listed.
    EXPECT_EQ(a->pendingRects.count(), 1);
    ASSERT_NE(a->area->store().redrawList(), nullptr);
    // Several invalidations still queue the area once.
    EXPECT_EQ(a->area->store().redrawList()->count(), 1);
}

// A view that changes in parts takes its list's room once; a pass with more
// parts than the room holds redraws it whole instead of growing the list.
TEST_F(ViewsTest, ChangedPartsTakeMemoryOnceAndTooManyRedrawTheViewWhole)
{
    ASSERT_EQ(build(rootNode({{"width", "400"}, {"height", "300"}}, {node("ui:view", "a", {{"placement", "full"}})})),
              "");
    CView* a = view("ui.root.a");
    ASSERT_EQ(m_renderer->render(), nullptr);
    // The first partial change makes the list take its room, so it has to happen before the block
    // count is read.
    a->invalidateRect(CRectD{1, 1, 2, 2});
    ASSERT_EQ(m_renderer->render(), nullptr);
    const uint32_t before = blocksTaken();
    for (int parts : {1, 7, CView::kPendingRectRoom}) {
        for (int i = 0; i < parts; ++i)
            a->invalidateRect(CRectD{double(i), 0, 1, 1});
        EXPECT_EQ(a->pendingRects.count(), parts);
        EXPECT_FALSE(a->isWholeInvalid);
        // Rendering empties the list; without it the second round would count 8 parts instead of
        // 7.
        ASSERT_EQ(m_renderer->render(), nullptr);
    }
    // The <= asks for one part more than the room holds, and that last one turns the redraw into a
    // whole one.
    for (int i = 0; i <= CView::kPendingRectRoom; ++i)
        a->invalidateRect(CRectD{double(i), 0, 1, 1});
    EXPECT_TRUE(a->isWholeInvalid);
    // The part that did not fit is not stored.
    EXPECT_EQ(a->pendingRects.count(), CView::kPendingRectRoom);
    EXPECT_EQ(blocksTaken() - before, 0u);
    ASSERT_EQ(m_renderer->render(), nullptr);
    EXPECT_TRUE(a->pendingRects.isEmpty());
}

TEST_F(ViewsTest, OpacityReachesTheChildrenAndAnUnchangedValueRedrawsNothing)
{
    ASSERT_EQ(build(rootNode({}, {node("ui:view", "a", {{"opacity", "0.5"}}, {node("ui:view", "c", {})})})), "");
    CView* a = view("ui.root.a");
    CView* c = view("ui.root.a.c");
    EXPECT_DOUBLE_EQ(c->opacity, 0.5);
    // Opacities multiply down the tree: 0.5 of the root times 0.5 of a gives 0.25, and c, which
    // sets none, ends up the same.
    view("ui.root")->setOpacity(0.5);
    EXPECT_DOUBLE_EQ(a->opacity, 0.25);
    EXPECT_DOUBLE_EQ(c->opacity, 0.25);
    ASSERT_EQ(m_renderer->render(), nullptr);
    // 0.5 is the value a was given itself, not its effective 0.25, so this call changes nothing.
    a->setOpacity(0.5);
    EXPECT_EQ(a->area->store().redrawList(), nullptr);
}

TEST_F(ViewsTest, DisablingRedrawsTheWholeSubtree)
{
    ASSERT_EQ(build(rootNode({}, {node("ui:view", "a", {}, {node("ui:view", "c", {})})})), "");
    ASSERT_EQ(m_renderer->render(), nullptr);
    CView* a = view("ui.root.a");
    EXPECT_EQ(a->setDisabled(false), nullptr);
    EXPECT_EQ(a->area->store().redrawList(), nullptr);
    EXPECT_EQ(a->setDisabled(true), nullptr);
    EXPECT_TRUE(view("ui.root.a.c")->isDisabled());
    EXPECT_TRUE(view("ui.root.a.c")->isWholeInvalid);
    // Both a and c are queued, each with its own area.
    EXPECT_EQ(a->area->store().redrawList()->count(), 2);
}

// A view whose init failed has no area and perhaps no root; the tree tears
// it down with the rest.
TEST_F(ViewsTest, DestroyingAViewWhoseInitFailedIsANoOp)
{
    // There is no further check after the errors: the teardown that follows has to get through
    // these half-built views. "loose" sits directly under "ui", so it has no view above it.
    EXPECT_EQ(build(node("ui:view", "loose", {})), "Unable to locate parent view.");
    // The plain object between root and orphan breaks the chain: the search for a parent view does
    // not go past it.
    EXPECT_EQ(build(rootNode({}, {node("test:probe", "plain", {}, {node("ui:view", "orphan", {})})})),
              "Unable to locate parent view.");
    EXPECT_EQ(build(rootNode({}, {node("ui:view", "a", {{"shared-color", "nothing"}})})),
              "Unable to find shared color.");
}

} // namespace zul::views_test
