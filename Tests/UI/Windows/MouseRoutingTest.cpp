#include "MouseRoutingSupport.h"

#include "UI/WindowMessages.h"

#ifndef _WIN32

#include "Platform/Posix/CStandInWindows.h"

namespace zul::windows_test {
namespace {

using Steps = std::vector<Step>;

// The main window's own background, click-through: over no view.
Point background()
{
    // The main view is 300 x 200, so this is the point 290, 190 in it. The probes end at x 260 and
    // y 150, which leaves the point clear of them all.
    return at("main", 140, 90);
}

// One gesture: what the user does, and what the views hear, in order; then
// who holds the key focus, who is under the pointer and which window took
// the last focus-giving press ("" for none).
struct Gesture {
    // Shown by the trace when an expectation of this row fails, so it should tell the row from the
    // others.
    const char* name;
    Steps steps;
    // Compared as a whole: an event too many, one missing or a changed order fails the row. An
    // empty list means that no view may hear anything.
    std::vector<std::string> heard;
    // This and the next two are view names without "ui.". They are compared with a std::string, so
    // "none" has to be "" and must not be null.
    const char* keyFocus;
    const char* hover;
    const char* clickWindow;
};

// Rows do not depend on each other, as the state is reset before each one. In the first row the
// release lies under no window and still reaches the main window, which holds the capture. The
// probes open nothing themselves, so a pop-up needs an openPopup step, and its place matters:
// before the press, the pop-up is already open and a press outside closes it; after the press, the
// gesture is a drop-down and may end on an item. Each row has to release what it presses, because
// the test checks that no button stays captured.
const Gesture kGestures[] = {
    {"a release outside the window is routed by the capture and cancels",
     {press('L', "main.a"), move(outside()), release('L', outside())},
     {"main.a mouse-press", "main.a mouse-cancel"},
     "",
     "",
     "main"},
    {"coming back before the release delivers it",
     {press('L', "main.a"), move(outside()), move(at("main.a")), release('L', at("main.a"))},
     {"main.a mouse-press", "main.a mouse-move", "main.a mouse-release"},
     "",
     "main.a",
     "main"},
    {"a release over another view cancels",
     {press('L', "main.a"), release('L', at("main.b"))},
     {"main.a mouse-press", "main.a mouse-cancel"},
     "",
     "",
     "main"},
    {"a release over a child of the pressed view cancels, then releases",
     {press('L', "main.a"), release('L', at("main.a.child"))},
     {"main.a mouse-press", "main.a mouse-cancel", "main.a mouse-release"},
     "",
     "main.a.child",
     "main"},
    {"a click-through child passes the press to its parent",
     {press('L', "main.b.pass"), release('L', at("main.b.pass"))},
     {"main.b mouse-press", "main.b mouse-release"},
     "",
     "main.b.pass",
     "main"},
    {"a right press while left is held is ignored, and so is its release",
     {press('L', "main.a"), press('R', "main.b"), release('R', at("main.b")), release('L', at("main.a"))},
     {"main.a mouse-press", "main.a mouse-release"},
     "",
     "",
     "main"},
    {"a double click is a second press",
     {press('L', "main.a"), release('L', at("main.a")), doubleClick('L', "main.a"), release('L', at("main.a"))},
     {"main.a mouse-press", "main.a mouse-release", "main.a mouse-press double", "main.a mouse-release"},
     "",
     "",
     "main"},
    {"the middle button gives the right-button events and no key focus",
     {press('M', "main.focus"), release('M', at("main.focus"))},
     {"main.focus mouse-press-r", "main.focus mouse-release-r"},
     "",
     "",
     ""},
    {"an extended button has its own events, numbered the other way round",
     {xbutton(true, 1, "main.a"), xbutton(false, 1, "main.a")},
     {"main.a mouse-xbutton-press 2", "main.a mouse-xbutton-release 2"},
     "",
     "",
     ""},
    {"a left press moves the key focus",
     {press('L', "main.focus"), release('L', at("main.focus"))},
     {"main.focus mouse-press", "main.focus mouse-release"},
     "main.focus",
     "",
     "main"},
    {"a right press on a text view leaves the key focus",
     {press('L', "main.focus"), release('L', at("main.focus")), press('R', "main.text"), release('R', at("main.text"))},
     {"main.focus mouse-press", "main.focus mouse-release", "main.text mouse-press-r", "main.text mouse-release-r"},
     "main.focus",
     "",
     "main"},
    {"a right press on another view moves the key focus",
     {press('L', "main.text"), release('L', at("main.text")), press('R', "main.focus"), release('R', at("main.focus"))},
     {"main.text mouse-press", "main.text mouse-release", "main.focus mouse-press-r", "main.focus mouse-release-r"},
     "main.focus",
     "",
     "main"},
    {"a press in a helper window records the click window only",
     {press('L', "main.helper.h"), release('L', at("main.helper.h"))},
     {"main.helper.h mouse-press", "main.helper.h mouse-release"},
     "",
     "",
     "main.helper"},
    {"a drag into a secondary window moves there and cancels",
     {press('L', "main.a"), move(at("main.second.s")), release('L', at("main.second.s"))},
     {"main.a mouse-press", "main.second.s mouse-move", "main.a mouse-cancel"},
     "",
     "main.second.s",
     "main"},
    {"a press outside the pop-up closes it and is still delivered",
     {openPopup("main.opener"), press('L', "main.b"), release('L', at("main.b"))},
     {"main.popup close-window", "main.b mouse-press", "main.b mouse-release"},
     "",
     "",
     "main"},
    {"a press on the opener closes the pop-up too",
     {openPopup("main.opener"), press('L', "main.opener"), release('L', at("main.opener"))},
     {"main.popup close-window", "main.opener mouse-press"},
     "",
     "",
     "main"},
    {"a press over no view only closes the pop-up",
     {openPopup("main.opener"), press('L', background()), release('L', background())},
     {"main.popup close-window"},
     "",
     "",
     ""},
    {"a press inside the pop-up keeps it",
     {openPopup("main.opener"), press('L', "main.popup.item"), release('L', at("main.popup.item"))},
     {"main.popup.item mouse-press", "main.popup.item mouse-release"},
     "",
     "",
     "main.popup"},
    {"drop-down: press on the opener, release on an item of its new pop-up",
     {press('L', "main.opener"), openPopup("main.opener"), move(at("main.popup.item")),
      release('L', at("main.popup.item"))},
     {"main.opener mouse-press", "main.popup.item mouse-move", "main.popup.item mouse-release"},
     "",
     "main.popup.item",
     "main"},
    {"drop-down: releasing over the opener delivers nothing",
     {press('L', "main.opener"), openPopup("main.opener"), release('L', at("main.opener"))},
     {"main.opener mouse-press"},
     "",
     "",
     "main"},
    {"drop-down disabled: the opener gets its release",
     {press('L', "main.plain-opener"), openPopup("main.plain-opener"), release('L', at("main.plain-opener"))},
     {"main.plain-opener mouse-press", "main.plain-opener mouse-release"},
     "",
     "",
     "main"},
    {"an intercepting view takes every move and the release",
     {press('L', "main.grab"), move(at("main.grab.inner")), move(at("main.b")), move(outside()),
      release('L', at("main.b"))},
     {"main.grab mouse-press", "main.grab mouse-move", "main.grab mouse-move", "main.grab mouse-move",
      "main.grab mouse-release"},
     "",
     "main.b",
     "main"},
    {"an intercepting view that allows childs lets them have the pointer",
     {press('L', "main.keep"), move(at("main.keep.inner")), move(at("main.b")), release('L', at("main.keep.inner"))},
     {"main.keep mouse-press", "main.keep.inner mouse-move", "main.keep mouse-move", "main.keep mouse-cancel",
      "main.keep mouse-release"},
     "",
     "main.keep.inner",
     "main"},
    {"with a pop-up open, other windows light up but get no moves",
     {openPopup("main.opener"), move(at("main.b")), move(at("main.popup.item"))},
     {"main.popup.item mouse-move"},
     "",
     "main.popup.item",
     ""},
    {"hovering the opener of the open pop-up still moves it",
     {openPopup("main.opener"), move(at("main.opener"))},
     {"main.opener mouse-move"},
     "",
     "main.opener",
     ""},
    {"a move after a pointer jump is dropped, the next one is not",
     {move(at("main.a")), jump("main.a", 3), move(at("main.a")), move(at("main.a"))},
     {"main.a mouse-move", "main.a mouse-move"},
     "",
     "main.a",
     ""},
    {"a disabled view hears nothing but still becomes the hover view",
     {move(at("main.off")), press('L', "main.off"), release('L', at("main.off"))},
     {},
     "",
     "main.off",
     "main"},
    {"a decorative view passes moves to its parent",
     {move(at("main.b.deco"))},
     {"main.b mouse-move"},
     "",
     "main.b",
     ""},
    {"a blocked window takes no input",
     {block("main.second"), move(at("main.second.s")), press('L', "main.second.s"), release('L', at("main.second.s"))},
     {},
     "",
     "",
     ""},
    {"a wheel notch goes to the view under the pointer",
     {wheel(-1, "main.a"), wheel(1, "main.a")},
     {"main.a mouse-wheel -1", "main.a mouse-wheel 1"},
     "",
     "main.a",
     ""},
};

// Each test gets a new fixture and with it a newly built scene; only gestures within one test
// share state.
class MouseRouting : public MouseRoutingTest {};

// Two editors: the move that a view's pointer jump brings is dropped in that
// view's editor only.
TEST_F(MouseRouting, APointerJumpDropsTheNextMoveOfItsOwnEditorOnly)
{
    buildOtherEditor();
    // From here the main editor is due to drop one move, and the other editor is not.
    perform(jump("main.a", 3));
    // The other window lies at 1400, 100 and its view at 10, 10 with 60 x 40, so this is the
    // view's centre. Sending it before any move to "main.a" is the point of the test: a mark
    // shared by both editors would be used up here, and both moves below would be heard.
    sendMouse(WindowMessage::kMouseMove, 0, 1440, 130);
    perform(move(at("main.a")));
    perform(move(at("main.a")));
    // Of the two moves to "main.a" only the second is listed, as the first was the one to drop.
    EXPECT_EQ(heard(), (std::vector<std::string>{"other.v mouse-move", "main.a mouse-move"}));
}

// Views get positions in their own Total rectangle, as doubles, and the
// flags of the event in the kind it gave them (integers from the window
// procedure, bools from the host's wheel); the host's wheel lands where the
// last mouse event left the pointer, with the keys held now.
TEST_F(MouseRouting, EventsCarryViewPositionsAndTheirFlags)
{
    // The left button's bit 0x01 together with the control key's bit 0x08. perform() sends only
    // button bits, so the messages here go through sendMouse().
    constexpr uintptr_t kLeftAndControl = 0x09;
    int32_t x = 0, y = 0;
    screenPoint(at("main.a.child", 3, -2), x, y);
    sendMouse(WindowMessage::kLeftDown, kLeftAndControl, x, y);
    // The child is 20 x 20 with its centre at 10, 10, and the offset 3, -2 gives 13, 8. The
    // numbers are relative to the child and not to "main.a", where the same point would be 18, 13.
    EXPECT_EQ(lastAttrs(), "x=13.0000 y=8.0000 is-alt=0 is-ctrl=1 is-shift=0 is-double-click=0");
    sendMouse(WindowMessage::kMouseMove, kLeftAndControl, x + 1, y);
    // A move also tells the button: 76 is the character code of 'L', the same value a Step uses.
    EXPECT_EQ(lastAttrs(), "x=14.0000 y=8.0000 button=76 is-button-l=1 is-alt=0 is-ctrl=1 is-shift=0");
    // No flags are left in wParam, as the button and the key are up by now. The release carries
    // just the position out of the attributes noteAttrs() looks for.
    sendMouse(WindowMessage::kLeftUp, 0, x + 1, y);
    EXPECT_EQ(lastAttrs(), "x=14.0000 y=8.0000");

    // The centre 30, 20 moved by 3, 4 is 33, 24, in the gap between the two inner views, so
    // "main.b" itself is hit. The move below puts the pointer there for the wheel call, which
    // takes no position of its own.
    screenPoint(at("main.b", 3, 4), x, y);
    sendMouse(WindowMessage::kMouseMove, 0, x, y);
    {
        std::lock_guard<std::mutex> guard(CStandInWindows::instance().lock);
        // 0x10 is the shift key and the high bit means that it is down. The move above was sent
        // without a shift flag, so the shift reported below can only come from this state.
        CStandInWindows::instance().keyStates[0x10] = int16_t(0x8000);
    }
    // Drops the press, moves and release noted so far, which leaves the wheel event alone in the
    // list.
    heard().clear();
    EXPECT_EQ(renderer("ui.main")->onEditorWheel(true), 1);
    EXPECT_EQ(heard(), std::vector<std::string>{"main.b mouse-wheel -1"});
    EXPECT_EQ(lastAttrs(),
              "x=33.0000 y=24.0000 button=63 delta=-1 is-button-l=false is-alt=false is-ctrl=false is-shift=true");
}

// Another window took the capture mid-drag: the pressed view is cancelled,
// the intercepting view lets go, and the next press of any button counts.
TEST_F(MouseRouting, ALostCaptureEndsTheGesture)
{
    // The left button gets no release step, so its bit is still set in the later messages, and the
    // right press has to count in spite of it.
    for (const Step& step :
         {press('L', "main.grab"), captureLost(), move(at("main.b")), press('R', "main.b"), release('R', at("main.b"))})
        perform(step);
    // The move over "main.b" shows that the interception is over: while it lasts, "main.grab"
    // would take that move, as the table's row for an intercepting view has it.
    EXPECT_EQ(heard(), (std::vector<std::string>{"main.grab mouse-press", "main.grab mouse-cancel", "main.b mouse-move",
                                                 "main.b mouse-press-r", "main.b mouse-release-r"}));
    EXPECT_EQ(m_sharedData->capturedButton, CWindowSharedData::kNoButton);
}

// The system drops the capture to no window and takes the focus away while
// the button is still held, as wine does once a click has activated a window
// shown without activation: the gesture goes on, the window takes the
// capture back and the release ends the gesture. With the button let go by
// then, the same loss cancels.
TEST_F(MouseRouting, ACaptureDroppedToNoWindowWhileTheButtonIsHeldKeepsTheGesture)
{
    struct Case {
        bool held;
        std::vector<std::string> heard;
    };
    // Both cases play the same steps and differ only in the button state at the moment of the
    // loss. Held, the drag goes on to its release; let go, the view is cancelled at once, the move
    // after it is a plain hover and the release is not heard.
    for (const Case& c : {Case{true, {"main.grab mouse-press", "main.grab mouse-move", "main.grab mouse-release"}},
                          Case{false, {"main.grab mouse-press", "main.grab mouse-cancel", "main.grab mouse-move"}}}) {
        SCOPED_TRACE(c.held ? "held" : "let go");
        // The second case runs on the same scene, so the state the first one left has to go.
        resetGesture();
        heard().clear();
        perform(press('L', "main.grab"));
        WindowHandle window = renderer("ui.main")->window();
        {
            std::lock_guard<std::mutex> guard(CStandInWindows::instance().lock);
            CStandInWindows::instance().keyStates[0x01] = c.held ? int16_t(0x8000) : 0;
        }
        CVisibleWindows::releaseCapture();
        // The focus loss is run by hand after the capture has gone, in the order described above.
        EXPECT_EQ(linesOf(renderer("ui.main")->runEvent(CString("focus-lost"))), std::vector<std::string>{});
        // This tells the cases apart before any further message: the window has either taken the
        // capture back or left it with no window.
        EXPECT_EQ(CVisibleWindows::capture(), c.held ? window : nullptr);
        // The offset gives 42, 32 in the 60 x 40 view, clear of the inner view that covers 5 to
        // 25.
        perform(move(at("main.grab", 12, 12)));
        {
            std::lock_guard<std::mutex> guard(CStandInWindows::instance().lock);
            // The button reads as up before the release message is sent, so that state and message
            // agree.
            CStandInWindows::instance().keyStates[0x01] = 0;
        }
        perform(release('L', at("main.grab", 12, 12)));
        EXPECT_EQ(heard(), c.heard);
        EXPECT_EQ(m_sharedData->capturedButton, CWindowSharedData::kNoButton);
        // Holds for both cases: the first lets go of the capture it took back, the second never
        // regained it.
        EXPECT_EQ(CVisibleWindows::capture(), nullptr);
    }
}

TEST_F(MouseRouting, GesturesReachTheViewsTheRulesName)
{
    for (const Gesture& gesture : kGestures) {
        SCOPED_TRACE(gesture.name);
        // Hover view, key focus and click window outlast a gesture, so without this a row would be
        // judged by what the row before it left.
        resetGesture();
        for (const Step& step : gesture.steps)
            perform(step);
        EXPECT_EQ(heard(), gesture.heard);
        EXPECT_EQ(keyFocusName(), gesture.keyFocus);
        EXPECT_EQ(shortName(m_sharedData->mouseOverView()), gesture.hover);
        // The click window is kept as a renderer, so its root view supplies the name. The null
        // check lets "no window" become "" as it does for the views.
        EXPECT_EQ(shortName(m_sharedData->getClickWindow() ? m_sharedData->getClickWindow()->rootView() : nullptr),
                  gesture.clickWindow);
        EXPECT_EQ(m_sharedData->capturedButton, CWindowSharedData::kNoButton) << "every gesture ends released";
        // The shared data keeps these two views by name, so empty text means that there is none. A
        // name left here would show a gesture that did not end with its release.
        EXPECT_EQ(textOf(m_sharedData->interceptingView()), "");
        EXPECT_EQ(textOf(m_sharedData->pressedView()), "");
    }
}

} // namespace
} // namespace zul::windows_test

#endif
