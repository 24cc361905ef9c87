/*
 * Checks what a view does with the rectangles that layout gives it: the scroll ratio and offset,
 * the update events it raises, and its entries in the root's sector map. Most tests build a tree
 * in a root of 800 by 600, then either read the attributes that layout left or call
 * handleViewAreaUpdate with rectangles of their own. Event probes added to the UI count what a
 * view raised. The last two tests cover wheel forwarding and the error popup.
 */
#include "Core/CAttrMap.h"
#include "UI/Views/CSectorMap.h"
#include "ViewsTestSupport.h"

namespace zul::views_test {

namespace {

// The probe is added by hand, so this helper takes it through the same stages as a built object
// before marking it complete. Each stage returns an error pointer that is deleted unread; deleting
// null does nothing. It listens only from here on, so events raised during the build are not
// counted.
CEventProbe* listenTo(CObject& ui, CView& view)
{
    CObject* probe = nullptr;
    delete ui.addChild(probe, CString("test:event-probe"), CString("probe"), false);
    delete probe->init();
    delete probe->createChilds();
    delete probe->initChilds();
    probe->setState(CObject::kComplete);
    probe->listenObject(view.fullName(), CString("view-area-update"), CString("view-area-update"));
    probe->listenObject(view.fullName(), CString("update-scroller"), CString("update-scroller"));
    return dynamic_cast<CEventProbe*>(probe);
}

double attrOf(CView& view, const char* name)
{
    // The fallback -1 lies outside the ratios and offsets expected here, so a missing attribute
    // cannot pass for a real one.
    return view.getAttrDouble(CString(name), -1);
}

} // namespace

class LayoutResultTest : public ViewsTest {
protected:
    // The view is 100 high and the content height is the test's choice, so the vertical ratio
    // comes out as 100 divided by that height.
    CView* scrollable(const char* contentHeight, const char* offsetY)
    {
        EXPECT_EQ(build(rootNode({{"width", "800"}, {"height", "600"}}, {node("ui:view", "s",
                                                                              {{"placement", "top"},
                                                                               {"width", "full"},
                                                                               {"height", "100"},
                                                                               {"is-scrollable", "1"},
                                                                               {"is-auto-ratio", "1"},
                                                                               {"compact-width", "0.5"},
                                                                               {"compact-height", contentHeight},
                                                                               {"offset-y", offsetY}})})),
                  "");
        return view("ui.root.s");
    }
};

TEST_F(LayoutResultTest, AutoRatioOfASmallContentIsWhole)
{
    // 100 / 50 would be 2, but a ratio stops at 1, where all of the content is visible.
    CView* s = scrollable("50", "0");
    EXPECT_DOUBLE_EQ(attrOf(*s, "ratio-y"), 1);
    EXPECT_DOUBLE_EQ(attrOf(*s, "ratio-x"), 1); // content narrower than a pixel
}

TEST_F(LayoutResultTest, AutoRatioOfATallContentLimitsTheOffset)
{
    // A quarter of the content fits (100 / 400), so the offset can go no further than 1 - 0.25 =
    // 0.75 and the requested 0.9 is cut to that.
    CView* s = scrollable("400", "0.9");
    EXPECT_DOUBLE_EQ(attrOf(*s, "ratio-y"), 0.25);
    EXPECT_DOUBLE_EQ(attrOf(*s, "offset-y"), 0.75);
}

TEST_F(LayoutResultTest, AlmostWholeCountsAsWhole)
{
    // 100 / 100.5 is about 0.995. Half a pixel of overflow is not worth scrolling, so the ratio is
    // raised to 1.
    CView* s = scrollable("100.5", "0");
    EXPECT_DOUBLE_EQ(attrOf(*s, "ratio-y"), 1);
}

TEST_F(LayoutResultTest, EqualResultsRaiseViewAreaUpdateOnce)
{
    ASSERT_EQ(build(rootNode({{"width", "800"}, {"height", "600"}},
                             {node("ui:view", "a", {{"placement", "top"}, {"width", "full"}, {"height", "50"}}),
                              node("ui:view", "quiet", {{"placement", "top"}, {"width", "full"}, {"height", "5"}})})),
              "");
    CView* root = view("ui.root");
    CView* a = view("ui.root.a");
    CEventProbe* probe = listenTo(*m_ui, *a);
    CEventProbe* quiet = listenTo(*m_ui, *view("ui.root.quiet"));
    // Raising the event is opt-in, and only this view asks for it; the probe on the other view
    // must stay at zero.
    ASSERT_EQ(a->runEvent(CString("request-view-area-updates")), nullptr);
    const CRectD total{10, 20, 30, 40};
    m_renderer->messages.clear();
    // The rectangle differs from the one the build gave, so the first call raises the event. The
    // second brings equal values and stays silent.
    EXPECT_EQ(a->handleViewAreaUpdate(total, total), nullptr);
    EXPECT_EQ(a->handleViewAreaUpdate(total, total), nullptr);
    EXPECT_EQ(probe->viewAreaUpdates, 1);
    EXPECT_EQ(quiet->viewAreaUpdates, 0);
    // The root follows another rule: it reports its bounds to the window on every call, even when
    // nothing changed.
    EXPECT_EQ(root->handleViewAreaUpdate(root->lastTotal, root->lastClip), nullptr);
    EXPECT_EQ(root->handleViewAreaUpdate(root->lastTotal, root->lastClip), nullptr);
    EXPECT_EQ(m_renderer->messages, std::vector<std::string>({"update-window-bounds", "update-window-bounds"}));
}

TEST_F(LayoutResultTest, ALayoutResultMovesTheSectorRegistration)
{
    ASSERT_EQ(build(rootNode({{"width", "800"}, {"height", "600"}},
                             {node("ui:view", "a", {{"placement", "top"}, {"width", "full"}, {"height", "50"}})})),
              "");
    CView* root = view("ui.root");
    CView* a = view("ui.root.a");
    CSectorMap* map = root->sectorMap;
    // Sectors are 128 pixels wide and high, and a partial one counts: 800 / 128 = 6.25 gives 7
    // columns, 600 / 128 = 4.69 gives 5 rows.
    EXPECT_EQ(map->columns(), 7);
    EXPECT_EQ(map->rows(), 5);
    // The view spans the full width, so it is registered up to the last column, after the root,
    // which holds index 0.
    EXPECT_EQ(map->sector(6, 0)->views.count(), 2);
    EXPECT_EQ(map->sector(6, 0)->views[1], a);
    // The new area starts in row 300 / 128 = 2 and fits in column 0. The old sectors must let go
    // of the view, or lookups there would still find it.
    EXPECT_EQ(a->handleViewAreaUpdate(CRectD{0, 300, 100, 10}, CRectD{0, 300, 100, 10}), nullptr);
    EXPECT_EQ(map->sector(6, 0)->views.count(), 1);
    EXPECT_EQ(map->sector(0, 2)->views[1], a);
    EXPECT_EQ(a->clips[0]->firstRow, 2);
    // Destroying the view has to remove its registration as well, since the map holds plain
    // pointers to views.
    a->destroyTree();
    EXPECT_EQ(map->sector(0, 2)->views.count(), 1);
}

TEST_F(LayoutResultTest, HidingAViewLeavesEverySector)
{
    ASSERT_EQ(build(rootNode({{"width", "800"}, {"height", "600"}},
                             {node("ui:view", "a", {{"placement", "top"}, {"width", "full"}, {"height", "50"}})})),
              "");
    CView* a = view("ui.root.a");
    // Hiding empties the clip, which takes the view out of the map, so the lookup at 5, 5 falls
    // through to the root.
    EXPECT_EQ(a->setAttrString(CString("is-hidden"), CString("1"), true), nullptr);
    EXPECT_TRUE(a->lastClip.isEmpty());
    EXPECT_EQ(view("ui.root")->sectorMap->sector(0, 0)->views.count(), 1);
    EXPECT_EQ(view("ui.root")->sectorMap->getViewAt(5, 5, false), view("ui.root"));
}

} // namespace zul::views_test

namespace zul::views_test {

TEST_F(ViewsTest, AWheelGoesToTheVerticalBarWhenThereIsOne)
{
    ASSERT_EQ(build(rootNode({}, {node("ui:view", "s", {{"is-scrollable", "1"}},
                                       {node("ui:view", "scroller-v", {}, {node("test:toggle-view", "bar", {})})}),
                                  node("ui:view", "plain", {{"is-scrollable", "1"}})})),
              "");
    CAttrMap attrs;
    // Without a scroll bar the wheel is dropped quietly, with no error for the caller.
    EXPECT_EQ(view("ui.root.plain")->forwardMouseWheel(attrs), nullptr);
    EXPECT_EQ(view("ui.root.s")->forwardMouseWheel(attrs), nullptr);
    EXPECT_EQ(dynamic_cast<CToggleView*>(view("ui.root.s.scroller-v.bar"))->wheels, 1);
}

TEST_F(ViewsTest, AnErrorMessageOpensThePopupWithItsFirstLine)
{
    ASSERT_EQ(build(rootNode({}, {node("test:toggle-view", "t", {})})), "");
    auto* t = dynamic_cast<CToggleView*>(view("ui.root.t"));
    // A null error means there is nothing to show, so the call returns false and the popup stays
    // closed.
    EXPECT_FALSE(t->showErrorMessage(nullptr, CString(), true));
    EXPECT_EQ(t->ownToggles, 0);
    // The leading string tag and the blanks around the text are removed before the popup shows it.
    // Opening goes through the view's own "popup-toggle" handler, which is why its toggle count
    // goes up.
    EXPECT_TRUE(t->showErrorMessage(ZUL_ERROR(CString(), "@zulstr_Test_Failed  Window failed. "), CString(), true));
    EXPECT_EQ(t->ownToggles, 1);
    EXPECT_EQ(t->lastMessage, "Window failed.");
}

} // namespace zul::views_test
