/*
 * Checks the commands that a view runs for an event: their conditions, the parameters they hand
 * on, their targets, and what ends a run. Most tests build the view "ui.root.v" with command nodes
 * below it and then call runCommands or runEvent on it. Commands that raise "record" on the object
 * at "/ui.recorder" leave one map of parameters each in its events list, so the length of that
 * list tells how many ran and its order tells which. The list is not cleared within a test, so the
 * expected counts add up from run to run.
 */
#include "ViewsTestSupport.h"

#include "UI/Views/CRenderClock.h"
#include "UI/Views/CViewBaseState.h"
#include "UI/Views/CViewCommand.h"

namespace zul::views_test {

namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// Command nodes go among the children of a view, next to states and subviews. Children given here
// end up below the command itself, where it can find them as parameter objects.
CodeNode command(const char* name, const char* onEvent, Attrs attrs, std::vector<CodeNode> children = {})
{
    attrs.insert(attrs.begin(), {"on-event", onEvent});
    return node("ui:view-command", name, std::move(attrs), std::move(children));
}

// A window with a recorder at "ui.recorder" and the view "ui.root.v".
class CommandsTest : public ViewsTest {
protected:
    // The base class creates m_ui, so its SetUp has to come first. The recorder belongs to the
    // tree; the member only points to it.
    void SetUp() override
    {
        ViewsTest::SetUp();
        recorder = dynamic_cast<CEventRecorder*>(addObject(*m_ui, "test:event-recorder", "recorder"));
        ASSERT_NE(recorder, nullptr);
    }

    // EXPECT is used because ASSERT macros return without a value and so need a void function.
    // Callers keep the pointer only as long as the view lives.
    CView* buildView(std::vector<CodeNode> children, Attrs attrs = {})
    {
        attrs.insert(attrs.begin(), {"placement", "overlay"});
        EXPECT_EQ(build(rootNode({{"width", "200"}, {"height", "100"}}, {node("ui:view", "v", attrs, children)})), "");
        return view("ui.root.v");
    }

    // is-shift is there so that a test can show that attributes which are not listed for
    // forwarding stay behind.
    CAttrMap press(int x, int y)
    {
        CAttrMap attrs;
        attrs.findOrInsert("x")->setInt(x);
        attrs.findOrInsert("y")->setInt(y);
        attrs.findOrInsert("is-shift")->setBool(true);
        return attrs;
    }

    CEventRecorder* recorder = nullptr;
};

// The leading '/' starts the path at the root of the tree, so these attributes work for a command
// at any depth.
const Attrs kRecord = {{"run-event", "record"}, {"run-event-target", "/ui.recorder"}};

// Takes a copy, so kRecord itself stays unchanged. The additions come last, and for a repeated
// name the last value counts: the command "lost" below overrides run-event-target this way.
Attrs with(Attrs attrs, const Attrs& more)
{
    attrs.insert(attrs.end(), more.begin(), more.end());
    return attrs;
}

} // namespace

// A condition holds only while no morph or look fade runs.
TEST_F(CommandsTest, ConditionsOnAStateHoldOnlyWhileTheViewIsAtRest)
{
    CView* v =
        buildView({command("if-hover", "mouse-press", with(kRecord, {{"condition-state-set", "hover"}})),
                   command("unless-hover", "mouse-press", with(kRecord, {{"condition-state-unset", "hover"}})),
                   node("ui:view-state", "hover", {{"state-name", "hover"}, {"opacity", "1"}, {"duration", "1"}})},
                  {{"opacity", "0.5"}});
    // The states applied at init end at the first render past them.
    CRenderClock::set(0.01);
    // Ends the states applied at init. Without it the view would not yet be at rest and neither
    // condition would hold.
    ASSERT_EQ(v->runEvent(CString("timer")), nullptr);
    CAttrMap attrs;
    ASSERT_EQ(v->runCommands(CString("mouse-press"), &attrs), nullptr);
    // Only "unless-hover" has recorded, since the hover state is not set.
    EXPECT_EQ(recorder->events.size(), 1u);
    // With false the change to hover runs as a morph from opacity 0.5 to 1. While it runs neither
    // command fires, so the count stays at 1.
    ASSERT_EQ(v->setState(CString("hover"), false), nullptr);
    ASSERT_EQ(v->runCommands(CString("mouse-press"), &attrs), nullptr);
    EXPECT_EQ(recorder->events.size(), 1u);
    // With true the view is at rest in hover after the next timer event, so now "if-hover" adds
    // the second record.
    ASSERT_EQ(v->setState(CString("hover"), true), nullptr);
    CRenderClock::set(0.02);
    ASSERT_EQ(v->runEvent(CString("timer")), nullptr);
    ASSERT_EQ(v->runCommands(CString("mouse-press"), &attrs), nullptr);
    EXPECT_EQ(recorder->events.size(), 2u);
    // An event without commands is no error, and the attributes may be null.
    EXPECT_EQ(v->runCommands(CString("no-such-event"), nullptr), nullptr);
}

TEST_F(CommandsTest, ParametersComeFromAnObjectAndFromTheEvent)
{
    // The path "." passes the command's own attributes, an empty path passes none of them, and the
    // forward list copies the named attributes of the event. The double space in that list yields
    // no empty name, and "missing" is skipped without an error.
    CView* v =
        buildView({command("own", "mouse-press", with(kRecord, {{"run-event-params", "."}, {"level", "3"}})),
                   command("none", "mouse-press", with(kRecord, {{"run-event-params", ""}})),
                   command("forward", "mouse-press", with(kRecord, {{"run-event-forward-params", "x  y missing"}}))});
    CAttrMap attrs = press(12, 34);
    ASSERT_EQ(v->runCommands(CString("mouse-press"), &attrs), nullptr);
    ASSERT_EQ(recorder->events.size(), 3u);
    // The command's own attributes arrive without its name, but with run-event and level.
    EXPECT_EQ(recorder->events[0].count("name"), 0u);
    EXPECT_EQ(recorder->events[0]["level"], "3");
    EXPECT_EQ(recorder->events[0]["run-event"], "record");
    EXPECT_EQ(recorder->events[1].count("level"), 0u);
    EXPECT_EQ(recorder->events[2]["x"], "12");
    EXPECT_EQ(recorder->events[2]["y"], "34");
    EXPECT_EQ(recorder->events[2].count("missing"), 0u);
    EXPECT_EQ(recorder->events[2].count("is-shift"), 0u);
    ASSERT_EQ(v->runCommands(CString("mouse-press"), nullptr), nullptr);
    // The second run appends records 3 to 5 in the same order, so 5 is "forward" again. Without
    // event attributes it has nothing to copy.
    EXPECT_EQ(recorder->events[5].count("x"), 0u);
}

TEST_F(CommandsTest, FocusAndBlurSetAndClearAStateOfTheParent)
{
    // The two paths start at different objects: "^" is taken from the view "field" and leads to v,
    // while ".run-event-params" is taken from the command and leads to its own child. The node is
    // copied into both commands.
    CodeNode params = node("core:object", "run-event-params", {{"state", "focus"}});
    buildView({node(
        "ui:view", "field", {{"placement", "overlay"}},
        {command("on-focus", "focus",
                 {{"run-event", "set-state"}, {"run-event-target", "^"}, {"run-event-params", ".run-event-params"}},
                 {params}),
         command("on-blur", "blur",
                 {{"run-event", "unset-state"}, {"run-event-target", "^"}, {"run-event-params", ".run-event-params"}},
                 {params})})});
    CView* field = view("ui.root.v.field");
    ASSERT_EQ(field->runCommands(CString("focus"), nullptr), nullptr);
    EXPECT_TRUE(view("ui.root.v")->isStateActive(CString("focus")));
    ASSERT_EQ(field->runCommands(CString("blur"), nullptr), nullptr);
    EXPECT_FALSE(view("ui.root.v")->isStateActive(CString("focus")));
}

TEST_F(CommandsTest, StateTargetsAndAttributeActions)
{
    // The state target is looked up from the view, so ".hover-frame" is a child of v. The state is
    // set there instead of on v, not on both.
    CView* v =
        buildView({command("frame", "mouse-enter", {{"state-target", ".hover-frame"}, {"set-state", "shown"}}),
                   command("toggle", "mouse-press", {{"toggle-attr", "is-on"}}),
                   command("set", "mouse-release",
                           {{"set-attr", "title"}, {"set-attr-value", "Done"}, {"set-attr-target", "/ui.recorder"}}),
                   node("ui:view", "hover-frame", {{"placement", "overlay"}})});
    ASSERT_EQ(v->runCommands(CString("mouse-enter"), nullptr), nullptr);
    EXPECT_TRUE(view("ui.root.v.hover-frame")->isStateActive(CString("shown")));
    EXPECT_FALSE(v->isStateActive(CString("shown")));
    // is-on is not set at the start; the first toggle treats it as off and writes 1.
    for (int expected : {1, 0, 1}) {
        ASSERT_EQ(v->runCommands(CString("mouse-press"), nullptr), nullptr);
        EXPECT_EQ(v->getAttrInt(CString("is-on"), -1), expected);
    }
    ASSERT_EQ(v->runCommands(CString("mouse-release"), nullptr), nullptr);
    EXPECT_EQ(textOf(recorder->getAttrStringCopy(CString("title"))), "Done");
}

TEST_F(CommandsTest, AFailingCommandStopsTheNextAndAMissingTargetIsLogged)
{
    CView* v =
        buildView({command("first", "mouse-press", {{"run-event", "nothing"}, {"run-event-target", "/ui.recorder"}}),
                   command("second", "mouse-press", kRecord),
                   command("lost", "mouse-release", with(kRecord, {{"run-event-target", "/ui.nowhere"}})),
                   command("after", "mouse-release", kRecord)});
    // The recorder does not know "nothing", and the error it returns ends the run before "second"
    // can record.
    std::vector<std::string> lines = linesOf(v->runCommands(CString("mouse-press"), nullptr));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Unknown event 'nothing'.");
    EXPECT_TRUE(recorder->events.empty());
    // A missing target is only logged and the run goes on, so the single record comes from
    // "after".
    ASSERT_EQ(v->runCommands(CString("mouse-release"), nullptr), nullptr);
    EXPECT_TRUE(logged("Target not found: '/ui.nowhere' (command mouse-release) // ui.root.v"));
    EXPECT_EQ(recorder->events.size(), 1u);
}

TEST_F(CommandsTest, ABridgedEventIsPostedNotRun)
{
    // The bridge lives on the stack while the recorder stays in the tree until TearDown, so it has
    // to be detached again at the end of the test.
    CQueueBridge bridge;
    recorder->setEventBridge(&bridge, 1);
    CView* v = buildView({command("post", "mouse-press", with(kRecord, {{"is-run-event-bridged", "true"}}))});
    ASSERT_EQ(v->runCommands(CString("mouse-press"), nullptr), nullptr);
    EXPECT_TRUE(recorder->events.empty());
    ASSERT_EQ(bridge.posted.size(), 1u);
    // The queued entry carries the event name as "listener-proc", and names the view as the
    // sender, not the command.
    EXPECT_EQ(bridge.posted[0]["listener-proc"], "record");
    EXPECT_EQ(bridge.posted[0]["sender"], "ui.root.v");
    recorder->setEventBridge(nullptr, 0);
}

TEST_F(CommandsTest, ACommandStandsOnceAndLeavesWithItsLastEntry)
{
    CView* v = buildView({command("only", "mouse-press", kRecord)});
    auto* only = m_root->findObject(CString("ui.root.v.only"));
    // The command was already entered when the tree was built; adding it again for the same event
    // must leave one entry.
    v->addCommand(CString("mouse-press"), dynamic_cast<CViewCommand*>(only));
    EXPECT_EQ(v->commandsByEvent.find(CString("mouse-press"))->value.count(), 1);
    only->destroyTree();
    // The key itself goes with the last command, so no empty list stays behind.
    EXPECT_FALSE(v->commandsByEvent.contains(CString("mouse-press")));
}

// Commands run synchronously: one that raises its own event again is not
// run a second time inside, and one whose event destroys the view ends the
// run without touching it again.
TEST_F(CommandsTest, ACommandRaisingItsEventAgainOrDestroyingItsViewEndsSafely)
{
    // "again" raises mouse-press on its own view while the commands of that event still run. The
    // inner run is refused with a log line but without an error, so the outer run goes on to
    // "count", which records exactly once.
    CView* v = buildView({command("again", "mouse-press", {{"run-event", "mouse-press"}, {"run-event-target", "."}}),
                          command("count", "mouse-press", kRecord)});
    CAttrMap none;
    ASSERT_EQ(v->runEvent(CString("mouse-press"), none), nullptr);
    EXPECT_EQ(recorder->events.size(), 1u);
    EXPECT_TRUE(logged("Commands of 'mouse-press' raised again while they run, not run // ui.root.v"));
    // Tells the recorder which object its "destroy" event removes.
    ASSERT_EQ(recorder->setAttrString(CString("victim"), CString("ui.root.v"), true), nullptr);
    // The event comes before the set-state of the same command, so by then the view that would
    // take the state is gone. "later" is added afterwards and therefore stands behind it in the
    // run.
    ASSERT_EQ(
        buildUnder("ui.root.v",
                   command("destroy", "mouse-release",
                           {{"run-event", "destroy"}, {"run-event-target", "/ui.recorder"}, {"set-state", "gone"}})),
        "");
    ASSERT_EQ(buildUnder("ui.root.v", command("later", "mouse-release", kRecord)), "");
    // From here on v points to a destroyed view, so the next check looks it up by path. A count of
    // 2 would mean that "later" still ran.
    ASSERT_EQ(view("ui.root.v")->runCommands(CString("mouse-release"), nullptr), nullptr);
    EXPECT_EQ(view("ui.root.v"), nullptr);
    EXPECT_EQ(recorder->events.size(), 1u);
}

TEST_F(CommandsTest, ACommandUnderAnObjectThatIsNoViewFails)
{
    // The object "ui" is an event bridge, so the command has no view to register with and the
    // build returns an error.
    EXPECT_EQ(buildUnder("ui", command("stray", "mouse-press", {})), "Parent object is not a view.");
}

} // namespace zul::views_test
