/*
 * Presses, moves and releases a window-dragging frame view and compares the window's rectangle,
 * the SetWindowPos calls, the commands run and the count of active drags with what the gesture
 * should give. Most tests call press, move, release or cancel on the view itself; one sends mouse
 * messages to the renderer, so that pointer capture takes part too. Each window is opened as "w"
 * and found again as ui.main.w, both as a renderer, whose rectangle is read, and as a view, which
 * gets the gesture. Tests that loop over cases rebuild the fixture for each one, so no drag or log
 * entry carries over.
 */
#include "ControlsTestSupport.h"

#include "Platform/CVisibleWindows.h"
#include "UI/CWindowClass.h"
#include "UI/Controls/CWinDrag.h"
#include "UI/WindowMessages.h"

#ifndef _WIN32

namespace zul::controls_test {
namespace {

using windows_test::RendererTest;

// ASSERT macros cannot be used in a function that returns a value, so a failed lookup is only
// recorded and the caller's comparisons still run.
WindowRect rectOf(const CWindowRenderer& renderer)
{
    WindowRect rect;
    EXPECT_TRUE(CVisibleWindows::windowRect(renderer.window(), rect));
    return rect;
}

class WindowDrag : public ControlsTest {};

// A window of 300 x 200 opened at a start position; the frame is pressed at
// start + (100, 50), moved 100 left and 20 up and released. The stand-in's
// monitor has a work area of 0..1920 x 0..1040.
TEST_F(WindowDrag, ThePressedFrameMovesItsWindowByThePointerTravelThenTheReleaseConstrainsIt)
{
    // movedX/Y and releasedX/Y are the expected top left corners after the move and after the
    // release. The row starting at 60, 10 goes to -40, -10 while dragged, and the release brings
    // it to 0, 0, the corner of the work area.
    struct Row {
        const char* what;
        const char* rootTag;
        const char* draggable;
        bool frameIsChild;
        int startX, startY;
        int movedX, movedY;
        int releasedX, releasedY;
        std::vector<std::string> commands;
    };
    const std::vector<std::string> all = {"pressed", "moved", "released"};
    const Row rows[] = {
        {"the root view drags", "ui:window-drag", "true", false, 500, 400, 400, 380, 400, 380, all},
        {"a frame inside the window drags it", "ui:view", "true", true, 500, 400, 400, 380, 400, 380, all},
        {"the error window drags", "ui:win-error-message", "true", false, 500, 400, 400, 380, 400, 380, all},
        {"dragged past the left edge, pulled back", "ui:window-drag", "true", false, 60, 10, -40, -10, 0, 0, all},
        {"not draggable: only press and release run",
         "ui:window-drag",
         "false",
         false,
         500,
         400,
         500,
         400,
         500,
         400,
         {"pressed", "released"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The framework has already called SetUp before the body, so each row tears down first;
        // the SetUp of the last row is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        std::vector<CodeNode> children;
        std::vector<CodeNode> commands = recordingCommands();
        // The commands have to hang under the view that is pressed: the grip when there is one,
        // otherwise the root. The grip is not given is-window-draggable; that attribute goes to
        // openWindow in both cases.
        if (row.frameIsChild)
            children.push_back(node("ui:window-drag", "grip",
                                    {{"placement", "overlay"},
                                     {"is-intercepting", "true"},
                                     {"has-borders", "false"},
                                     {"is-fixed-frame", "false"}},
                                    commands));
        else
            children = commands;
        ASSERT_EQ(openWindow("w", row.rootTag, {{"is-window-draggable", row.draggable}}, row.startX, row.startY, 300,
                             200, children),
                  "");
        CWindowRenderer* made = renderer("ui.main.w");
        // If opening had already shifted the window, every later position would be off for a
        // reason unrelated to dragging, so the row stops here.
        ASSERT_EQ(rectOf(*made).left, row.startX);
        CView* frame = view(row.frameIsChild ? "ui.main.w.grip" : "ui.main.w");
        // For a start of 500, 400 the press is at 600, 450 and the move goes to 500, 430, which
        // puts the window at 400, 380.
        const double px = row.startX + 100, py = row.startY + 50;
        clearCalls();
        EXPECT_EQ(linesOf(press(*frame, px, py)), std::vector<std::string>{});
        EXPECT_EQ(linesOf(move(*frame, px - 100, py - 20)), std::vector<std::string>{});
        EXPECT_EQ(rectOf(*made).left, row.movedX);
        EXPECT_EQ(rectOf(*made).top, row.movedY);
        // Counted before the release, since constraining the window may place it once more. A row
        // whose movedX equals startX expects no call.
        EXPECT_EQ(int(calls("SetWindowPos").size()), row.movedX != row.startX ? 1 : 0) << "one move per pointer move";
        EXPECT_EQ(linesOf(release(*frame, px - 100, py - 20)), std::vector<std::string>{});
        EXPECT_EQ(rectOf(*made).left, row.releasedX);
        EXPECT_EQ(rectOf(*made).top, row.releasedY);
        // The width must survive the release: a window pulled back from the left edge is shifted,
        // not cut.
        EXPECT_EQ(rectOf(*made).right - rectOf(*made).left, 300);
        EXPECT_EQ(recorder->seen, row.commands);
        EXPECT_EQ(m_sharedData->pointer().activeDrags.count(), 0);
    }
}

// Every move places the window at the start plus the total travel, so a
// position the renderer changed meanwhile does not add up.
TEST_F(WindowDrag, EachMoveStartsFromThePressPosition)
{
    ASSERT_EQ(openWindow("w", "ui:window-drag", {{"is-window-draggable", "true"}}, 500, 400, 300, 200), "");
    CWindowRenderer* made = renderer("ui.main.w");
    CView* frame = view("ui.main.w");
    ASSERT_EQ(linesOf(press(*frame, 600, 450)), std::vector<std::string>{});
    ASSERT_EQ(linesOf(move(*frame, 610, 455)), std::vector<std::string>{});
    // Puts the window somewhere the drag did not. The next move has travelled 20, 10 from the
    // press, so 500 + 20 gives 520; adding the last step of 10 to the changed position would give
    // 910.
    ASSERT_EQ(linesOf(made->setAttrDouble(CString("x"), 900, true)), std::vector<std::string>{});
    ASSERT_EQ(linesOf(move(*frame, 620, 460)), std::vector<std::string>{});
    EXPECT_EQ(rectOf(*made).left, 520);
    EXPECT_EQ(rectOf(*made).top, 410);
}

// A press whose release never comes (the capture went elsewhere) leaves no
// drag behind: later plain moves do not move the window.
TEST_F(WindowDrag, ACancelledPressEndsTheDrag)
{
    ASSERT_EQ(
        openWindow("w", "ui:window-drag", {{"is-window-draggable", "true"}}, 500, 400, 300, 200, recordingCommands()),
        "");
    CWindowRenderer* made = renderer("ui.main.w");
    // The dragging flag belongs to CWinDrag, so the view is cast, and a view of another type ends
    // the test before it is used.
    auto* frame = dynamic_cast<CWinDrag*>(view("ui.main.w"));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(linesOf(press(*frame, 600, 450)), std::vector<std::string>{});
    ASSERT_TRUE(frame->dragging);
    EXPECT_EQ(linesOf(cancel(*frame)), std::vector<std::string>{});
    EXPECT_FALSE(frame->dragging);
    EXPECT_EQ(m_sharedData->pointer().activeDrags.count(), 0);
    clearCalls();
    // Were the drag still alive, this travel of -300, -150 would take the window to 200, 250.
    EXPECT_EQ(linesOf(move(*frame, 300, 300)), std::vector<std::string>{});
    EXPECT_TRUE(calls("SetWindowPos").empty());
    EXPECT_EQ(rectOf(*made).left, 500);
    EXPECT_EQ(recorder->seen, std::vector<std::string>{"pressed"}) << "a move without a drag runs no commands";
}

// The same through the window's own mouse routing: the press captures the
// pointer for the frame, and when another window takes the capture the
// frame stops dragging.
TEST_F(WindowDrag, TheRoutedGestureDragsAndALostCaptureEndsIt)
{
    for (const bool captureLost : {false, true}) {
        SCOPED_TRACE(captureLost ? "capture lost" : "released");
        TearDown();
        SetUp();
        ASSERT_EQ(openWindow("w", "ui:window-drag", {{"is-window-draggable", "true"}}, 500, 400, 300, 200,
                             recordingCommands()),
                  "");
        CWindowRenderer* made = renderer("ui.main.w");
        auto* frame = dynamic_cast<CWinDrag*>(view("ui.main.w"));
        ASSERT_NE(frame, nullptr);
        pressAndDrag(*made, 600, 450, 500, 430);
        EXPECT_TRUE(frame->dragging);
        EXPECT_EQ(rectOf(*made).left, 400);
        EXPECT_EQ(rectOf(*made).top, 380);
        if (captureLost) {
            // The second window exists only to take the capture away, so it is destroyed at once.
            const WindowHandle stranger =
                CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"stranger",
                                              CVisibleWindows::kStylePopup, {0, 0, 10, 10}, nullptr);
            CVisibleWindows::setCapture(stranger);
            CWindowSystem::destroyWindow(stranger);
        } else {
            sendMouse(*made, WindowMessage::kLeftUp, 0, 500, 430);
        }
        EXPECT_FALSE(frame->dragging);
        // The same move is sent before and after a render, and neither may shift the window from
        // where the drag left it.
        sendMouse(*made, WindowMessage::kMouseMove, 0, 300, 300);
        ASSERT_EQ(linesOf(made->render()), std::vector<std::string>{});
        sendMouse(*made, WindowMessage::kMouseMove, 0, 300, 300);
        EXPECT_EQ(rectOf(*made).left, 400) << "plain moves leave the window alone";
        EXPECT_EQ(rectOf(*made).top, 380);
        EXPECT_EQ(m_sharedData->pointer().activeDrags.count(), 0);
    }
}

// The root's window attribute names the renderer to move. Pointing it at a name that does not
// exist, before the press or in the middle of the drag, must be logged and must not end in an
// error or a moved window.
TEST_F(WindowDrag, AVanishedWindowIsLoggedAndNothingMoves)
{
    struct Row {
        const char* what;
        bool beforePress;
    };
    for (const Row& row : {Row{"gone before the press", true}, Row{"gone during the drag", false}}) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        ASSERT_EQ(openWindow("w", "ui:window-drag", {{"is-window-draggable", "true"}}, 500, 400, 300, 200), "");
        CWindowRenderer* made = renderer("ui.main.w");
        auto* frame = dynamic_cast<CWinDrag*>(view("ui.main.w"));
        CView* root = view("ui.main.w");
        if (row.beforePress)
            root->attrs().findOrInsert(CString("window"))->setFromChars("ui.main.w.gone");
        EXPECT_EQ(linesOf(press(*frame, 600, 450)), std::vector<std::string>{});
        // A press that cannot find its window starts no drag, while one that found it does.
        EXPECT_EQ(frame->dragging, !row.beforePress);
        if (!row.beforePress)
            root->attrs().findOrInsert(CString("window"))->setFromChars("ui.main.w.gone");
        // Cleared after the press, so the messages checked below come from the move or the
        // release.
        m_log.clear();
        clearCalls();
        EXPECT_EQ(linesOf(move(*frame, 500, 430)), std::vector<std::string>{});
        // Checked between move and release, so it concerns the move alone: only a drag in progress
        // tries to use the window that is gone.
        EXPECT_EQ(logged("NULL pointer usage detected!"), !row.beforePress);
        EXPECT_EQ(linesOf(release(*frame, 500, 430)), std::vector<std::string>{});
        EXPECT_TRUE(logged("Target object not found by attribute: window"));
        EXPECT_TRUE(logged("Owner: ui.main.w"));
        EXPECT_TRUE(calls("SetWindowPos").empty());
        EXPECT_EQ(rectOf(*made).left, 500);
        EXPECT_EQ(rectOf(*made).top, 400);
        EXPECT_FALSE(frame->dragging);
    }
}

} // namespace
} // namespace zul::controls_test

#endif
