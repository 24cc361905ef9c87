#include "RendererTestSupport.h"

#include "Platform/CVisibleWindows.h"
#include "UI/CWindowClass.h"
#include "UI/Views/CSectorMap.h"

#ifndef _WIN32
#include "Platform/Posix/CStandInWindows.h"

namespace zul::windows_test {
namespace {

// A missing window is reported with EXPECT because ASSERT cannot be used in a function that
// returns a value. The caller goes on with the rectangle as it is, so further failures may follow
// the first.
WindowRect rectOf(const CWindowRenderer& renderer)
{
    WindowRect rect;
    EXPECT_TRUE(CVisibleWindows::windowRect(renderer.window(), rect));
    return rect;
}

// The log line expected for one move: the flags in hexadecimal, as the log prints them, then the
// window's address in decimal.
std::string moveCall(const char* flags, const CWindowRenderer& renderer)
{
    return std::string("SetWindowPos ") + flags + " " + std::to_string(reinterpret_cast<uintptr_t>(renderer.window()));
}

class WindowPlacement : public RendererTest {
protected:
    // A stand-alone main window 600 x 400 with an opener view at 40, 30 of
    // 100 x 20.
    void buildMain(bool hosted = false)
    {
        if (hosted) {
            // The host starts at x = -50, partly left of the screen, so a plug-in window that was
            // wrongly clamped would show a different left edge.
            m_host = CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"host",
                                                   CVisibleWindows::kStylePopup, {-50, 100, 750, 700}, nullptr);
            m_root->setAttrPtr(CString("ParentWindow"), m_host, false);
        }
        // ASSERT in a helper leaves the helper only; the test itself goes on after a failed build.
        ASSERT_EQ(build(windowNode("main", {{"width", "600"}, {"height", "400"}, {"window-alignment", "bottom"}},
                                   {{"is-main-window", "true"}}, {placed("opener", 40, 30, 100, 20, "3366CC", false)},
                                   "test:fill-view")),
                  "");
    }
    // A window of w x h opened by the opener; the first error line.
    std::string open(Attrs attrs, int width = 200, int height = 200, bool popup = true)
    {
        // The window is built inside the opener view as well as naming it as "opener", which is
        // why inner() finds it below "ui.main.opener". Passing popup as false makes a secondary
        // window of the same size.
        attrs.insert(attrs.end(), {{"width", std::to_string(width)},
                                   {"height", std::to_string(height)},
                                   {"opener", "ui.main.opener"},
                                   {"is-popup-window", popup ? "1" : "0"}});
        return build(windowNode("inner", std::move(attrs), {{"is-main-window", "false"}}), "ui.main.opener");
    }
    CWindowRenderer* inner() { return renderer("ui.main.opener.inner"); }
    void TearDown() override
    {
        RendererTest::TearDown();
        // Only hosted tests make a host. The handle is cleared afterwards because tests with rows
        // run TearDown and SetUp repeatedly on one fixture, and an old handle would be destroyed
        // twice.
        if (m_host)
            CWindowSystem::destroyWindow(m_host);
        m_host = nullptr;
    }

    WindowHandle m_host = nullptr;
};

// The rules with the opener at OL 40, OT 30, OW 100, OH 20 in a window of
// RW 600 x RH 400, a window of 200 x 200 and the anchor at 1040, 530.
TEST_F(WindowPlacement, EachAlignmentRulePlacesTheWindow)
{
    struct Row {
        const char* alignment;
        const char* constrainY;
        double x;
        double y;
    };
    // In the sums, 200 is (600 - 200) / 2 and 100 is (400 - 200) / 2, which centre on the main
    // window; -50 is (100 - 200) / 2 and -90 is (20 - 200) / 2, which centre on the opener. With
    // constrain-y 500 the top is 500 - 200 = 300. The cursor row lands 5 right of and 3 below the
    // pointer and is not held to its constrain-y.
    const Row rows[] = {
        {"bottom", "-1", 1040, 530},
        {"bottom", "500", 1040, 300},
        {"bottom-center", "-1", 1040 - 40 + 200, 530},
        // Every pop-up keeps its bottom edge at constrain-y when its bounds
        // are applied, which the layout does before the window is made.
        {"bottom-center", "500", 1040 - 40 + 200, 300},
        {"bottom-local-center", "500", 1040 - 50, 300},
        {"center", "-1", 1040 - 40 + 200, 530 - 30 - 20 + 100},
        {"center-overlay", "-1", 1040 - 50, 530 - 90},
        {"left", "-1", 1040 - 200 - 40, 530 - 30 - 20},
        {"right", "-1", 1040 + 600 - 40, 530 - 30 - 20},
        {"cursor", "500", 305, 403},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.alignment) + " " + row.constrainY);
        TearDown();
        SetUp();
        buildMain();
        // The pointer has to be set before the window is opened, since the cursor rule reads it
        // while aligning.
        m_sharedData->pointer().x = 300;
        m_sharedData->pointer().y = 400;
        ASSERT_EQ(open({{"window-alignment", row.alignment},
                        {"window-x", "1040"},
                        {"window-y", "530"},
                        {"constrain-y", row.constrainY}}),
                  "");
        ASSERT_TRUE(inner()->isWindowCreated());
        EXPECT_EQ(inner()->x(), row.x);
        EXPECT_EQ(inner()->y(), row.y);
        EXPECT_EQ(rectOf(*inner()).left, int(row.x));
        // The expected values are whole numbers, so the cast loses nothing and rounding plays no
        // part here.
        EXPECT_EQ(rectOf(*inner()).top, int(row.y));
        // The anchor is fixed now: aligning again gives the same place.
        EXPECT_EQ(linesOf(inner()->alignWindow()), std::vector<std::string>{});
        EXPECT_EQ(inner()->x(), row.x);
    }
}

TEST_F(WindowPlacement, APopupTakesTheKeyFocusAwayBeforeItIsShown)
{
    buildMain();
    ASSERT_EQ(build(fill("field", {{"is-focusable", "1"}, {"width", "50"}, {"height", "20"}}), "ui.main"), "");
    // The focus is given to a view of the main window, so that opening the second window is what
    // can take it away.
    EXPECT_EQ(linesOf(m_sharedData->setKeyFocusView(renderer("ui.main"), view("ui.main.field"), false)),
              std::vector<std::string>{});
    ASSERT_EQ(m_sharedData->keyFocusView(), view("ui.main.field"));
    ASSERT_EQ(open({{"window-alignment", "bottom"}, {"constrain-y", "-1"}}, 200, 200, false), "");
    EXPECT_EQ(m_sharedData->keyFocusView(), view("ui.main.field")) << "a secondary window leaves it";
    // The next window has the same name and path, so this one has to go first.
    view("ui.main.opener.inner")->destroyTree();
    ASSERT_EQ(open({{"window-alignment", "bottom"}, {"constrain-y", "-1"}}), "");
    EXPECT_EQ(m_sharedData->keyFocusView(), nullptr);
}

TEST_F(WindowPlacement, AnUnknownOrMissingAlignmentIsAnError)
{
    buildMain();
    // The failed alignment comes back as the build error and no window is created, but the
    // renderer stays in the tree and can still be asked for its x.
    EXPECT_EQ(open({{"window-alignment", "sideways"}, {"window-x", "10"}}), "Invalid window alignment 'sideways'");
    EXPECT_FALSE(inner()->isWindowCreated());
    EXPECT_EQ(inner()->x(), 10) << "x and y stay as they were";
    view("ui.main.opener.inner")->destroyTree();
    // A missing attribute reads as an empty text, so it ends in the same error with an empty name,
    // plus a log line for the attribute.
    EXPECT_EQ(open({{"window-x", "10"}}), "Invalid window alignment ''");
    EXPECT_TRUE(logged("attr not found: window-alignment (string)"));
}

// An anchor of 0, 0 counts as unset: the next alignment takes the window's
// position as the anchor.
TEST_F(WindowPlacement, AZeroAnchorIsTakenAgain)
{
    buildMain();
    // No window-x or window-y is given, so the anchor starts at 0, 0 and the first alignment gives
    // x = 0 - 40 + 200 = 160.
    ASSERT_EQ(open({{"window-alignment", "bottom-center"}, {"constrain-y", "-1"}}), "");
    EXPECT_EQ(inner()->x(), 0 - 40 + 200);
    EXPECT_EQ(linesOf(inner()->alignWindow()), std::vector<std::string>{});
    // The second alignment took 160 as the anchor and adds the same 160 again, giving 320. With an
    // anchor that is not zero, as in the table test, aligning twice changes nothing.
    EXPECT_EQ(inner()->anchorX(), 160);
    EXPECT_EQ(inner()->x(), 160 - 40 + 200);
}

TEST_F(WindowPlacement, SettingXMovesAnOpenWindowAtOnce)
{
    buildMain();
    ASSERT_EQ(open({{"window-alignment", "bottom"}, {"window-x", "10"}, {"constrain-y", "-1"}}, 200, 200, false), "");
    CWindowRenderer* made = inner();
    // Opening the window may have set the flag and logged calls; both are cleared so that what
    // follows comes from setting x alone.
    made->setPositionStorePending(false);
    clearCalls();
    EXPECT_EQ(linesOf(made->setAttrDouble(CString("x"), 100.6, true)), std::vector<std::string>{});
    // 100.6 is rounded to the nearest pixel, not cut to 100.
    EXPECT_EQ(rectOf(*made).left, 101);
    EXPECT_EQ(calls("SetWindowPos"), std::vector<std::string>{moveCall("0x714", *made)});
    EXPECT_TRUE(made->isPositionStorePending());

    // Before the children are complete the value is only kept.
    made->setState(CObject::kChildsCreated);
    made->setPositionStorePending(false);
    EXPECT_EQ(linesOf(made->setAttrDouble(CString("x"), 300, true)), std::vector<std::string>{});
    made->setState(CObject::kComplete);
    EXPECT_EQ(made->x(), 300);
    // Returning to the complete state does not move the window by itself: x holds 300 while the
    // window stays at 101. The position still counts as waiting to be stored.
    EXPECT_EQ(rectOf(*made).left, 101);
    EXPECT_TRUE(made->isPositionStorePending());
}

TEST_F(WindowPlacement, ARootBelowOnePixelChangesNothing)
{
    buildMain();
    CWindowRenderer* main = renderer("ui.main");
    const int columns = main->sectorMap()->columns(), rows = main->sectorMap()->rows();
    clearCalls();
    // A height of 0.4 comes to less than one pixel. The render must then succeed without moving
    // the window or rebuilding the sector map, so the old 400 pixels stay.
    resizeRoot("ui.main", 600, 0.4);
    ASSERT_EQ(linesOf(main->render()), std::vector<std::string>{});
    EXPECT_TRUE(calls("SetWindowPos").empty());
    EXPECT_EQ(main->sectorMap()->columns(), columns);
    EXPECT_EQ(main->sectorMap()->rows(), rows);
    EXPECT_EQ(rectOf(*main).bottom - rectOf(*main).top, 400);
}

TEST_F(WindowPlacement, TheResizerSizesThePluginWindowOnceWithoutMovingIt)
{
    buildMain(true);
    CWindowRenderer* main = renderer("ui.main");
    ASSERT_TRUE(main->isChildWindow());
    clearCalls();
    resizeRoot("ui.main", 640, 420);
    EXPECT_TRUE(calls("SetWindowPos").empty()) << "the plug-in window is not moved by the layout";
    // The layout alone left the window as it was. This attribute is what makes the event apply the
    // new size, 640 x 420.
    CAttrMap attrs;
    attrs.findOrInsert("is-winsize")->setInt(1);
    EXPECT_EQ(linesOf(main->runEvent(CString("update-window-bounds"), attrs)), std::vector<std::string>{});
    // The flags differ from the 0x714 of an ordinary move by the bit 0x2, and the corner checked
    // below is still the host's.
    EXPECT_EQ(calls("SetWindowPos"), std::vector<std::string>{moveCall("0x716", *main)});
    const WindowRect rect = rectOf(*main);
    EXPECT_EQ(rect.left, -50);
    EXPECT_EQ(rect.top, 100);
    EXPECT_EQ(rect.right - rect.left, 640);
    EXPECT_EQ(rect.bottom - rect.top, 420);
}

TEST_F(WindowPlacement, APopupAboveItsOpenerGrowsUpwards)
{
    buildMain();
    // The bottom edge is held at 700, so a height of 100 puts the top at 600. Growing to 150 moves
    // the top to 550 and leaves the bottom where it was.
    ASSERT_EQ(open({{"window-alignment", "bottom"}, {"constrain-y", "700"}}, 200, 100), "");
    CWindowRenderer* made = inner();
    EXPECT_EQ(rectOf(*made).top, 600);
    resizeRoot("ui.main.opener.inner", 200, 150);
    ASSERT_EQ(linesOf(made->render()), std::vector<std::string>{});
    EXPECT_EQ(rectOf(*made).top, 550);
    EXPECT_EQ(rectOf(*made).bottom, 700);
}

TEST_F(WindowPlacement, TheOriginIsReadBackFromTheSystem)
{
    buildMain();
    CWindowRenderer* main = renderer("ui.main");
    // This goes past the renderer, which keeps its old x and y until the event below reads the
    // rectangle back.
    CVisibleWindows::setWindowPos(main->window(), {333, 222, 933, 622}, 0x715); // dragged by the user
    EXPECT_EQ(linesOf(main->runEvent(CString("update-window-origin"))), std::vector<std::string>{});
    for (const char* name : {"x", "actual-x"})
        EXPECT_EQ(main->getAttrDouble(CString(name), 0), 333) << name;
    for (const char* name : {"y", "actual-y"})
        EXPECT_EQ(main->getAttrDouble(CString(name), 0), 222) << name;
    EXPECT_EQ(main->screenX(), 333);
}

// Clamping to a work area of 0..1024 x 0..728.
TEST_F(WindowPlacement, TopLevelWindowsAreClampedToTheirMonitor)
{
    struct Row {
        const char* what;
        int width;
        WindowRect at;
        int left;
        int top;
        int moves;
    };
    // A window of 1200 does not fit into 1024, so the left edge wins and the right one hangs over.
    // The third row is 200 high and ends at the work area's bottom: 728 - 200 = 528. A window
    // already inside must cause no call at all.
    const Row rows[] = {
        {"too wide", 1200, {100, 50, 1300, 250}, 0, 50, 1},
        {"left of the screen", 300, {-50, 100, 250, 300}, 0, 100, 1},
        {"below the work area", 300, {100, 700, 400, 900}, 100, 528, 1},
        {"inside", 300, {10, 10, 310, 210}, 10, 10, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        {
            auto& state = CStandInWindows::instance();
            std::lock_guard<std::mutex> guard(state.lock);
            state.monitors = {{{0, 0, 1024, 768}, {0, 0, 1024, 728}}};
        }
        ASSERT_EQ(build(windowNode(
                      "w", {{"width", std::to_string(row.width)}, {"height", "200"}, {"window-alignment", "bottom"}},
                      {{"is-main-window", "true"}})),
                  "");
        CWindowRenderer* made = renderer("ui.w");
        CVisibleWindows::setWindowPos(made->window(), row.at, 0x714); // dragged by the user
        EXPECT_EQ(linesOf(made->runEvent(CString("update-window-origin"))), std::vector<std::string>{});
        // The drag itself is a SetWindowPos call, so the log and the flag are cleared after it and
        // before the clamping.
        made->setPositionStorePending(false);
        clearCalls();
        EXPECT_EQ(linesOf(made->runEvent(CString("constrain-window"))), std::vector<std::string>{});
        EXPECT_EQ(rectOf(*made).left, row.left);
        EXPECT_EQ(rectOf(*made).top, row.top);
        EXPECT_EQ(int(calls("SetWindowPos").size()), row.moves);
        EXPECT_EQ(made->isPositionStorePending(), row.moves > 0);
    }
}

TEST_F(WindowPlacement, ThePluginWindowIsNotClamped)
{
    // The host's corner puts this window at -50, where the table above moves a top-level window to
    // 0.
    buildMain(true);
    CWindowRenderer* main = renderer("ui.main");
    clearCalls();
    EXPECT_EQ(linesOf(main->runEvent(CString("constrain-window"))), std::vector<std::string>{});
    EXPECT_TRUE(calls("SetWindowPos").empty());
    EXPECT_EQ(rectOf(*main).left, -50);
}

} // namespace
} // namespace zul::windows_test
#endif
