// The window shared data over the stand-in window system: registration and
// modal blocking, the view under a screen point, closing order, hover,
// hints, key focus with the keyboard hook, and the pointer state.
#ifndef _WIN32
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Platform/CKeyboardHook.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/Posix/CStandInWindows.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CWindowCloserBase.h"
#include "ViewsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zul::views_test {

namespace {

// The shared log of the recording views and the closer, in order of arrival. It outlives a test,
// so SetUp empties it, and tests clear it again before the step they check.
std::vector<std::string> g_events;

// The part of the full name after the last dot: "ui.r.p.c1" gives "c1". Without a dot rfind gives
// npos, npos + 1 wraps to 0 and the whole name is returned.
std::string shortName(const CObject* object)
{
    const std::string name = textOf(object->fullName());
    return name.substr(name.rfind('.') + 1);
}

// Records the hover and focus events it gets as "<event> <name>"; on
// request it asks for another hover or focus change from inside them, or
// fails once.
class CRecordingView : public CView {
public:
    static void declareMembers(CClassInfo* info)
    {
        CView::registerMembers(info);
        ZUL_MESSAGE_HANDLER(info, CRecordingView, "mouse-enter", onEnter);
        ZUL_MESSAGE_HANDLER(info, CRecordingView, "mouse-exit", onExit);
        ZUL_MESSAGE_HANDLER(info, CRecordingView, "mouse-top-exit", onTopExit);
        ZUL_MESSAGE_HANDLER(info, CRecordingView, "blur", onBlurred);
        ZUL_MESSAGE_ATTRS_HANDLER(info, CRecordingView, "focus", onFocused);
    }
    CError* record(const char* event)
    {
        // The event is logged before any failure, so a refused event shows in g_events too;
        // failNext then clears itself and the next event succeeds.
        g_events.push_back(std::string(event) + " " + shortName(this));
        if (!failNext)
            return nullptr;
        failNext = false;
        return ZUL_ERROR(fullName(), CString("Refused"));
    }
    CError* onEnter()
    {
        CError* error = record("enter");
        CWindowSharedData* shared = windowSharedData.resolve();
        // Asks for another hover while the shared data is still sending this one. A refused enter
        // skips it, so the first error is returned.
        if (!error && shared && !hoverOnEnter.empty())
            error = shared->setMouseOverView(dynamic_cast<CView*>(findObject(CString(hoverOnEnter.c_str()))));
        return error;
    }
    CError* onExit() { return record("exit"); }
    CError* onTopExit() { return record("top-exit"); }
    CError* onBlurred() { return record("blur"); }
    CError* onFocused(CAttrMap& attrs)
    {
        CAttrValue* tab = attrs.findValue(CString("is-tab"));
        bool isTab = false;
        CError* error = record(tab && tab->readBool(isTab) && isTab ? "focus-tab" : "focus");
        // As in onEnter, the change is asked for from inside the event; its error, if it has one,
        // becomes the result of the focus event.
        if (CWindowSharedData* shared = windowSharedData.resolve(); shared && !error && focusOnFocus)
            error = shared->setKeyFocusView(nullptr, focusOnFocus, false);
        return error;
    }
    std::string hoverOnEnter;
    CView* focusOnFocus = nullptr;
    bool failNext = false;
};

// Records the closing queue it is given.
class CRecordingCloser : public CWindowCloserBase {
public:
    int32_t createQueue(const CString& target) override
    {
        g_events.push_back("queue " + textOf(target));
        // A fixed id, so the lines that follow show the caller passing the returned id on to
        // addQueueWindow and startQueue.
        return 7;
    }
    void addQueueWindow(int32_t queue, const CString& rootView) override
    {
        g_events.push_back(std::to_string(queue) + " " + textOf(rootView));
    }
    CError* startQueue(int32_t queue) override
    {
        g_events.push_back("start " + std::to_string(queue));
        return nullptr;
    }
};

intptr_t ZUL_WINDOW_CALLBACK quietProcedure(WindowHandle, uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

using Attrs = std::vector<std::pair<std::string, std::string>>;
using Events = std::vector<std::string>;

} // namespace

class SharedDataTest : public ViewsTest {
protected:
    void SetUp() override
    {
        static const CCreatorRecord creators[] = {
            {"test:recording-view", &createObjectOf<CRecordingView>, &CRecordingView::declareMembers},
            ZUL_CREATOR("test:recording-closer", CRecordingCloser),
            ZUL_CREATOR_TABLE_END,
        };
        static bool registered = false;
        if (!registered) {
            EXPECT_EQ(CCreatorRegistry::registerTable(creators), nullptr);
        }
        registered = true;
        ViewsTest::SetUp();
        CWindowSystem::registerClass(u"SharedDataTest", &quietProcedure);
        CStandInWindows::instance().resetScript();
        // Emptied last, so events sent while the base tree was built are not seen by the test.
        g_events.clear();
    }
    void TearDown() override
    {
        for (WindowHandle window : m_windows)
            CWindowSystem::destroyWindow(window);
        ViewsTest::TearDown();
        CWindowSystem::unregisterClass(u"SharedDataTest");
    }

    // A window "ui.<name>-window" whose root view "<parent>.<name>" is
    // built from the attributes and children; registered unless asked not
    // to, with a stand-in system window at rect when it has one.
    CHeadlessRenderer* addWindow(const std::string& name, Attrs attrs, const char* parent = "ui",
                                 std::vector<CodeNode> children = {}, const WindowRect* rect = nullptr)
    {
        CObject* made = nullptr;
        // addChild fills made and hands back an error that the caller owns; delete does nothing on
        // null. The later steps run init, the children's init and the change to complete by hand,
        // in that order.
        delete m_ui->addChild(made, CString("test:headless-renderer"), CString((name + "-window").c_str()), false);
        delete made->init();
        delete made->initChilds();
        made->setState(CObject::kComplete);
        auto* renderer = dynamic_cast<CHeadlessRenderer*>(made);
        // Both go in at the front, so the view gets is-root-view, then window, then the caller's
        // attributes; window names the renderer made just above.
        attrs.insert(attrs.begin(), {"window", "ui." + name + "-window"});
        attrs.insert(attrs.begin(), {"is-root-view", "1"});
        CObject* built = nullptr;
        CodeNode node{"test:recording-view", name, attrs, std::move(children)};
        // The parent is looked up and dereferenced, so it has to be built already: a window under
        // ui.main needs addWindow("main") first.
        EXPECT_EQ(linesOf(buildCodeNode(*m_root->findObject(CString(parent)), node, &built)), Events());
        renderer->setRootView(dynamic_cast<CView*>(built));
        if (rect) {
            // Handles are kept in order of creation for TearDown and for tests that move a window,
            // so m_windows[0] belongs to the first window given a rect.
            m_windows.push_back(CVisibleWindows::createWindow(
                u"SharedDataTest", u"", CVisibleWindows::kStylePopup | CVisibleWindows::kStyleVisible, *rect, nullptr));
            renderer->setWindowHandle(m_windows.back());
        }
        return renderer;
    }
    static std::string title(CObject* object) { return textOf(object->getAttrStringCopy(CString("title"))); }
    bool blocked(const char* path) { return view(path)->getAttrBool(CString("is-blocked"), false); }
    CRecordingView* recording(const char* path) { return dynamic_cast<CRecordingView*>(view(path)); }

    std::vector<WindowHandle> m_windows;
};

// ---- registration, blocking, closing

TEST_F(SharedDataTest, AModalWindowBlocksTheWindowsOutsideIt)
{
    CHeadlessRenderer* main = addWindow("main", {});
    CHeadlessRenderer* first = addWindow("first", {{"is-modal-window", "1"}});
    CHeadlessRenderer* second = addWindow("second", {{"is-modal-window", "1"}});
    CHeadlessRenderer* popup = addWindow("popup", {}, "ui.second");
    ASSERT_EQ(m_sharedData->registerWindow(main), nullptr);
    EXPECT_FALSE(blocked("ui.main"));
    // Blocked state of each window after one more registration. main is blocked from the first
    // modal window on; first stays usable when second, also modal, comes.
    const struct {
        CHeadlessRenderer* registered;
        bool main, first, second, popup;
    } steps[] = {
        {first, true, false, false, false},
        {second, true, false, false, false},
        {popup, true, false, false, false}, // inside the newer modal window
    };
    for (const auto& step : steps) {
        ASSERT_EQ(m_sharedData->registerWindow(step.registered), nullptr);
        EXPECT_EQ(blocked("ui.main"), step.main) << textOf(step.registered->fullName());
        EXPECT_EQ(blocked("ui.first"), step.first);
        EXPECT_EQ(blocked("ui.second"), step.second);
        EXPECT_EQ(blocked("ui.second.popup"), step.popup);
    }
    // popup lies under second, but only registered modal windows count: with second gone, first is
    // the one left and popup is outside it.
    ASSERT_EQ(m_sharedData->unregisterWindow(second), nullptr);
    EXPECT_TRUE(blocked("ui.second.popup")) << "outside the one modal window left";
    ASSERT_EQ(m_sharedData->unregisterWindow(first), nullptr);
    EXPECT_FALSE(blocked("ui.main"));
    EXPECT_FALSE(blocked("ui.second.popup"));
}

TEST_F(SharedDataTest, ARendererMayRegisterTwiceAndLeavesOnceEachTime)
{
    CHeadlessRenderer* main = addWindow("main", {});
    ASSERT_EQ(m_sharedData->registerWindow(main), nullptr);
    ASSERT_EQ(m_sharedData->registerWindow(main), nullptr);
    m_sharedData->setMainWindow(main);
    EXPECT_EQ(m_sharedData->renderers().count(), 3); // with the fixture's window
    // One call removes one of the two entries, 3 down to 2, and already clears the main window
    // although main is still registered once.
    ASSERT_EQ(m_sharedData->unregisterWindow(main), nullptr);
    EXPECT_EQ(m_sharedData->renderers().count(), 2);
    EXPECT_EQ(m_sharedData->getMainWindow(), nullptr);
}

TEST_F(SharedDataTest, RegisteringAModalWindowEndsTheHover)
{
    CHeadlessRenderer* main = addWindow("main", {});
    ASSERT_EQ(m_sharedData->registerWindow(main), nullptr);
    ASSERT_EQ(m_sharedData->setMouseOverView(view("ui.main")), nullptr);
    g_events.clear();
    ASSERT_EQ(m_sharedData->registerWindow(addWindow("dialog", {{"is-modal-window", "1"}})), nullptr);
    EXPECT_EQ(g_events, Events({"exit main"}));
    EXPECT_TRUE(m_sharedData->hoverChain().isEmpty());
}

TEST_F(SharedDataTest, TheViewUnderAScreenPointIsFoundInTheSystemsWindowThere)
{
    // Left, top, right, bottom in screen pixels: back is 400 x 300 and front 300 x 300, matching
    // their root views, and they overlap from (300, 200) to (500, 400).
    const WindowRect backRect{100, 100, 500, 400};
    const WindowRect frontRect{300, 200, 600, 500};
    CHeadlessRenderer* back = addWindow(
        "back", {{"width", "400"}, {"height", "300"}}, "ui",
        {node("test:recording-view", "a", {{"placement", "left"}, {"width", "100"}, {"height", "full"}})}, &backRect);
    CHeadlessRenderer* front = addWindow("front", {{"width", "300"}, {"height", "300"}}, "ui", {}, &frontRect);
    ASSERT_EQ(m_sharedData->registerWindow(back), nullptr);
    ASSERT_EQ(m_sharedData->registerWindow(front), nullptr);
    // Leaves back and front as the only registered windows, so the fixture's own one cannot answer
    // for a point.
    m_sharedData->unregisterRenderer(m_renderer->fullName());
    // Minus the origin (100, 100) this is (50, 50), inside a, which is 100 wide; the next point
    // gives x 150.4, past a, so the root view answers. At (350, 250) both windows lie, and front,
    // created later, is on top.
    EXPECT_EQ(m_sharedData->getViewAtScreenPoint(150, 150, false), view("ui.back.a"));
    EXPECT_EQ(m_sharedData->getViewAtScreenPoint(250.4, 150, false), view("ui.back"));
    EXPECT_EQ(m_sharedData->getViewAtScreenPoint(350, 250, false), view("ui.front"));
    EXPECT_EQ(m_sharedData->getViewAtScreenPoint(50, 50, false), nullptr);
    // The window moved: its position now, not the one it had.
    CVisibleWindows::setWindowPos(m_windows[1], {700, 200, 1000, 500}, 0);
    EXPECT_EQ(m_sharedData->getViewAtScreenPoint(350, 250, false), view("ui.back"));
    EXPECT_EQ(m_sharedData->getViewAtScreenPoint(720, 210, false), view("ui.front"));
}

// The modal windows inside the closing window first, then the others, each
// kind from the newest registration to the oldest.
TEST_F(SharedDataTest, ClosingAWindowAsksTheWindowsInsideItModalFirstNewestFirst)
{
    CObject* closer = nullptr;
    delete m_sharedData->addChild(closer, CString("test:recording-closer"), CString("window-closer"), false);
    ASSERT_EQ(m_sharedData->initChilds(), nullptr);
    CHeadlessRenderer* main = addWindow("main", {});
    CHeadlessRenderer* other = addWindow("other", {});
    CHeadlessRenderer* list = addWindow("list", {}, "ui.main");
    CHeadlessRenderer* dialog = addWindow("dialog", {{"is-modal-window", "1"}}, "ui.main");
    CHeadlessRenderer* menu = addWindow("menu", {}, "ui.main");
    for (CHeadlessRenderer* r : {main, other, list, dialog, menu})
        ASSERT_EQ(m_sharedData->registerWindow(r), nullptr);
    g_events.clear();
    // main itself is asked last, after the windows inside it, and other, which lies outside, is
    // not listed. The queue's target is the renderer, ui.main-window, not the root view.
    ASSERT_EQ(m_sharedData->closeWindowsOf(main), nullptr);
    EXPECT_EQ(g_events, Events({"queue ui.main-window", "7 ui.main.dialog", "7 ui.main.menu", "7 ui.main.list",
                                "7 ui.main", "start 7"}));
}

// ---- hover

class HoverTest : public SharedDataTest {
protected:
    // The tree is r with p inside, p with c1 and c2, and c2 with g. The window is not registered,
    // which hover changes made directly do not need.
    void SetUp() override
    {
        SharedDataTest::SetUp();
        addWindow("r", {}, "ui",
                  {node("test:recording-view", "p", {},
                        {node("test:recording-view", "c1", {}),
                         node("test:recording-view", "c2", {}, {node("test:recording-view", "g", {})})})});
    }
    CError* hover(const char* path) { return m_sharedData->setMouseOverView(path ? view(path) : nullptr); }
};

TEST_F(HoverTest, TheHoverChainSendsEnterExitAndTopExit)
{
    // Enter and exit run from the deepest view up to the root, and views in both chains get
    // neither. After a change to a view, the ancestors of the new target get top-exit: from c1 to
    // c2 that is exit c1, enter c2, then top-exit for p and r. A repeated target sends nothing.
    const struct {
        const char* target;
        Events events;
    } steps[] = {
        {"ui.r.p.c1", {"enter c1", "enter p", "enter r", "top-exit p", "top-exit r"}},
        {"ui.r.p.c1", {}},
        {"ui.r.p.c2", {"exit c1", "enter c2", "top-exit p", "top-exit r"}},      // to a sibling
        {"ui.r.p.c2.g", {"enter g", "top-exit c2", "top-exit p", "top-exit r"}}, // parent to child
        {"ui.r.p.c2", {"exit g", "top-exit p", "top-exit r"}},                   // child to parent
        {nullptr, {"exit c2", "exit p", "exit r"}},
    };
    for (const auto& step : steps) {
        g_events.clear();
        ASSERT_EQ(hover(step.target), nullptr);
        EXPECT_EQ(g_events, step.events) << (step.target ? step.target : "null");
    }
}

TEST_F(HoverTest, ADisabledViewIsInTheChainWithoutEntering)
{
    ASSERT_EQ(view("ui.r.p.c1")->setDisabled(true), nullptr);
    g_events.clear();
    // The disabled view is still the hover target; it gets no enter, but it does get exit when the
    // hover leaves.
    ASSERT_EQ(hover("ui.r.p.c1"), nullptr);
    EXPECT_EQ(g_events, Events({"enter p", "enter r", "top-exit p", "top-exit r"}));
    EXPECT_EQ(m_sharedData->mouseOverView(), view("ui.r.p.c1"));
    g_events.clear();
    ASSERT_EQ(hover(nullptr), nullptr);
    EXPECT_EQ(g_events, Events({"exit c1", "exit p", "exit r"}));
}

TEST_F(HoverTest, AChangeAskedForDuringOneFollowsIt)
{
    // c1 asks for c2 from inside its enter event. The first change runs to its end, top-exit p and
    // r included, before c2's begins.
    recording("ui.r.p.c1")->hoverOnEnter = "ui.r.p.c2";
    ASSERT_EQ(hover("ui.r.p.c1"), nullptr);
    EXPECT_EQ(g_events, Events({"enter c1", "enter p", "enter r", "top-exit p", "top-exit r", "exit c1", "enter c2",
                                "top-exit p", "top-exit r"}));
    EXPECT_EQ(m_sharedData->mouseOverView(), view("ui.r.p.c2"));
}

TEST_F(HoverTest, AFailedChangeLeavesHoverAndFocusWorking)
{
    recording("ui.r.p.c1")->failNext = true;
    EXPECT_NE(linesOf(hover("ui.r.p.c1")), Events());
    g_events.clear();
    ASSERT_EQ(hover("ui.r.p.c2"), nullptr);
    // c1 stayed in the chain although its enter failed, so leaving for c2 sends it an exit.
    EXPECT_EQ(g_events.front(), "exit c1");
    ASSERT_EQ(view("ui.r.p.c1")->setAttrString(CString("is-focusable"), CString("1"), true), nullptr);
    ASSERT_EQ(view("ui.r.p.c2")->setAttrString(CString("is-focusable"), CString("1"), true), nullptr);
    recording("ui.r.p.c1")->failNext = true;
    EXPECT_EQ(linesOf(m_sharedData->setKeyFocusView(nullptr, view("ui.r.p.c1"), false)).front(), "Refused");
    g_events.clear();
    ASSERT_EQ(m_sharedData->setKeyFocusView(nullptr, view("ui.r.p.c2"), false), nullptr);
    // No "blur c1" comes first: a view that refused the focus event is not kept as the focused
    // one.
    EXPECT_EQ(g_events, Events({"focus c2"}));
    EXPECT_EQ(m_sharedData->keyFocusView(), view("ui.r.p.c2"));
}

// ---- hints

TEST_F(SharedDataTest, HintsGoToTheWindowStatusTitle)
{
    CHeadlessRenderer* withStatus =
        addWindow("w", {{"window-status-path", "status"}}, "ui",
                  {node("ui:view", "status", {}), node("test:recording-view", "band", {{"hint", "Band gain"}},
                                                       {node("test:recording-view", "knob", {})})});
    ASSERT_EQ(m_sharedData->registerWindow(withStatus), nullptr);
    CView* status = view("ui.w.status");
    // knob has no hint, so the search goes up to band; the status view is found from the root view
    // by window-status-path.
    ASSERT_EQ(m_sharedData->setHintView(view("ui.w.band.knob"), nullptr), nullptr);
    EXPECT_EQ(title(status), "Band gain") << "the parent's hint";
    ASSERT_EQ(m_sharedData->setHintView(nullptr, nullptr), nullptr);
    EXPECT_EQ(title(status), "");
    // Without a status path the root view shows it.
    addWindow("bare", {}, "ui", {node("test:recording-view", "b", {{"hint", "Bypass"}})});
    ASSERT_EQ(m_sharedData->setHintView(view("ui.bare.b"), nullptr), nullptr);
    EXPECT_EQ(title(view("ui.bare")), "Bypass");
    EXPECT_TRUE(logged("attr not found: window-status-path"));
    // Hints off: nothing changes, not even the view kept.
    ASSERT_EQ(m_sharedData->setAttrString(CString("is-show-hints"), CString("0"), true), nullptr);
    ASSERT_EQ(m_sharedData->setHintView(view("ui.w.band"), nullptr), nullptr);
    EXPECT_EQ(title(status), "");
    ASSERT_EQ(m_sharedData->setAttrString(CString("is-show-hints"), CString("1"), true), nullptr);
    // The same view as in the call made while hints were off, and now the title is set, so that
    // call left nothing behind that would make this one a repeat.
    ASSERT_EQ(m_sharedData->setHintView(view("ui.w.band"), nullptr), nullptr);
    EXPECT_EQ(title(status), "Band gain");
    // A path that leads to no object is an error, unlike a missing path, which falls back to the
    // root view.
    addWindow("lost", {{"window-status-path", "nowhere"}}, "ui", {node("test:recording-view", "x", {{"hint", "X"}})});
    EXPECT_EQ(linesOf(m_sharedData->setHintView(view("ui.lost.x"), nullptr)).front(),
              "Unable to find window status object.");
}

// ---- key focus

class KeyFocusTest : public SharedDataTest {
protected:
    void SetUp() override
    {
        SharedDataTest::SetUp();
        // Both windows need a system window, as the keyboard hook's target is compared with their
        // handles. label has no is-focusable and serves as the view that cannot take the focus.
        const WindowRect rect{0, 0, 300, 300};
        editor = addWindow("e", {}, "ui",
                           {node("test:recording-view", "knob", {{"is-focusable", "1"}}),
                            node("test:recording-view", "text", {{"is-focusable", "1"}}),
                            node("test:recording-view", "label", {})},
                           &rect);
        other = addWindow("o", {}, "ui", {node("test:recording-view", "field", {{"is-focusable", "1"}})}, &rect);
        ASSERT_EQ(m_sharedData->registerWindow(editor), nullptr);
        ASSERT_EQ(m_sharedData->registerWindow(other), nullptr);
        g_events.clear();
    }
    void TearDown() override
    {
        // The hook is state outside the fixture; it goes before the window it targets is
        // destroyed.
        CKeyboardHook::remove(CKeyboardHook::target());
        SharedDataTest::TearDown();
    }
    CError* focus(CHeadlessRenderer* r, const char* path, bool isTab = false)
    {
        return m_sharedData->setKeyFocusView(r, path ? view(path) : nullptr, isTab);
    }
    CHeadlessRenderer* editor = nullptr;
    CHeadlessRenderer* other = nullptr;
};

TEST_F(KeyFocusTest, TheHookFollowsTheKeyFocus)
{
    ASSERT_EQ(focus(editor, "ui.e.knob", true), nullptr);
    EXPECT_EQ(CKeyboardHook::target(), editor->windowHandle());
    EXPECT_TRUE(CKeyboardHook::isInstalled());
    ASSERT_EQ(focus(editor, "ui.e.knob"), nullptr); // the focused view again: nothing
    ASSERT_EQ(focus(other, "ui.o.field"), nullptr);
    EXPECT_EQ(CKeyboardHook::target(), other->windowHandle());
    // A view that cannot take the focus still takes it away: field gets blur, no view is focused
    // and the hook goes, yet the focus window becomes editor.
    ASSERT_EQ(focus(editor, "ui.e.label"), nullptr); // not focusable
    EXPECT_EQ(g_events, Events({"focus-tab knob", "blur knob", "focus field", "blur field"}));
    EXPECT_EQ(m_sharedData->keyFocusView(), nullptr);
    EXPECT_EQ(m_sharedData->keyFocusWindow(), editor->fullName());
    EXPECT_FALSE(CKeyboardHook::isInstalled());
    EXPECT_EQ(CKeyboardHook::target(), nullptr);
}

TEST_F(KeyFocusTest, ADisabledOrUnregisteredFocusGetsNoBlurButLosesTheHook)
{
    ASSERT_EQ(focus(editor, "ui.e.knob"), nullptr);
    // Neither knob, once disabled, nor field, once its window is unregistered, gets a blur when
    // the focus moves on.
    ASSERT_EQ(view("ui.e.knob")->setDisabled(true), nullptr);
    ASSERT_EQ(focus(editor, "ui.e.label"), nullptr);
    EXPECT_FALSE(CKeyboardHook::isInstalled());
    ASSERT_EQ(focus(other, "ui.o.field"), nullptr);
    ASSERT_EQ(m_sharedData->unregisterWindow(other), nullptr);
    EXPECT_FALSE(CKeyboardHook::isInstalled()) << "the hook does not outlive its window's registration";
    ASSERT_EQ(focus(editor, "ui.e.text"), nullptr);
    EXPECT_EQ(g_events, Events({"focus knob", "exit knob", "focus field", "focus text"})); // no blur
    EXPECT_EQ(CKeyboardHook::target(), editor->windowHandle());
}

TEST_F(KeyFocusTest, AFocusChangeFromInsideFocusIsDropped)
{
    recording("ui.e.knob")->focusOnFocus = view("ui.e.text");
    // Unlike a nested hover change, which is carried out afterwards, the nested focus change is
    // dropped without an error, so knob keeps the focus and text gets no event.
    ASSERT_EQ(focus(editor, "ui.e.knob"), nullptr);
    EXPECT_EQ(g_events, Events({"focus knob"}));
    EXPECT_EQ(m_sharedData->keyFocusView(), view("ui.e.knob"));
}

// ---- pointer state

TEST(HIDInfo, EventsAndTheSystemSetThePointerState)
{
    CHIDInfo hid;
    EXPECT_TRUE(hid.isPointerVisible);
    CAttrMap press;
    // Values may come as number, text or flag: the text 20.5 is read as a number and the integer 1
    // as true.
    press.findOrInsert("x")->setInt(-1500);
    press.findOrInsert("y")->setFromChars("20.5");
    press.findOrInsert("is-button-l")->setBool(true);
    press.findOrInsert("is-shift")->setInt(1);
    hid.updateFromMouseEvent(press);
    EXPECT_EQ(hid.x, -1500);
    EXPECT_EQ(hid.y, 20.5);
    // The first mouse event makes the previous position equal to its own, so no jump from an
    // earlier place appears.
    EXPECT_EQ(hid.previousX, -1500);
    EXPECT_TRUE(hid.isButtonL);
    EXPECT_TRUE(hid.isShift);
    CAttrMap key;
    key.findOrInsert("is-ctrl")->setBool(true);
    // A key event sets the modifiers afresh, so shift, absent here, goes off; the position stays
    // as it was.
    hid.updateFromKeyEvent(key);
    EXPECT_TRUE(hid.isCtrl);
    EXPECT_FALSE(hid.isShift);
    EXPECT_EQ(hid.x, -1500);
    CAttrMap bare;
    // Text that is no number reads as 0, and so does the missing y; a missing button flag means
    // released.
    bare.findOrInsert("x")->setFromChars("far");
    hid.updateFromMouseEvent(bare);
    EXPECT_EQ(hid.x, 0);
    EXPECT_EQ(hid.y, 0);
    EXPECT_FALSE(hid.isButtonL);
    auto& system = CStandInWindows::instance();
    system.cursorX = 640;
    system.cursorY = -12;
    system.keyStates[CHIDInfo::kKeyAlt] = int16_t(0x8000);
    system.keyStates[CHIDInfo::kKeyButtonR] = int16_t(0x8000);
    hid.updateFromSystem(true, false);
    EXPECT_EQ(hid.x, 640);
    EXPECT_EQ(hid.previousX, 0);
    EXPECT_TRUE(hid.isAlt);
    EXPECT_TRUE(hid.isButtonR);
    EXPECT_FALSE(hid.isCtrl);
    hid.updateFromSystem(true, true);
    EXPECT_EQ(hid.previousY, -12);
    system.resetScript();
}

} // namespace zul::views_test
#endif
