#include "Platform/CSystemPointer.h"
#include "UI/Layout/CViewArea.h"
#include "WindowAccessSupport.h"

#include <cmath>

#ifndef _WIN32
#include "Platform/Posix/CStandInPointer.h"
#include "Platform/Posix/CStandInWindows.h"
#endif

namespace zul::views_test {

class PointerTest : public WindowAccessTest {
protected:
    // A view 800 x 30 below a spacer of 200, in a window at (300, 400) on the
    // screen; (m_left, m_top) its top-left corner on the screen.
    CView* target()
    {
        EXPECT_EQ(
            build(windowRoot({node("ui:view", "top", {{"placement", "top"}, {"height", "200"}}),
                              node("ui:view", "target", {{"placement", "top"}, {"width", "full"}, {"height", "30"}})})),
            "");
        // The window's screen position is set after the build, since m_window receives it as
        // attributes. With the spacer of 200 the view's top edge lies at 400 + 200 = 600 on the
        // screen.
        m_window->setAttrDouble(CString("actual-x"), 300, true);
        m_window->setAttrDouble(CString("actual-y"), 400, true);
        CView* view = this->view("ui.root.target");
        EXPECT_EQ(view->area->total().y, 200);
        m_left = 300 + view->area->total().x;
        m_top = 400 + view->area->total().y;
        return view;
    }

    static std::pair<int32_t, int32_t> systemPointer()
    {
        // Start values outside the points the tests expect, so a position that was not filled in
        // shows up as a failure.
        int32_t x = -7, y = -7;
        CSystemPointer::position(x, y);
        return {x, y};
    }

    double m_left = 0;
    double m_top = 0;
};

TEST_F(PointerTest, ThePointerIsOnTheViewWithinAHundredthOfAPixel)
{
    CView* view = target();
    // The window placed so that the view's corner is the screen's origin:
    // the pointer's screen point is the offset on the view, exactly.
    ASSERT_EQ(view->area->total().x, 0);
    m_window->setAttrDouble(CString("actual-x"), 0, true);
    m_window->setAttrDouble(CString("actual-y"), -view->area->total().y, true);
    struct Row {
        double screenX;
        bool on;
    };
    // The tolerance is open at its end: -0.005 is still on the view and -0.01 is not. On the right
    // the same margin applies past 800. The y of 10 lies well within the height of 30, so x alone
    // decides.
    const Row rows[] = {{-0.005, true}, {-0.01, false}, {800.005, true}, {800.02, false}};
    for (const Row& row : rows) {
        m_sharedData->pointer().x = row.screenX;
        m_sharedData->pointer().y = 10;
        double x = 0, y = 0;
        EXPECT_EQ(view->getCursorPos(x, y, false), row.on) << row.screenX;
        // The offset is filled in even when the pointer is off the view, so a caller has to go by
        // the return value.
        EXPECT_NEAR(x, row.screenX, 1e-9);
        EXPECT_EQ(y, 10);
    }
    EXPECT_GT(m_window->publishes, 0);

    // NaN makes every ordered comparison false, so a test written as "outside if less or greater"
    // would take it for a hit.
    m_sharedData->pointer().x = std::nan("");
    double x = 0, y = 0;
    EXPECT_FALSE(view->getCursorPos(x, y, true));

    // Without a created window there is no offset to give: both coordinates become -1 and the
    // handle is null.
    m_window->created = false;
    EXPECT_FALSE(view->getCursorPos(x, y, false));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(view->getWindowHandle(), nullptr);
}

TEST_F(PointerTest, AViewWithoutARendererHasNoPointer)
{
    // The window attribute names an object that does not exist, so the view never gets a renderer
    // and answers as if the window were not created.
    ASSERT_EQ(build(node("ui:view", "root", {{"is-root-view", "1"}, {"window", "ui.nothing"}})), "");
    double x = 0, y = 0;
    EXPECT_FALSE(view("ui.root")->getCursorPos(x, y, false));
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(view("ui.root")->getWindowHandle(), nullptr);
}

// The record and the system pointer move together; the system's point is
// rounded half away from zero, and a point off every monitor moves nothing.
TEST_F(PointerTest, SetCursorPosRoundsAndRefusesPointsOffTheScreen)
{
    CView* view = target();
    view->setCursorPos(10.5, 20.49, true);
    EXPECT_EQ(systemPointer(), std::make_pair(11, 20));
    EXPECT_EQ(m_sharedData->pointer().x, 10.5);
    EXPECT_EQ(m_sharedData->pointer().dragY, 20.49);
    // Takes the flag away as well as reading it, so the check after the refused move below starts
    // from a cleared flag.
    EXPECT_TRUE(m_sharedData->pointer().takeIgnoredMove());

    // A point at x = -1 is left of the only monitor. The record keeps 10.5 and no move is marked
    // as ignored, because the system will not send one.
    view->setCursorPos(-1, 5, true);
    EXPECT_EQ(systemPointer(), std::make_pair(11, 20));
    EXPECT_EQ(m_sharedData->pointer().x, 10.5);
    EXPECT_FALSE(m_sharedData->pointer().ignoreNextMove);

    // The offset (0, 0) on the view has to land on its screen corner, which means adding the
    // window position and the view's place in the window.
    view->setCursorPosInView(0, 0, false);
    EXPECT_EQ(systemPointer(), std::make_pair(int32_t(m_left), int32_t(m_top)));
    EXPECT_EQ(m_window->messages.back(), "update-window-origin");
}

TEST_F(PointerTest, TheIgnoreFlagSwallowsOneMoveAndOnlyAfterARealMove)
{
    CView* view = target();
    view->setCursorPos(30, 40, true);
    // runEvent hands an error object to the caller, which has to delete it; deleting null does
    // nothing. The first move is swallowed and the second handled, so the count is 1.
    delete m_window->runEvent(CString("mouse-move"));
    delete m_window->runEvent(CString("mouse-move"));
    EXPECT_EQ(m_window->handledMoves, 1);

    // The pointer is there already: no move comes, so none is ignored.
    view->setCursorPos(30, 40, true);
    EXPECT_FALSE(m_sharedData->pointer().ignoreNextMove);
    // With false as the last argument the move is not marked, so the following event counts and
    // the total becomes 2.
    view->setCursorPos(31, 40, false);
    delete m_window->runEvent(CString("mouse-move"));
    EXPECT_EQ(m_window->handledMoves, 2);
}

#ifndef _WIN32
TEST_F(PointerTest, MonitorsLeftOfThePrimaryOneTakeThePointer)
{
    CView* view = target();
    {
        CStandInWindows& windows = CStandInWindows::instance();
        // The block releases the lock before setCursorPos runs. A std::mutex cannot be locked
        // twice by one thread, so code that reads the monitors under this lock would hang
        // otherwise.
        std::lock_guard<std::mutex> lock(windows.lock);
        windows.monitors.push_back({{-1280, 0, 0, 1024}, {-1280, 0, 0, 1024}});
    }
    view->setCursorPos(-1, 5, true);
    EXPECT_EQ(systemPointer(), std::make_pair(-1, 5));
    // The added monitor covers x from -1280 up to 0, so -1 is on it and -1281 is one pixel beyond
    // its left edge.
    view->setCursorPos(-1281, 5, true);
    EXPECT_EQ(systemPointer(), std::make_pair(-1, 5));
}

TEST_F(PointerTest, HidingTwiceAndShowingOnceShowsThePointer)
{
    CView* view = target();
    // The system keeps a display count, not a flag. A repeated hide must not reach it, or one show
    // would leave the count at -1 and the pointer hidden; the call list proves one call per
    // change.
    view->setCursorVisible(false);
    view->setCursorVisible(false);
    EXPECT_EQ(CStandInPointer::instance().displayCount, -1);
    view->setCursorVisible(true);
    view->setCursorVisible(true);
    EXPECT_EQ(CStandInPointer::instance().displayCount, 0);
    EXPECT_EQ(CStandInPointer::instance().calls, (std::vector<std::string>{"ShowCursor 0", "ShowCursor 1"}));
}
#endif

TEST_F(PointerTest, WithoutSharedDataThePointerIsLeftAlone)
{
    CView* view = target();
    view->setCursorPos(10, 10, true);
    m_sharedData->destroyTree();
    // The fixture's pointer is cleared because the object is gone after destroyTree.
    m_sharedData = nullptr;
    view->setCursorPos(50, 60, true);
    view->setCursorVisible(false);
    // The pointer stays where the call made before the shared data went away had put it.
    EXPECT_EQ(systemPointer(), std::make_pair(10, 10));
    EXPECT_EQ(view->getWindowPointerRecord(), nullptr);
    EXPECT_TRUE(logged("NULL pointer usage detected!"));
}

} // namespace zul::views_test
