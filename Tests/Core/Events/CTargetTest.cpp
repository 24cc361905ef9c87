/*
 * Exercises how a target finds an object by path or by an attribute holding the path, and what it
 * does when that object changes, vanishes or was never there. The tests build small trees of
 * probes under "ui", bind a target to an owner, resolve it, then compare the result with the probe
 * calls, log lines or walk counts left behind. Probe calls gather in one shared record, so a test
 * clears it after its setup steps to see only what the next step causes. The listened variant adds
 * subscriptions, which exist only once the target has been resolved.
 */
#include "Core/Events/EventsTestSupport.h"

#include "Core/CTarget.h"
#include "Core/CTargetListened.h"

#include <functional>

namespace zul::events_test {

namespace {

// A target that counts its changes.
template <class P> class CountingTarget : public CTarget<P> {
public:
    int changes = 0;
    // Keeps the argument of the latest change, which is null when the target has lost its object.
    typename CTarget<P>::T* last = nullptr;

protected:
    void onTargetChange(typename CTarget<P>::T* target) override
    {
        ++changes;
        last = target;
        // The base handler still has to run, so that counting leaves the target's own reaction to
        // a change in place.
        CTarget<P>::onTargetChange(target);
    }
};

using Targets = EventTree;

} // namespace

TEST_F(Targets, resolutionReportsAChangeOnlyWhenTheObjectChanges)
{
    CProbe* owner = probe("owner");
    CProbe* first = probe("thing");
    CountingTarget<CObject*> target;
    target.bindPath(owner, CString("ui.thing"), CString(), nullptr);
    EXPECT_EQ(target.resolve(), first);
    EXPECT_EQ(target.resolve(), first);
    EXPECT_EQ(target.changes, 1);

    // Removed and replaced under the same path: found again.
    first->destroyTree();
    CProbe* second = probe("thing");
    EXPECT_EQ(target.resolve(), second);
    // Checks the object and not the count: the replacement may get the freed address of the first,
    // and the same address counts as no change.
    EXPECT_EQ(target.last, second);
    second->destroyTree();
    EXPECT_EQ(target.resolve(), nullptr);
    // Losing the object is reported too, as a change to null.
    EXPECT_EQ(target.last, nullptr);
}

TEST_F(Targets, changeEventRunsOnTheEventObject)
{
    CProbe* owner = probe("owner");
    CProbe* watcher = probe("watcher");
    probe("thing");
    CTarget<CObject*> withEvent;
    withEvent.bindPath(owner, CString("^thing"), CString("on-change"), watcher);
    CTarget<CObject*> silent;
    silent.bindPath(owner, CString("^thing"), CString(), nullptr);
    // Resolved before the other target, so the empty record shows that a change without an event
    // name calls no probe.
    ASSERT_NE(silent.resolve(), nullptr);
    EXPECT_TRUE(CProbe::calls().empty());
    ASSERT_NE(withEvent.resolve(), nullptr);
    // The call goes to the watcher given as event object, not to the owner.
    EXPECT_EQ(probesCalled(), std::vector<std::string>{"ui.watcher"});
}

TEST_F(Targets, missingTargetsAreReportedAsTheyWereNamed)
{
    CProbe* owner = probe("owner");
    probe("thing");
    struct Case {
        // Chooses the binding: true takes the name as an attribute of the owner, false as the path
        // itself.
        bool byAttribute;
        const char* name;
        std::vector<std::string> lines;
    } cases[] = {
        // An object of another class is no target of this type.
        {false, "ui.thing", {"Target object not found: ui.thing", "Owner: ui.owner"}},
        {false, "ui.nothing", {"Target object not found: ui.nothing", "Owner: ui.owner"}},
        {true,
         "timer-path",
         {"attr not found: timer-path (string) // ui.owner", "Target object not found by attribute: timer-path",
          "Owner: ui.owner"}},
    };
    for (const Case& c : cases) {
        CTarget<CTimer*> target;
        if (c.byAttribute)
            target.bind(owner, CString(c.name), CString(), nullptr);
        else
            target.bindPath(owner, CString(c.name), CString(), nullptr);
        target.setReportMissing(true);
        // Capturing starts after the binding, so the expected lines come from the resolution
        // alone.
        LogCapture log;
        EXPECT_EQ(target.resolve(), nullptr);
        EXPECT_EQ(log.lines, c.lines) << c.name;
    }
}

TEST_F(Targets, byAttributeFollowsTheOwnersAttribute)
{
    CProbe* owner = probe("owner");
    CTimer* timer = add<CTimer>(ui, "core:timer", "clock");
    ASSERT_EQ(firstLine(owner->setAttrString(CString("timer-path"), CString("ui.clock"), true)), "");
    CTarget<CTimer*> target;
    target.bind(owner, CString("timer-path"), CString(), nullptr);
    // No resolve() came before: getTarget() does the lookup itself.
    EXPECT_EQ(target.getTarget(), timer);
}

TEST_F(Targets, unboundTargetResolvesToNullAndGetTargetLogsTheUsage)
{
    CTarget<CObject*> unbound;
    LogCapture log;
    EXPECT_EQ(unbound.resolve(), nullptr);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(unbound.getTarget(), nullptr);
    EXPECT_EQ(log.lines, std::vector<std::string>{"NULL pointer usage detected!"});

    CProbe* owner = probe("owner");
    CTarget<CObject*> dangling;
    dangling.bindPath(owner, CString("ui.gone"), CString(), nullptr);
    // The same capture is still running, so the line from the unbound target must go before the
    // next comparison.
    log.lines.clear();
    EXPECT_EQ(dangling.getTarget(), nullptr);
    // A bound target can also name its owner, which the unbound one above had no way to do.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"NULL pointer usage detected!", "Owner: ui.owner"}));
}

// A listened target moves the owner's subscriptions to each new object it
// resolves to, so events of a replacement reach the owner and nothing of the
// old one's name lingers.
TEST_F(Targets, listenedTargetMovesSubscriptionsToTheNewObject)
{
    CProbe* owner = probe("owner");
    CProbe* first = probe("source");
    CTargetListened<CProbe*> target;
    target.bindPath(owner, CString("ui.source"), CString(), nullptr);
    // Listening before the first resolution only notes the event and its handler; the subscription
    // is made when the source is found.
    target.listenEvent(kPing, CString("on-ping"));
    target.listenEvent(CString("view-area-update"), CString("on-other"));
    ASSERT_EQ(target.resolve(), first);
    // Asked to publish its view area once subscribed.
    EXPECT_EQ(probesCalled(), std::vector<std::string>{"ui.source"});
    EXPECT_EQ(CProbe::calls()[0].handler, "request-view-area-updates");
    EXPECT_EQ(target.subscription().subscribedEvents().count(), 2);

    CProbe::calls().clear();
    EXPECT_EQ(firstLine(first->sendEvent(kPing, false)), "");
    EXPECT_EQ(probesCalled(), std::vector<std::string>{"ui.owner"});

    first->destroyTree();
    // Taking the freed block first keeps the successor's address apart: a
    // successor at the very same address is no change to a target.
    probe("spacer");
    CProbe* second = probe("source");
    ASSERT_NE(second, first);
    CProbe::calls().clear();
    ASSERT_EQ(target.resolve(), second);
    EXPECT_EQ(firstLine(second->sendEvent(kPing, false)), "");
    // The first call is the view area request made to the new source by resolve(), the second the
    // ping reaching the owner, hence index 1 below.
    EXPECT_EQ(probesCalled(), (std::vector<std::string>{"ui.source", "ui.owner"}));
    EXPECT_EQ(CProbe::calls()[1].handler, "on-ping");
}

TEST_F(Targets, addingAListenedEventDropsSubscriptionsUntilTheNextResolution)
{
    CProbe* owner = probe("owner");
    CProbe* source = probe("source");
    CTargetListened<CObject*> target;
    // With an event name but no event object, the change handler runs on the owner.
    target.bindPath(owner, CString("ui.source"), CString("on-change"), nullptr);
    target.listenEvent(kPing, CString("on-ping"));
    ASSERT_EQ(target.resolve(), source);
    CProbe::calls().clear();

    target.listenEvent(CString("other"), CString("on-other"));
    // listenEvent() itself lets go of the object, and that loss is a change, so "on-change" runs
    // before any new resolution.
    EXPECT_EQ(probesCalled(), std::vector<std::string>{"ui.owner"});
    EXPECT_EQ(CProbe::calls()[0].handler, "on-change");
    EXPECT_EQ(target.subscription().subscribedEvents().count(), 0);
    CProbe::calls().clear();
    EXPECT_EQ(firstLine(source->sendEvent(kPing, false)), "");
    EXPECT_TRUE(CProbe::calls().empty());

    ASSERT_EQ(target.resolve(), source);
    EXPECT_EQ(firstLine(source->sendEvent(CString("other"), false)), "");
    EXPECT_EQ(firstLine(source->sendEvent(kPing, false)), "");
    std::vector<std::string> handlers;
    for (const Call& call : CProbe::calls())
        handlers.push_back(call.handler);
    // Finding the source again is a second change, so "on-change" comes first; the two events
    // follow in the order sent, the older subscription restored along with the new one.
    EXPECT_EQ(handlers, (std::vector<std::string>{"on-change", "on-other", "on-ping"}));
}

// An owner whose change handler resolves the target again (as a view that
// reads its list on every change does) keeps the subscription that the
// resolution inside the change made.
TEST_F(Targets, aChangeHandlerThatResolvesAgainKeepsTheSubscription)
{
    CProbe* owner = probe("owner");
    CProbe* source = probe("source");
    CTargetListened<CObject*> target;
    target.bindPath(owner, CString("ui.source"), CString("on-change"), nullptr);
    owner->action = [&target](CAttrMap&) -> CError* {
        target.resolve();
        return nullptr;
    };
    ASSERT_EQ(target.resolve(), source);
    // Dropping the object runs "on-change", whose action resolves at once and subscribes to the
    // ping. The outer call must not wipe that subscription as it finishes.
    target.listenEvent(kPing, CString("on-ping"));
    ASSERT_EQ(target.resolve(), source);
    // Zero would mean the inner subscription was lost, two that it was made twice.
    EXPECT_EQ(target.subscription().subscribedEvents().count(), 1);
    CProbe::calls().clear();
    EXPECT_EQ(firstLine(source->sendEvent(kPing, false)), "");
    ASSERT_EQ(probesCalled(), std::vector<std::string>{"ui.owner"});
    EXPECT_EQ(CProbe::calls()[0].handler, "on-ping");
    // The action holds a reference to the local target, while the owner outlives this body.
    owner->action = nullptr;
}

TEST_F(Targets, destroyingAListenedTargetUnsubscribesItsOwner)
{
    CProbe* owner = probe("owner");
    CProbe* source = probe("source");
    {
        CTargetListened<CObject*> target;
        target.bindPath(owner, CString("ui.source"), CString(), nullptr);
        target.listenEvent(kPing, CString("on-ping"));
        // The target dies at the end of this block while owner and source live on, so only its
        // destructor can have ended the subscription.
        ASSERT_EQ(target.resolve(), source);
    }
    EXPECT_EQ(firstLine(source->sendEvent(kPing, false)), "");
    EXPECT_TRUE(CProbe::calls().empty());
    EXPECT_TRUE(owner->eventSubscriptions().isEmpty());
}

// Resolving again finds the kept object without walking the path, until a
// tree changes or the path's attribute is set: then the walk is made again
// and finds what a fresh walk finds.
TEST_F(Targets, aKeptWalkServesUntilATreeOrThePathAttributeChanges)
{
    CProbe* owner = probe("owner");
    CProbe* first = probe("first");
    CProbe* second = probe("second");
    ASSERT_EQ(firstLine(owner->setAttrString(CString("path"), CString("ui.first"), true)), "");
    CTarget<CProbe*> byAttribute;
    byAttribute.bind(owner, CString("path"), CString(), nullptr);
    CTarget<CProbe*> byPath;
    byPath.bindPath(owner, CString("ui.later"), CString(), nullptr);
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(byAttribute.resolve(), first);
        // A failed lookup is kept as well: fifty null results cost one walk.
        EXPECT_EQ(byPath.resolve(), nullptr);
    }
    EXPECT_EQ(byAttribute.walks(), 1u);
    EXPECT_EQ(byPath.walks(), 1u);

    const struct {
        const char* change;
        std::function<void()> make;
        // Points at the variable holding the expected probe; null means that nothing should be
        // found.
        CProbe** byAttributeFinds;
        bool byPathFindsLater;
        // Walk totals since the binding, not per row, so the rows depend on their order. Setting
        // the attribute costs only the attribute target a walk (1 to 2, the other stays at 1);
        // adding or destroying a probe costs both one.
        uint32_t byAttributeWalks, byPathWalks;
    } changes[] = {
        {"the attribute names another object",
         [&] { EXPECT_EQ(firstLine(owner->setAttrString(CString("path"), CString("ui.second"), true)), ""); }, &second,
         false, 2, 1},
        {"the object named appears", [&] { probe("later"); }, &second, true, 3, 2},
        {"the object found goes", [&] { second->destroyTree(); }, nullptr, true, 4, 3},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.change);
        change.make();
        // Three resolutions after each change, of which only the first may walk.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(byAttribute.resolve(), change.byAttributeFinds ? *change.byAttributeFinds : nullptr);
            EXPECT_EQ(byPath.resolve() != nullptr, change.byPathFindsLater);
        }
        EXPECT_EQ(byAttribute.walks(), change.byAttributeWalks);
        EXPECT_EQ(byPath.walks(), change.byPathWalks);
    }
}

} // namespace zul::events_test
