/*
 * Turns gesture steps into mouse messages for a scene of windows whose views write down what
 * reaches them. perform() takes a step's screen point from screenPoint(), updates the held buttons
 * in m_held and passes a message to sendMouse(); the window procedure routes it, and the probe it
 * reaches adds a line to heard(). heard() and lastAttrs() are static and outlive a fixture, while
 * m_held belongs to one. Two gestures on the same scene need resetGesture() between them, which in
 * turn needs the scene that SetUp() builds.
 */
#include "MouseRoutingSupport.h"

#include "Platform/CVisibleWindows.h"
#include "UI/CWindowClass.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CTextViewBase.h"
#include "UI/WindowMessages.h"

#ifndef _WIN32
#include "Platform/Posix/CStandInWindows.h"
#endif

#include <type_traits>

namespace zul::windows_test {

std::vector<std::string>& heard()
{
    static std::vector<std::string> entries;
    return entries;
}

std::string& lastAttrs()
{
    static std::string text;
    return text;
}

namespace {

namespace M = WindowMessage;

constexpr uintptr_t kFlagLeft = 0x01, kFlagRight = 0x02, kFlagMiddle = 0x10, kFlagX1 = 0x20;

std::string textAttr(CAttrMap& attrs, const char* name)
{
    // A missing attribute and one that gives no string both end as empty text, so a caller that
    // must tell them apart has to call findValue() itself, as noteAttrs() does.
    CAttrValue* value = attrs.findValue(CString(name));
    const CString* text = value ? value->readString() : nullptr;
    return text ? textOf(*text) : std::string();
}

void noteAttrs(CAttrMap& attrs)
{
    // Cleared first, so the text describes one event only. Handlers that skip noteAttrs(), such as
    // the right-button ones, leave the text of an earlier event in place.
    lastAttrs().clear();
    for (const char* name :
         {"x", "y", "button", "delta", "is-button-l", "is-alt", "is-ctrl", "is-shift", "is-double-click"}) {
        if (attrs.findValue(CString(name)))
            lastAttrs() += (lastAttrs().empty() ? "" : " ") + std::string(name) + "=" + textAttr(attrs, name);
    }
}

// Notes every mouse event with what tells the gestures apart: a double
// click, the extended button, the wheel's step. A filled probe shows that
// it was pressed in kPressedFill.
template <class Base> class CMouseProbe : public Base {
public:
    CError* onMousePress(CAttrMap& attrs) override
    {
        noteAttrs(attrs);
        // The branch is dropped at compile time for a base that is not a CFillView, so such a base
        // needs no setFill().
        if constexpr (std::is_base_of_v<CFillView, Base>) {
            this->setFill(kPressedFill);
            this->invalidate();
        }
        bool dbl = false;
        CAttrValue* value = attrs.findValue(CString("is-double-click"));
        // readBool() has to run before dbl is tested, since it fills it. An absent or unreadable
        // attribute counts as a single press.
        return note("mouse-press", value && value->readBool(dbl) && dbl ? " double" : "");
    }
    CError* onMousePressR(CAttrMap&) override { return note("mouse-press-r"); }
    CError* onMouseRelease(CAttrMap& attrs) override
    {
        noteAttrs(attrs);
        return note("mouse-release");
    }
    CError* onMouseReleaseR(CAttrMap&) override { return note("mouse-release-r"); }
    CError* onMouseCancel() override { return note("mouse-cancel"); }
    CError* onMouseCancelR() override { return note("mouse-cancel-r"); }
    CError* onMouseMove(CAttrMap& attrs) override
    {
        noteAttrs(attrs);
        return note("mouse-move");
    }
    CError* onMouseWheel(CAttrMap& attrs) override
    {
        noteAttrs(attrs);
        return note("mouse-wheel", " " + textAttr(attrs, "delta"));
    }
    CError* onMouseXbuttonPress(CAttrMap& attrs) override
    {
        return note("mouse-xbutton-press", " " + textAttr(attrs, "xbutton"));
    }
    CError* onMouseXbuttonRelease(CAttrMap& attrs) override
    {
        return note("mouse-xbutton-release", " " + textAttr(attrs, "xbutton"));
    }
    // Like the other handlers, this one does not call the base class: closing is only noted, so
    // the pop-up's probe does nothing more to its window here.
    CError* onCloseWindow() override { return note("close-window"); }

private:
    CError* note(const char* event, const std::string& detail = "")
    {
        // The first three characters, "ui.", are cut off: "ui.main.a" pressed twice quickly gives
        // "main.a mouse-press double". The null result reports no error.
        heard().push_back(textOf(this->fullName()).substr(3) + " " + event + detail);
        return nullptr;
    }
};

// A view at x, y of its parent's content, 60 x 40.
CodeNode probe(const char* name, int x, int y, Attrs attrs = {}, std::vector<CodeNode> children = {},
               const char* tag = "test:mouse-probe", bool small = false)
{
    // The position is written as border text, so x 10 and y 60 become "L10 T60". With the overlay
    // placement and the left and top alignment, these borders alone set where the probe lies in
    // its parent.
    attrs.insert(attrs.begin(), {{"fill", "4060A0"},
                                 {"placement", "overlay"},
                                 {"alignment-h", "left"},
                                 {"alignment-v", "top"},
                                 {"outer-border", "L" + std::to_string(x) + " T" + std::to_string(y)},
                                 {"width", small ? "20" : "60"},
                                 {"height", small ? "20" : "40"}});
    return node(tag, name, std::move(attrs), std::move(children));
}

// A view of 20 x 20 inside a probe, at x, 5.
CodeNode inner(const char* name, int x, Attrs attrs = {})
{
    return probe(name, x, 5, std::move(attrs), {}, "test:mouse-probe", true);
}

CodeNode window(const char* name, int x, int y, int width, int height, Attrs rootAttrs, std::vector<CodeNode> children)
{
    rootAttrs.insert(rootAttrs.end(), {{"fill", "303030"},
                                       {"width", std::to_string(width)},
                                       {"height", std::to_string(height)},
                                       {"window-alignment", "bottom"},
                                       {"window-x", std::to_string(x)},
                                       {"window-y", std::to_string(y)},
                                       {"constrain-y", "-1"}});
    // The name decides this: a new main window must be called "main" or "other", or be added here.
    const bool main = std::string(name) == "main" || std::string(name) == "other";
    return windowNode(name, std::move(rootAttrs), {{"is-main-window", main ? "true" : "false"}}, std::move(children),
                      "test:mouse-probe");
}

void registerProbes()
{
    static const CCreatorRecord creators[] = {
        {"test:mouse-probe", &createObjectOf<CMouseProbe<CFillView>>, &CView::registerMembers},
        {"test:text-probe", &createObjectOf<CMouseProbe<CTextViewBase>>, &CView::registerMembers},
        ZUL_CREATOR_TABLE_END};
    registerCreatorsOnce(creators);
}

} // namespace

void MouseRoutingTest::SetUp()
{
    RendererTest::SetUp();
    registerProbes();
    const Attrs focusable{{"is-focusable", "1"}};
    // The main window comes first because the later windows are built below "ui.main" and the
    // pop-up names one of its views as opener. In "a" the child covers x 5 to 25, so the centre of
    // "a" at x 30 misses it; "b" likewise has its centre between "pass" (5 to 25) and "deco" (35
    // to 55). Moving or resizing these views can change which one a centre hits.
    ASSERT_EQ(build(window(
                  "main", 100, 100, 300, 200, {{"is-click-through", "1"}},
                  {probe("a", 10, 10, {}, {inner("child", 5)}),
                   probe("b", 100, 10, {},
                         {inner("pass", 5, {{"is-click-through", "1"}}), inner("deco", 35, {{"is-decorative", "1"}})}),
                   probe("text", 10, 60, focusable, {}, "test:text-probe"), probe("focus", 100, 60, focusable),
                   probe("grab", 200, 10, {{"is-intercepting", "1"}}, {inner("inner", 5)}),
                   probe("keep", 200, 60, {{"is-intercepting", "1"}, {"is-intercepting-allow-childs", "1"}},
                         {inner("inner", 5)}),
                   probe("off", 10, 110, {{"is-disabled", "1"}}), probe("opener", 100, 110),
                   probe("plain-opener", 200, 110, {{"is-drop-down-behavior-disabled", "1"}})})),
              "");
    ASSERT_EQ(build(window("second", 500, 100, 200, 100, {}, {probe("s", 10, 10)}), "ui.main"), "");
    ASSERT_EQ(build(window("helper", 500, 300, 200, 100, {{"is-helper-window", "1"}}, {probe("h", 10, 10, focusable)}),
                    "ui.main"),
              "");
    ASSERT_EQ(build(window("popup", 100, 400, 200, 100, {{"is-popup-window", "1"}, {"opener", "ui.main.opener"}},
                           {probe("item", 10, 10)}),
                    "ui.main"),
              "");
    m_stranger = CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"stranger",
                                               CVisibleWindows::kStylePopup, {1500, 900, 1600, 950}, nullptr);
    ASSERT_NE(m_stranger, nullptr);
    resetGesture();
}

void MouseRoutingTest::buildOtherEditor()
{
    // The member is set before the first assertion, so TearDown() still destroys the tree if
    // building stops halfway.
    m_otherEditor = new CObject;
    m_otherEditor->makeRoot();
    m_otherEditor->setNotifyServer(new CNotifyServer);
    ASSERT_EQ(linesOf(buildCodeNode(*m_otherEditor, node("ui:ui-event-bridge", "ui", {},
                                                         {node("ui:window-shared-data", "window-shared-data", {}),
                                                          node("core:object", "global-settings", {}),
                                                          node("ui:dynamic-palette", "palette", {})}))),
              std::vector<std::string>{});
    ASSERT_EQ(linesOf(buildCodeNode(*m_otherEditor->findObject(CString("ui")),
                                    window("other", 800, 100, 200, 100, {}, {probe("v", 10, 10)}))),
              std::vector<std::string>{});
    // A main window opens in the middle of the screen; this one goes aside.
    auto* other = dynamic_cast<CWindowRenderer*>(m_otherEditor->findObject(CString("ui.other.window")));
    ASSERT_TRUE(other && CVisibleWindows::setWindowPos(other->window(), {1400, 100, 1600, 200}, 0x714));
}

void MouseRoutingTest::TearDown()
{
    // The second tree goes before the base class takes down its own, and the window of no editor
    // goes last.
    if (m_otherEditor)
        m_otherEditor->destroyTree();
    RendererTest::TearDown();
    CWindowSystem::destroyWindow(m_stranger);
}

void MouseRoutingTest::resetGesture()
{
#ifndef _WIN32
    {
        auto& state = CStandInWindows::instance();
        std::lock_guard<std::mutex> guard(state.lock);
        state.capture = nullptr;
    }
#endif
    m_held = 0;
    m_sharedData->capturedButton = CWindowSharedData::kNoButton;
    m_sharedData->setPressedView(CString());
    m_sharedData->setInterceptingView(CString());
    m_sharedData->setPopup(nullptr, nullptr);
    EXPECT_EQ(linesOf(view("ui.main.second")->setAttrString(CString("is-blocked"), CString("0"), true)),
              std::vector<std::string>{});
    EXPECT_EQ(linesOf(m_sharedData->setKeyFocusView(nullptr, nullptr, false)), std::vector<std::string>{});
    EXPECT_EQ(linesOf(m_sharedData->setMouseOverView(nullptr)), std::vector<std::string>{});
    m_sharedData->setClickWindow(nullptr);
    m_sharedData->pointer().ignoreNextMove = false;
    // This stays last, so that anything the probes noted during the resets above is dropped too.
    heard().clear();
}

void MouseRoutingTest::screenPoint(const Point& point, int32_t& x, int32_t& y)
{
    // This far point is the result for an empty view name. It also remains when an assertion below
    // fails, because that leaves only this function and the caller goes on.
    x = 1800;
    y = 1000;
    CView* target = point.view.empty() ? nullptr : view("ui." + point.view);
    ASSERT_TRUE(point.view.empty() || target) << point.view;
    if (!target)
        return;
    CWindowRenderer* window = renderer(textOf(target->rootView->fullName()));
    ASSERT_NE(window, nullptr);
    // The position is published anew so that the sums below use where the window is now, not the
    // numbers it was built with.
    ASSERT_EQ(linesOf(window->publishWindowPosition()), std::vector<std::string>{});
    const CRectD& total = target->area->total();
    // For "main.a", 10 from the window's left edge and 60 wide, this is screenX + 10 + 30 + dx.
    // The cast cuts off fractions before the offset is added.
    x = int32_t(window->screenX() + total.x + total.width / 2) + point.dx;
    y = int32_t(window->screenY() + total.y + total.height / 2) + point.dy;
}

void MouseRoutingTest::sendMouse(uint32_t message, uintptr_t wParam, int32_t x, int32_t y)
{
    WindowHandle target = nullptr;
#ifndef _WIN32
    {
        // The lock is held only within this block, so the window procedure that sendMessage() runs
        // is not entered with this non-recursive mutex locked.
        auto& state = CStandInWindows::instance();
        std::lock_guard<std::mutex> guard(state.lock);
        target = state.capture;
    }
#endif
    if (!target)
        target = CVisibleWindows::windowFromPoint(x, y);
    if (!target)
        return;
    WindowRect rect;
    CVisibleWindows::windowRect(target, rect);
    // A wheel message carries screen coordinates, the other mouse messages carry coordinates
    // relative to the window.
    const bool screenCoordinates = message == M::kWheel;
    const int32_t cx = screenCoordinates ? x : x - rect.left;
    const int32_t cy = screenCoordinates ? y : y - rect.top;
    // The low word holds x and the high word y. With the capture, a point left of or above the
    // window is negative: -5 is packed as 0xFFFB, and the cast to uint16_t keeps its sign from
    // spilling into the other half.
    const intptr_t lParam = intptr_t((uint32_t(uint16_t(cy)) << 16) | uint16_t(cx));
    CVisibleWindows::sendMessage(target, message, wParam, lParam);
}

namespace {

uintptr_t buttonFlag(int32_t button)
{
    // Every button other than L, R and M falls through to the first extended button's bit.
    return button == 'L' ? kFlagLeft : button == 'R' ? kFlagRight : button == 'M' ? kFlagMiddle : kFlagX1;
}

uint32_t buttonMessage(int32_t button, bool down, bool doubleClick)
{
    // This relies on the system's numbering, where a button's up message is one after its down
    // message and its double click two after. Extended buttons must not come here, since anything
    // but L and R is taken as the middle button; they have a step kind of their own.
    const uint32_t first = button == 'L' ? M::kLeftDown : button == 'R' ? M::kRightDown : M::kMiddleDown;
    return doubleClick ? first + 2 : down ? first : first + 1;
}

} // namespace

void MouseRoutingTest::perform(const Step& step)
{
    int32_t x = 0, y = 0;
    screenPoint(step.point, x, y);
    switch (step.kind) {
    case Step::kPress:
    case Step::kDoubleClick:
        // The bits change before the message is sent, so a press includes its own button and a
        // release no longer does. A right press while left is held sends 0x03, and the right
        // release after it 0x01.
        m_held |= buttonFlag(step.button);
        return sendMouse(buttonMessage(step.button, true, step.kind == Step::kDoubleClick), m_held, x, y);
    case Step::kRelease:
        m_held &= ~buttonFlag(step.button);
        return sendMouse(buttonMessage(step.button, false, false), m_held, x, y);
    case Step::kXButton:
        m_held = step.isDown ? (m_held | kFlagX1) : (m_held & ~kFlagX1);
        // The high word names the button: value 1 sends 0x10020 when it goes down and 0x10000 when
        // it comes up, if nothing else is held.
        return sendMouse(step.isDown ? M::kXDown : M::kXUp, m_held | (uintptr_t(step.value) << 16), x, y);
    case Step::kMove:
        return sendMouse(M::kMouseMove, m_held, x, y);
    case Step::kWheel:
        // One notch is 120. A value of -1 gives -120, which is 0xFF88 as a word and 0xFF880000 in
        // wParam; without the narrowing cast the sign bits would run past the high word.
        return sendMouse(M::kWheel, m_held | (uintptr_t(uint16_t(int16_t(step.value * 120))) << 16), x, y);
    case Step::kOpenPopup:
        return m_sharedData->setPopup(view("ui." + step.point.view), renderer("ui.main.popup"));
    case Step::kJump:
        return view("ui." + step.point.view)->setCursorPos(x + step.value, y + step.value, true);
    case Step::kCaptureLost:
        // m_held is left alone, so the messages that follow still carry the bit of the button held
        // at the loss.
        CVisibleWindows::setCapture(m_stranger);
        return;
    case Step::kBlock:
        EXPECT_EQ(linesOf(view("ui." + step.point.view)->setAttrString(CString("is-blocked"), CString("1"), true)),
                  std::vector<std::string>{});
        return;
    }
}

std::string MouseRoutingTest::keyFocusName() const
{
    return shortName(m_sharedData->keyFocusView());
}

std::string MouseRoutingTest::shortName(const CObject* object)
{
    // A null object gives "", which the tests read as "none". Any other object must lie below
    // "ui", because substr() throws on a name shorter than three characters.
    return object ? textOf(object->fullName()).substr(3) : std::string();
}

} // namespace zul::windows_test
