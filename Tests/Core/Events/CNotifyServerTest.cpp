/*
 * Checks how an event raised for one sender reaches the objects subscribed to it, either inside
 * the raising call or posted through a bridge and run when messages are pumped. Probes log their
 * calls in one shared list, CProbe::calls(), and can run an action set by the test, so a handler
 * may unsubscribe, destroy or raise events in the middle of a delivery. Tests of posted events
 * therefore check that the list is still empty, pump, and then read it. Later tests add raising
 * from other threads, tearing down a tree under load and routes that keep their listeners between
 * raises.
 */
#include "Core/Events/EventsTestSupport.h"

#include "Core/CEventRoute.h"
#include "Core/CUIEventBridge.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace zul::events_test {

namespace {

using Delivery = EventTree;

// Probes in the order the tests subscribe them, which is the order in which
// they are delivered.
std::vector<CProbe*> inDeliveryOrder(std::vector<CProbe*> probes)
{
    return probes;
}

} // namespace

// Listeners of one sender hear it in the order they subscribed, whatever
// their addresses, at once and posted; a replaced subscription keeps its
// place.
TEST_F(Delivery, listenersRunInSubscriptionOrder)
{
    CProbe* source = probe("source");
    std::vector<CProbe*> probes{probe("a"), probe("b"), probe("c"), probe("d")};
    // Highest address first, so a delivery that went by ascending address would come out reversed.
    std::sort(probes.begin(), probes.end(), [](CProbe* x, CProbe* y) { return x > y; });
    std::vector<std::string> subscribed;
    for (CProbe* p : probes) {
        listen(p, source, "ping", "on-ping");
        subscribed.push_back(text(p->fullName()));
    }
    // Replaces the handler of the second listener. The same expected list is used for both
    // deliveries below, so it has to stay in second place.
    listen(probes[1], source, "ping", "on-other");
    EXPECT_EQ(firstLine(source->sendEvent(kPing, false)), "");
    EXPECT_EQ(probesCalled(), subscribed);
    // Without this the four calls of the immediate delivery would already satisfy the wait below.
    CProbe::calls().clear();
    EXPECT_EQ(firstLine(source->sendEvent(kPing, true)), "");
    ASSERT_TRUE(pumpUntil([] { return CProbe::calls().size() == 4; }));
    EXPECT_EQ(probesCalled(), subscribed);
}

TEST_F(Delivery, sameThreadListenerRunsInsideTheRaisingCall)
{
    CProbe* source = probe("source");
    CProbe* listener = probe("listener");
    listen(listener, source, "ping", "on-ping");
    CAttrMap attrs;
    // With false as the last argument and the listener's bridge on this thread, the handler has
    // run by the time the call returns. The caller's own map is filled in on the way, so sender
    // and event name can be read from it afterwards.
    EXPECT_EQ(firstLine(source->sendEvent(kPing, attrs, false)), "");
    ASSERT_EQ(probesCalled(), std::vector<std::string>{"ui.listener"});
    EXPECT_EQ(CProbe::calls()[0].sender, "ui.source");
    EXPECT_EQ(attrText(attrs, "sender"), "ui.source");
    EXPECT_EQ(attrText(attrs, "event-name"), "ping");
    // The listener entry must not remain in the caller's map.
    EXPECT_EQ(attrs.findValue(CString("listener")), nullptr);
}

TEST_F(Delivery, postedListenerRunsLaterFromTheBridgeMessage)
{
    CProbe* source = probe("source");
    CProbe* listener = probe("listener");
    listen(listener, source, "ping", "on-ping");
    // Passing true posts even though sender and listener share a thread. The call waits in the
    // bridge as one pending entry until messages are pumped.
    EXPECT_EQ(firstLine(source->sendEvent(kPing, true)), "");
    EXPECT_TRUE(CProbe::calls().empty());
    EXPECT_EQ(ui->bridge()->pendingCount(), 1);

    ASSERT_TRUE(pumpUntil([] { return !CProbe::calls().empty(); }));
    ASSERT_EQ(probesCalled(), std::vector<std::string>{"ui.listener"});
    EXPECT_EQ(CProbe::calls()[0].listenerId, listener->objectId());
    EXPECT_EQ(ui->bridge()->pendingCount(), 0);
}

// The sender and event-name entries are written only when somebody listens, so a raise without
// subscribers leaves the map empty.
TEST_F(Delivery, eventNobodySubscribedLeavesTheMapAlone)
{
    CProbe* source = probe("source");
    CAttrMap attrs;
    EXPECT_EQ(firstLine(source->sendEvent(kPing, attrs, false)), "");
    EXPECT_TRUE(attrs.isEmpty());
}

TEST_F(Delivery, listenerWithoutEventBridgeAboveIsNeverCalled)
{
    CProbe* source = probe("source");
    // Added under root rather than ui, so no bridge stands between it and the top of the tree. The
    // subscription is accepted, but there is nothing to run the call through.
    CProbe* orphan = add<CProbe>(root, "test:probe", "orphan");
    listen(orphan, source, "ping", "on-ping");
    EXPECT_EQ(firstLine(source->sendEvent(kPing, false)), "");
    EXPECT_EQ(firstLine(source->sendEvent(kPing, true)), "");
    // A raise from another thread has to be posted, so this covers the remaining way of delivery.
    // It is joined at once because the lambda refers to locals.
    std::thread([&] { EXPECT_EQ(firstLine(source->sendEvent(kPing, false)), ""); }).join();
    // Anything posted by mistake would run here and show up in the list.
    CWindowSystem::pumpMessages();
    EXPECT_TRUE(CProbe::calls().empty());
}

TEST_F(Delivery, secondSubscriptionToTheSameEventReplacesTheFirst)
{
    CProbe* source = probe("source");
    CProbe* listener = probe("listener");
    listen(listener, source, "ping", "on-ping");
    listen(listener, source, "ping", "on-other");
    EXPECT_EQ(firstLine(source->sendEvent(kPing, false)), "");
    // One call, not two: a listener holds one subscription for a given sender and event, and the
    // later handler wins.
    ASSERT_EQ(CProbe::calls().size(), 1u);
    EXPECT_EQ(CProbe::calls()[0].handler, "on-other");
}

TEST_F(Delivery, unknownHandlerIsLoggedAndSubscribesNothing)
{
    CProbe* source = probe("source");
    CProbe* listener = probe("listener");
    LogCapture log;
    // The failure shows in the log, with the listener's full name after the slashes, and the test
    // goes on to prove that no subscription was made.
    listen(listener, source, "ping", "on-nothing");
    EXPECT_TRUE(log.contains("Event handler 'on-nothing' not found in listenObject(). // ui.listener"));
    EXPECT_EQ(firstLine(source->sendEvent(kPing, false)), "");
    EXPECT_TRUE(CProbe::calls().empty());
}

// A handler that unsubscribes a listener still pending in the same delivery
// prevents that call; unsubscribing one that already ran changes nothing.
TEST_F(Delivery, unsubscribingInsideADelivery)
{
    CProbe* source = probe("source");
    auto order = inDeliveryOrder({probe("a"), probe("b"), probe("c")});
    for (CProbe* p : order)
        listen(p, source, "ping", "on-ping");
    // The first handler withdraws the third listener before its turn, and the second withdraws the
    // first, which has already run. The first delivery therefore calls a and b.
    order[0]->action = [&](CAttrMap&) {
        order[2]->unlistenObject(source->fullName(), kPing);
        return nullptr;
    };
    order[1]->action = [&](CAttrMap&) {
        order[0]->unlistenObject(source->fullName(), kPing);
        return nullptr;
    };
    EXPECT_EQ(firstLine(source->sendEvent(kPing, false)), "");
    EXPECT_EQ(probesCalled(), (std::vector<std::string>{text(order[0]->fullName()), text(order[1]->fullName())}));

    // Both withdrawals last beyond the delivery, so now b alone is called. Its action unsubscribes
    // a once more, which does no harm.
    CProbe::calls().clear();
    EXPECT_EQ(firstLine(source->sendEvent(kPing, false)), "");
    EXPECT_EQ(probesCalled(), std::vector<std::string>{text(order[1]->fullName())});
}

// A listener destroyed by an earlier handler of the same delivery is not
// called (its deinit withdrew it); under ASan this also shows that nothing
// touches it.
TEST_F(Delivery, listenerDestroyedInsideADeliveryIsNotCalled)
{
    CProbe* source = probe("source");
    auto order = inDeliveryOrder({probe("a"), probe("b"), probe("c")});
    for (CProbe* p : order)
        listen(p, source, "ping", "on-ping");
    order[0]->action = [&](CAttrMap&) {
        // The second listener goes away while its call is still pending; the delivery must skip it
        // and carry on to the third.
        order[1]->destroyTree();
        return nullptr;
    };
    std::string last = text(order[2]->fullName());
    EXPECT_EQ(firstLine(source->sendEvent(kPing, false)), "");
    EXPECT_EQ(probesCalled(), (std::vector<std::string>{text(order[0]->fullName()), last}));
}

// A listener whose subscription was replaced by another handler while its
// call was pending, then withdrawn or destroyed, is not called with the old
// handler either.
TEST_F(Delivery, aReplacedSubscriptionWithdrawnDuringADeliveryIsNotCalled)
{
    // Both rounds use the same probe names, so each one has to destroy its probes before the next
    // can start.
    for (bool destroy : {false, true}) {
        CProbe::calls().clear();
        CProbe* source = probe("source");
        auto order = inDeliveryOrder({probe("a"), probe("b")});
        for (CProbe* p : order)
            listen(p, source, "ping", "on-ping");
        order[0]->action = [&](CAttrMap&) {
            // Replacing first makes the pending call and the current subscription name different
            // handlers. The withdrawal that follows must cancel the pending call all the same.
            listen(order[1], source, "ping", "on-other");
            if (destroy)
                order[1]->destroyTree();
            else
                order[1]->unlistenObject(source->fullName(), kPing);
            return nullptr;
        };
        const std::string first = text(order[0]->fullName());
        EXPECT_EQ(firstLine(source->sendEvent(kPing, false)), "");
        EXPECT_EQ(probesCalled(), std::vector<std::string>{first}) << (destroy ? "destroyed" : "withdrawn");
        order[0]->destroyTree();
        // In the other case the handler has already destroyed this probe, so it must not be
        // destroyed twice.
        if (!destroy)
            order[1]->destroyTree();
        source->destroyTree();
    }
}

// Unsubscribing from one sender must not cancel the listener's pending call
// of the same event from another sender whose delivery is running further
// out.
TEST_F(Delivery, unsubscribingFromOneSenderKeepsAnotherSendersPendingCall)
{
    CProbe* outerSource = probe("outer");
    CProbe* innerSource = probe("inner");
    auto order = inDeliveryOrder({probe("first"), probe("x")});
    CProbe* first = order[0];
    CProbe* x = order[1];
    listen(first, outerSource, "ping", "on-ping");
    listen(x, outerSource, "ping", "on-ping");
    listen(x, innerSource, "ping", "on-ping");
    bool raised = false, dropped = false;
    // The outer event reaches first, which raises the inner one. There x runs and drops its inner
    // subscription, and then control returns to the outer delivery, where x is still due. The
    // expected calls are first from outer, x from inner, x from outer.
    first->action = [&](CAttrMap&) -> CError* {
        if (!raised) {
            raised = true;
            // x is pending in the outer delivery; drop x's inner subscription
            // while the inner delivery runs.
            x->action = [&](CAttrMap&) -> CError* {
                if (!dropped) {
                    dropped = true;
                    x->unlistenObject(innerSource->fullName(), kPing);
                }
                return nullptr;
            };
            // Returning the inner result hands an error of the nested delivery on to the outer
            // sender.
            return innerSource->sendEvent(kPing, false);
        }
        return nullptr;
    };
    EXPECT_EQ(firstLine(outerSource->sendEvent(kPing, false)), "");
    std::vector<std::string> senders;
    for (const Call& call : CProbe::calls())
        senders.push_back(call.probe + "<" + call.sender);
    EXPECT_EQ(senders,
              (std::vector<std::string>{text(first->fullName()) + "<ui.outer", text(x->fullName()) + "<ui.inner",
                                        text(x->fullName()) + "<ui.outer"}));
}

TEST_F(Delivery, sameEventRaisedAgainRunsANestedCompleteDelivery)
{
    CProbe* source = probe("source");
    auto order = inDeliveryOrder({probe("a"), probe("b")});
    for (CProbe* p : order)
        listen(p, source, "ping", "on-ping");
    int depth = 0;
    // The outer call of a finds depth 0 and raises again; the nested call finds 1 and returns,
    // which ends the recursion. The nested delivery then finishes with b before the outer one
    // reaches its own b, giving a, a, b, b.
    order[0]->action = [&](CAttrMap&) -> CError* {
        if (depth++ > 0)
            return nullptr;
        return source->sendEvent(kPing, false);
    };
    EXPECT_EQ(firstLine(source->sendEvent(kPing, false)), "");
    std::string a = text(order[0]->fullName()), b = text(order[1]->fullName());
    EXPECT_EQ(probesCalled(), (std::vector<std::string>{a, a, b, b}));
}

TEST_F(Delivery, firstHandlerErrorEndsTheDeliveryAndReachesTheSender)
{
    CProbe* source = probe("source");
    auto order = inDeliveryOrder({probe("a"), probe("b")});
    for (CProbe* p : order)
        listen(p, source, "ping", "on-ping");
    // The error returned by a handler becomes the result of sendEvent, and the listener after it
    // is not called.
    order[0]->action = [](CAttrMap&) { return ZUL_ERROR(CString(), "@zulstr_Test_fail Probe failed."); };
    EXPECT_EQ(firstLine(source->sendEvent(kPing, false)), "Probe failed.");
    EXPECT_EQ(probesCalled(), std::vector<std::string>{text(order[0]->fullName())});

    // Nothing of the failed delivery is left behind.
    order[0]->action = nullptr;
    CProbe::calls().clear();
    EXPECT_EQ(firstLine(source->sendEvent(kPing, false)), "");
    // With the action removed both listeners run again, so the failure cost neither of them its
    // subscription.
    EXPECT_EQ(CProbe::calls().size(), 2u);
}

TEST_F(Delivery, runEventOfAnUnknownNameIsAnError)
{
    // runEvent looks its name up among the target's own handlers and runs the match at once;
    // nothing has to be subscribed for it.
    CProbe* target = probe("target");
    EXPECT_EQ(firstLine(target->runEvent(CString("no-such-event"))), "Unknown event 'no-such-event'.");
    EXPECT_EQ(firstLine(target->runEvent(CString("on-ping"))), "");
    EXPECT_EQ(CProbe::calls().size(), 1u);
}

// A bridged call names its target by full name and object id: a target
// destroyed and replaced under the same name before arrival is skipped.
TEST_F(Delivery, bridgedCallToARecreatedObjectIsDropped)
{
    CProbe* target = probe("target");
    CAttrMap attrs;
    // Posted to the first object, which is gone before messages are pumped. Its successor has the
    // same full name but another object id.
    target->runEventBridged(CString("someone"), CString("on-ping"), attrs);
    target->destroyTree();
    CProbe* successor = probe("target");
    ASSERT_EQ(text(successor->fullName()), "ui.target");
    // A different handler name shows which of the two posts was run.
    successor->runEventBridged(CString("someone"), CString("on-other"), attrs);
    ASSERT_TRUE(pumpUntil([] { return !CProbe::calls().empty(); }));
    // The wait above stops at the first call, so this drains what is left and exposes a stale call
    // arriving later.
    CWindowSystem::pumpMessages();
    ASSERT_EQ(CProbe::calls().size(), 1u);
    EXPECT_EQ(CProbe::calls()[0].handler, "on-other");
    EXPECT_EQ(CProbe::calls()[0].sender, "someone");
    EXPECT_EQ(CProbe::calls()[0].listenerId, successor->objectId());
}

TEST_F(Delivery, releaseBridgedDestroysTheChildOnlyWhenTheMessageRuns)
{
    CProbe* parent = probe("parent");
    CProbe* child = probe("child", parent);
    child->releaseBridged();
    // The child can still be found right after the request, because its destruction is posted and
    // waits for the pump. This lets an object ask for its own release from inside one of its
    // handlers.
    EXPECT_EQ(ui->findObject(CString("ui.parent.child")), child);
    ASSERT_TRUE(pumpUntil([&] { return parent->childCount() == 0; }));
    EXPECT_EQ(ui->findObject(CString("ui.parent.child")), nullptr);
}

TEST_F(Delivery, eventsFromOtherThreadsArePostedAndRunOnTheBridgeThreadInOrder)
{
    CProbe* source = probe("source");
    CProbe* listener = probe("listener");
    listen(listener, source, "ping", "on-ping");
    // Needs no lock: the listener runs on this thread while it pumps, and the raising threads do
    // not touch the vector.
    std::vector<int> seen;
    listener->action = [&](CAttrMap& attrs) {
        // The start value lies outside both number ranges, 0 to 49 and 1000 to 1049.
        int32_t n = -1;
        attrs.findValue(CString("n"))->readInt(n);
        seen.push_back(n);
        return nullptr;
    };
    constexpr int kPerThread = 50;
    auto raise = [&](int first) {
        for (int i = first; i < first + kPerThread; ++i) {
            CAttrMap attrs;
            attrs.findOrInsert("n")->setInt(i);
            // Although false asks for an immediate call, a raise from a thread other than the
            // bridge's is posted.
            EXPECT_EQ(firstLine(source->sendEvent(kPing, attrs, false)), "");
        }
    };
    std::thread one(raise, 0), two(raise, 1000);
    // Both threads finish before anything is pumped, so an empty list afterwards proves that no
    // handler ran on them.
    one.join();
    two.join();
    EXPECT_TRUE(CProbe::calls().empty());
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2 * kPerThread; }));
    const uint32_t mine = CSystemClock::currentThreadId();
    for (const Call& call : CProbe::calls())
        EXPECT_EQ(call.thread, mine);
    // Each thread's events arrive in the order that thread raised them.
    std::vector<int> fromOne, fromTwo;
    // The two threads may interleave freely, so their numbers are separated at 1000 and the order
    // is checked within each group.
    for (int n : seen)
        (n < 1000 ? fromOne : fromTwo).push_back(n);
    EXPECT_TRUE(std::is_sorted(fromOne.begin(), fromOne.end()));
    EXPECT_TRUE(std::is_sorted(fromTwo.begin(), fromTwo.end()));
    EXPECT_EQ(fromOne.size(), size_t(kPerThread));
}

TEST_F(Delivery, notifyByIdPostsToEveryListenerOfALiveServer)
{
    CProbe* listener = probe("listener");
    // The subscription names its sender by text, so no object called "dialog" has to exist.
    listener->listenObject(CString("dialog"), CString("result"), CString("on-ping"));
    CAttrMap attrs;
    const int32_t id = root->getNotifyServerId();
    // The call finds the server by its id alone and posts, even though it is made on the
    // listener's own thread.
    EXPECT_EQ(firstLine(CNotifyServer::notifyById(id, CString("dialog"), CString("result"), attrs)), "");
    EXPECT_TRUE(CProbe::calls().empty());
    ASSERT_TRUE(pumpUntil([] { return !CProbe::calls().empty(); }));
    EXPECT_EQ(CProbe::calls()[0].sender, "dialog");

    // An id that belongs to no live server is no error; the event is simply not delivered.
    EXPECT_EQ(firstLine(CNotifyServer::notifyById(-7, CString("dialog"), CString("result"), attrs)), "");
    CNotifyServer* next = new CNotifyServer;
    // Ids are handed out consecutively, so this holds as long as no other server is created after
    // the root's.
    EXPECT_EQ(next->id(), id + 1);
    delete next;
}

// A host thread keeps raising events for listeners of an editor tree while the
// editor's thread takes that tree down: a listener leaves the server before it
// is freed and its bridge window takes the queued copies with it.
TEST_F(Delivery, treeTornDownWhileAnotherThreadRaisesEvents)
{
    for (int round = 0; round < 20; ++round) {
        CStdEventBridge* editor = add<CStdEventBridge>(root, "ui:ui-event-bridge", "editor");
        // The probes sit under the editor, so their calls go through its bridge and not through
        // that of ui.
        for (const char* name : {"a", "b", "c"})
            probe(name, editor)->listenObject(CString("host.param"), kPing, CString("on-ping"));
        std::atomic<bool> stop{false};
        std::atomic<int> raised{0};
        std::thread host([&] {
            CNotifyServer* server = root->notifyServer();
            // Bounded: a thread's queue takes only so many posted messages.
            while (!stop && raised < 2000) {
                CAttrMap attrs;
                EXPECT_EQ(firstLine(server->sendEvent(CString("host.param"), kPing, attrs, false)), "");
                ++raised;
            }
        });
        // Not pumped meanwhile: the host posts without end, so a pump would
        // never find the queue empty.
        while (raised < 50)
            std::this_thread::yield();
        editor->destroyTree();
        // Set after the teardown, so the host may go on raising events while the listeners
        // withdraw and the bridge disappears.
        stop = true;
        host.join();
        // Clears what the round left in this thread's queue before the next editor is built.
        CWindowSystem::pumpMessages();
    }
}

TEST_F(Delivery, bridgeCopiesTheMapAndFreesWhatNeverRan)
{
    CProbe* listener = probe("listener");
    {
        CAttrMap attrs;
        attrs.findOrInsert("payload")->setFromCString(CString("kept"));
        listener->runEventBridged(CString("me"), CString("on-ping"), attrs);
        // Changed after posting, and the map is gone before the call runs. The handler must still
        // see "kept", which needs a copy taken at the time of the post.
        attrs.findOrInsert("payload")->setFromCString(CString("changed"));
    }
    std::string payload;
    // Setting the action after the post is early enough, since the handler waits for the pump.
    listener->action = [&](CAttrMap& attrs) {
        payload = attrText(attrs, "payload");
        return nullptr;
    };
    ASSERT_TRUE(pumpUntil([] { return !CProbe::calls().empty(); }));
    EXPECT_EQ(payload, "kept");

    // Ids that are not pending do nothing; copies never run are freed with
    // the bridge (ASan's leak check).
    EXPECT_EQ(firstLine(ui->bridge()->runPostedEvent(12345)), "");
    CStdEventBridge* doomed = add<CStdEventBridge>(root, "ui:ui-event-bridge", "doomed");
    CProbe* late = probe("late", doomed);
    CAttrMap attrs;
    late->runEventBridged(CString("me"), CString("on-ping"), attrs);
    EXPECT_EQ(doomed->bridge()->pendingCount(), 1);
    // Destroys the bridge with one copy still pending; the pump below must not run it.
    doomed->destroyTree();
    CProbe::calls().clear();
    CWindowSystem::pumpMessages();
    EXPECT_TRUE(CProbe::calls().empty());
}

TEST_F(Delivery, handlerMayPostThroughItsOwnBridgeWhileItRuns)
{
    CProbe* listener = probe("listener");
    int runs = 0;
    listener->action = [&](CAttrMap&) {
        // The test's own post starts the first run, and runs 1 and 2 each post another. The third
        // posts nothing, so the chain ends at 3.
        if (++runs < 3) {
            // This map ends with the handler, before the posted call runs, so the call depends on
            // the bridge's copy.
            CAttrMap again;
            listener->runEventBridged(CString("me"), CString("on-ping"), again);
        }
        return nullptr;
    };
    CAttrMap attrs;
    listener->runEventBridged(CString("me"), CString("on-ping"), attrs);
    ASSERT_TRUE(pumpUntil([&] { return runs == 3; }));
}

TEST_F(Delivery, bridgeWithoutAWindowFailsEveryPost)
{
    CString className = CUIEventBridge::windowClassName();
    // The class name is shared by bridges created later, so it is replaced just for this one
    // constructor and restored right after it.
    CUIEventBridge::setWindowClassName(CString());
    CUIEventBridge bridge(ui);
    CUIEventBridge::setWindowClassName(className);
    EXPECT_EQ(bridge.window(), nullptr);
    CAttrMap attrs;
    EXPECT_EQ(firstLine(bridge.postEvent(attrs)), "Post message error 1400.");
    // A post that fails must not leave its copy behind as pending.
    EXPECT_EQ(bridge.pendingCount(), 0);
}

// A sender's route of an event delivers what raising it by name delivers. It
// looks the sender's listeners up only after a subscription of that event came
// or went: raising it while they stay finds no name.
TEST_F(Delivery, aRouteLooksListenersUpOnlyAfterTheirSubscriptionsChange)
{
    CProbe* source = probe("source");
    CProbe* other = probe("other");
    CProbe* a = probe("a");
    CProbe* b = probe("b");
    CEventRoute route(kPing);
    // Clears the log first, so the result holds the calls of this batch alone.
    auto raise = [&](int times) {
        CProbe::calls().clear();
        for (int i = 0; i < times; ++i)
            EXPECT_EQ(firstLine(source->sendEvent(route, false)), "");
        return probesCalled();
    };
    EXPECT_EQ(raise(3), std::vector<std::string>{});
    // Three raises cost one lookup: an empty result is kept just like a list of listeners.
    EXPECT_EQ(route.lookups(), 1u);

    listen(a, source, "ping", "on-ping");
    listen(b, source, "ping", "on-ping");
    EXPECT_EQ(raise(2), (std::vector<std::string>{"ui.a", "ui.b", "ui.a", "ui.b"}));
    // Both subscriptions came before the next raise, so one lookup covers them together.
    EXPECT_EQ(route.lookups(), 2u);
    EXPECT_EQ(CProbe::calls()[0].sender, "ui.source");
    // 50 raises with two listeners give 100 calls, and the lookup count stays at 2.
    EXPECT_EQ(raise(50).size(), 100u);
    EXPECT_EQ(route.lookups(), 2u);

    // Another sender's listeners change the event's subscriptions too.
    listen(a, other, "ping", "on-ping");
    EXPECT_EQ(raise(1), (std::vector<std::string>{"ui.a", "ui.b"}));
    // The listeners of this sender are unchanged, but the route notices changes per event and not
    // per sender, so it looks them up once more.
    EXPECT_EQ(route.lookups(), 3u);

    b->unlistenObject(source->fullName(), kPing);
    a->unlistenObject(source->fullName(), kPing);
    EXPECT_EQ(raise(2), std::vector<std::string>{});
    // Two withdrawals followed by two raises add a single lookup.
    EXPECT_EQ(route.lookups(), 4u);
    listen(b, source, "ping", "on-ping");
    // Probe a still listens to the other sender, so b alone hears this one.
    EXPECT_EQ(raise(1), std::vector<std::string>{"ui.b"});
}

} // namespace zul::events_test
