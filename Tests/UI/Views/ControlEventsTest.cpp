/*
 * Runs mouse, key and focus events on a view and checks what the view does with them. Most tests
 * build one overlay view with child commands that answer an event of the view by sending "record"
 * to a recorder object, then compare the recorder's list with the events that were run. The
 * fixture adds the recorder to the UI before a test builds its view, and the commands reach it by
 * path. Hover state, flags and messages to the window are read straight from the view or the
 * renderer.
 */
#include "ViewsTestSupport.h"

#include "UI/Views/CViewBaseCtlEvents.h"

namespace zul::views_test {

namespace {

class ControlEventsTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        recorder = dynamic_cast<CEventRecorder*>(addObject(*m_ui, "test:event-recorder", "recorder"));
        ASSERT_NE(recorder, nullptr);
    }

    CView* buildView(std::vector<CodeNode> children, std::vector<std::pair<std::string, std::string>> attrs = {})
    {
        attrs.insert(attrs.begin(), {"placement", "overlay"});
        EXPECT_EQ(build(rootNode({{"width", "200"}, {"height", "100"}}, {node("ui:view", "v", attrs, children)})), "");
        return view("ui.root.v");
    }

    CEventRecorder* recorder = nullptr;
};

// Only the attributes named in the forward list can reach the recorder, which keeps their values
// as text. An event that comes with none of them is still recorded, just without those entries.
CodeNode recordOn(const char* name, const char* event, const char* target = "/ui.recorder")
{
    return node("ui:view-command", name,
                {{"on-event", event},
                 {"run-event", "record"},
                 {"run-event-target", target},
                 {"run-event-forward-params", "x y is-button-l"}});
}

} // namespace

TEST_F(ControlEventsTest, HoverFollowsEnterAndExitUnlessTheEnterCommandFails)
{
    CView* v = buildView({recordOn("enter", "mouse-enter"), recordOn("exit", "mouse-exit")});
    ASSERT_EQ(v->runEvent(CString("mouse-enter")), nullptr);
    EXPECT_TRUE(v->isStateActive(CString("hover")));
    ASSERT_EQ(v->runEvent(CString("mouse-exit")), nullptr);
    EXPECT_FALSE(v->isStateActive(CString("hover")));
    EXPECT_EQ(recorder->events.size(), 2u);
    // The failing command joins the view that already records "mouse-enter". The exit above has
    // cleared hover, so finding it off at the end shows that the failed enter did not set it.
    ASSERT_EQ(
        buildUnder("ui.root.v",
                   node("ui:view-command", "fails",
                        {{"on-event", "mouse-enter"}, {"run-event", "fail"}, {"run-event-target", "/ui.recorder"}})),
        "");
    std::vector<std::string> lines = linesOf(v->runEvent(CString("mouse-enter")));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Failed on purpose.");
    EXPECT_FALSE(v->isStateActive(CString("hover")));
}

TEST_F(ControlEventsTest, TheFourFlagsAreReadOnceAndOnlyClickThroughFollowsItsAttribute)
{
    CView* v = buildView({});
    // No flag was given to the view, so each lookup during the build leaves one log line and the
    // flag stays false.
    for (const char* name : {"is-click-through", "is-focusable", "is-intercepting", "is-intercepting-allow-childs"})
        EXPECT_TRUE(logged(std::string("attr not found: ") + name + " (bool) // ui.root.v")) << name;
    EXPECT_FALSE(v->isClickThrough || v->isFocusable || v->isIntercepting || v->isInterceptingAllowChilds);
    // Both calls succeed after the build, but only the click-through member follows. The other
    // attribute is accepted while its flag keeps the value read at the start.
    ASSERT_EQ(v->setAttrString(CString("is-click-through"), CString("true"), true), nullptr);
    ASSERT_EQ(v->setAttrString(CString("is-intercepting"), CString("true"), true), nullptr);
    EXPECT_TRUE(v->isClickThrough);
    EXPECT_FALSE(v->isIntercepting);
}

TEST_F(ControlEventsTest, MouseMovePassesItsAttributesAndEnterNone)
{
    CView* v = buildView({recordOn("move", "mouse-move"), recordOn("enter", "mouse-enter")});
    CAttrMap move;
    move.findOrInsert("x")->setInt(7);
    move.findOrInsert("y")->setInt(9);
    move.findOrInsert("is-button-l")->setBool(true);
    ASSERT_EQ(v->runEvent(CString("mouse-move"), move), nullptr);
    // The same map goes into both events, so a missing entry in the second record comes from the
    // view and not from the caller. The count check tells an absent entry from an empty one, which
    // operator[] could not.
    ASSERT_EQ(v->runEvent(CString("mouse-enter"), move), nullptr);
    ASSERT_EQ(recorder->events.size(), 2u);
    EXPECT_EQ(recorder->events[0]["x"], "7");
    EXPECT_EQ(recorder->events[0]["y"], "9");
    EXPECT_EQ(recorder->events[0]["is-button-l"], "true");
    EXPECT_EQ(recorder->events[1].count("x"), 0u);
}

TEST_F(ControlEventsTest, KeysWheelAndFocusDoNothingInAPlainView)
{
    CView* v = buildView({recordOn("wheel", "mouse-wheel"), recordOn("focus", "focus"), recordOn("key", "key-press")});
    CAttrMap attrs;
    // The view has commands for three of these events, so an empty recorder means the events ended
    // without reaching them.
    for (const char* name : {"mouse-wheel", "focus", "key-press", "key-release", "mouse-xbutton-press"})
        EXPECT_EQ(v->runEvent(CString(name), attrs), nullptr) << name;
    EXPECT_EQ(v->runEvent(CString("blur")), nullptr);
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(ControlEventsTest, FocusLostGoesToTheWindowAndIsANoOpWithoutOne)
{
    CView* v = buildView({});
    m_renderer->messages.clear();
    EXPECT_EQ(v->sendFocusLost(), nullptr);
    EXPECT_EQ(m_renderer->messages, std::vector<std::string>{"focus-lost"});
    m_renderer->messages.clear();
    // Changing this attribute on the root takes the window away from the child too, which then
    // sends nothing and still reports no error.
    ASSERT_EQ(view("ui.root")->setAttrString(CString("window"), CString(""), true), nullptr);
    EXPECT_EQ(v->sendFocusLost(), nullptr);
    EXPECT_TRUE(m_renderer->messages.empty());
}

} // namespace zul::views_test
