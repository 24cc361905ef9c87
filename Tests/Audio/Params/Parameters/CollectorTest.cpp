#include "Audio/Params/CAudioParamAllocDef.h"
#include "Audio/Params/CAudioParamChangeContext.h"
#include "Audio/Params/CAudioParamEvent.h"
#include "Audio/Params/CAudioParamEventBatch.h"
#include "Audio/Params/CAudioParamRegistryHooks.h"
#include "Audio/Params/CAudioParamSubscriber.h"
#include "Core/CMemoryWriteBuffer.h"
#include "ParamTreeSupport.h"

#include <chrono>
#include <cmath>
#include <future>
#include <random>

namespace zul {
namespace {

using Names = std::vector<std::string>;

// A registry stand-in that takes the parameters below its prefix.
class CFakeRegistry : public CAudioParamRegistryHooks {
public:
    // The journal is kept by reference and shared by the registries of a test, so that its entries
    // show their order relative to each other. It has to outlive them.
    CFakeRegistry(const char* name, const char* prefix, bool enumerated, Names& journal)
        : m_name(name), m_prefix(prefix), m_enumerated(enumerated), m_journal(journal)
    {
    }
    // The prefix length is the key, so a longer and thus more specific prefix gives a larger key.
    // The tests expect registries to be served from the largest key down, in whatever order they
    // were added.
    int32_t registryKey() const override { return int32_t(m_prefix.size()); }
    bool isEnumeratedRegistry() const override { return m_enumerated; }
    const CString& registryFullName() const override { return m_name; }
    bool offerParam(const CString& fullName, CAudioParam*) override
    {
        const std::string name = textOf(fullName);
        // A name shorter than the prefix is refused as well: compare cuts the range at the end of
        // the name, and the shorter text is unequal.
        const bool taken = name.compare(0, m_prefix.size(), m_prefix) == 0;
        m_journal.push_back(textOf(m_name) + (taken ? " takes " : " refuses ") + name);
        return taken;
    }
    void finishBinding() override { m_journal.push_back(textOf(m_name) + " binds"); }
    void applyListPreset(const CAudioParamValueChange&, CAudioParamGuard&) override {}

private:
    CString m_name;
    std::string m_prefix;
    bool m_enumerated;
    Names& m_journal;
};

using Collector = ParamsTest;

// Until bindRegistries runs, parameters are only made and nothing is offered. The binding then
// offers each one in descending key order (19, 15, 10, 7) and finishes the registries in that same
// order.
TEST_F(Collector, ParametersAreMadeOnceAndOfferedOnceBound)
{
    Names journal;
    CFakeRegistry io("io", "plugin.io.", false, journal);      // key 10
    CFakeRegistry master("master", "plugin.", false, journal); // key 7
    CFakeRegistry eq("eq", "plugin.eq.band.", false, journal); // key 15
    CFakeRegistry dyn("dyn", "plugin.eq.band.dyn.", true, journal);
    m_collector->addRegistry(&master);
    m_collector->addRegistry(&eq);
    m_collector->addRegistry(&io);
    CAudioParam* early = param("plugin.io.routing");
    // Asking again for a name gives the same object, so pointers to parameters can be compared in
    // place of names.
    EXPECT_EQ(param("plugin.io.routing"), early);
    EXPECT_TRUE(journal.empty());
    m_collector->addRegistry(&dyn);
    param("plugin.eq.band.dyn.attack");
    m_collector->bindRegistries();
    // Taking a parameter ends its round only in an enumerated registry: dyn takes the attack and
    // nobody else hears of it, while io takes the routing and master is still offered it. The
    // attack comes first although the routing was made earlier.
    EXPECT_EQ(journal, (Names{"dyn takes plugin.eq.band.dyn.attack", "dyn refuses plugin.io.routing",
                              "eq refuses plugin.io.routing", "io takes plugin.io.routing",
                              "master takes plugin.io.routing", "dyn binds", "eq binds", "io binds", "master binds"}));
    // With the journal emptied, a second binding must add nothing. The parameter made after it is
    // offered at once, without another bindRegistries call, and it passes from eq on to master
    // since eq is not enumerated.
    journal.clear();
    m_collector->bindRegistries();
    param("plugin.eq.band.gain");
    EXPECT_EQ(journal, (Names{"dyn refuses plugin.eq.band.gain", "eq takes plugin.eq.band.gain",
                              "io refuses plugin.eq.band.gain", "master takes plugin.eq.band.gain"}));
    EXPECT_EQ(m_collector->findRegistry(CString("io")), &io);
    m_collector->removeRegistry(&io);
    // Removing a registry that is already gone must do no harm.
    m_collector->removeRegistry(&io);
    EXPECT_EQ(m_collector->findRegistry(CString("io")), nullptr);
    // The routing, the attack and the gain: asking twice for the routing made one parameter, and
    // removing io, which had taken it, did not remove it.
    EXPECT_EQ(m_collector->paramCount(), 3);
}

// A registry finishes its binding with a preset apply, under its own lock,
// which comes before the parameter map's: the binding runs with the map free,
// so another thread can reach the collector meanwhile.
TEST_F(Collector, RegistriesFinishTheirBindingWithTheMapFree)
{
    class CProbingRegistry : public CFakeRegistry {
    public:
        using CFakeRegistry::CFakeRegistry;
        // The other thread is waited for after the binding: were the map
        // lock held, it could end only then.
        void finishBinding() override
        {
            // The future is a member because the destructor of a future from std::async waits for
            // its thread. As a local it would block at the end of this method, and with the map
            // locked by the caller that would never end.
            other = std::async(std::launch::async, [this] { return collector->paramCount(); });
            // The wait has a limit so that a locked map shows as a failed expectation after five
            // seconds and not as a test that hangs.
            mapWasFree = other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        }
        CAudioParamCollector* collector = nullptr;
        std::future<int32_t> other;
        bool mapWasFree = false;
    };
    Names journal;
    CProbingRegistry master("master", "plugin.", false, journal);
    master.collector = m_collector;
    m_collector->addRegistry(&master);
    param("plugin.gain");
    m_collector->bindRegistries();
    // After a timeout the other thread may still be running and using the registry's collector
    // pointer, so it has to end before the registry goes.
    master.other.wait();
    EXPECT_TRUE(master.mapWasFree);
    m_collector->removeRegistry(&master);
}

// Covers chains, an entry that names itself, a cycle and the counted release of an entry. Lookups
// follow a chain to its end: a leads to b and b to c, so a gives the parameter c.
TEST_F(Collector, RenamesAreFollowedWithoutLooping)
{
    m_collector->addRename(CString("a"), CString("b"));
    m_collector->addRename(CString("b"), CString("c"));
    m_collector->addRename(CString("self"), CString("self"));
    m_collector->addRename(CString("x"), CString("y"));
    m_collector->addRename(CString("y"), CString("x"));
    EXPECT_EQ(m_collector->getRemappedParam(CString("a")), param("c"));
    EXPECT_TRUE(m_collector->isRemapped(CString("a")));
    // An entry from a name to itself counts as no rename, and the lookup gives the parameter of
    // that very name.
    EXPECT_FALSE(m_collector->isRemapped(CString("self")));
    EXPECT_EQ(m_collector->getRemappedParam(CString("self")), param("self"));
    // A cycle has no last name, so either of the two is accepted. What matters is that the lookup
    // returns.
    CAudioParam* cycle = m_collector->getRemappedParam(CString("x"));
    EXPECT_TRUE(cycle == param("x") || cycle == param("y"));
    // Two processes added the entry; it goes with the second release.
    m_collector->addRename(CString("a"), CString("d"));
    m_collector->releaseRename(CString("a"));
    // The second addRename also changed the target from b to d, and the first release does not
    // bring the old target back.
    EXPECT_EQ(m_collector->getRemappedParam(CString("a")), param("d"));
    m_collector->releaseRename(CString("a"));
    EXPECT_FALSE(m_collector->isRemapped(CString("a")));
}

// Merging: applying the merged event must equal applying both writes.
TEST(EventMerge, MergeTable)
{
    struct Write {
        int32_t first;
        Doubles values;
        bool replace;
    };
    // The last three fields describe the event expected after a merge, and are left at zero where
    // none happens. Ranges merge when they overlap or touch: an event on elements 2 and 3 accepts
    // a change at 4, but not one at 5, since element 4 would have no value.
    struct Case {
        const char* what;
        Write event, change;
        bool merges;
        int32_t first, count;
        bool replace;
    } cases[] = {
        {"starts at the event's end", {2, {1, 2}, false}, {4, {3}, false}, true, 2, 3, false},
        {"starts one beyond the end", {2, {1, 2}, false}, {5, {3}, false}, false, 0, 0, false},
        {"inside, not replacing", {2, {1, 2, 3}, false}, {3, {9}, false}, true, 2, 3, false},
        {"inside, replacing", {2, {1, 2, 3}, false}, {3, {9}, true}, true, 2, 2, true},
        {"replacing event keeps its end", {2, {1, 2, 3}, true}, {3, {9}, false}, true, 2, 3, true},
        {"covers it, replacing", {2, {1, 2}, false}, {1, {7, 8}, true}, true, 1, 2, true},
        {"before it, touching", {3, {1, 2}, false}, {1, {7, 8}, false}, true, 1, 4, false},
        {"before it, overlapping", {3, {1, 2, 3}, false}, {2, {7, 8}, false}, true, 2, 4, false},
        {"before it, beyond its end", {3, {1}, false}, {1, {7, 8, 9, 6}, false}, true, 1, 4, false},
        {"before it, with a gap", {4, {1, 2}, false}, {1, {7, 8}, false}, false, 0, 0, false},
    };
    CAudioParam* param = nullptr; // events only compare the pointer
    for (const Case& c : cases) {
        CAudioParamEventBatch batch;
        // Event and change get the same group and the same time, 0.5, so that only their ranges
        // and replace flags decide whether they merge.
        batch.add(param, floatChange(0, c.event.first, c.event.replace, c.event.values), 0.5);
        const CAudioParamValueChange change = floatChange(0, c.change.first, c.change.replace, c.change.values);
        ASSERT_EQ(batch.mergeChange(param, change, 0.5), c.merges) << c.what;
        EXPECT_EQ(batch.count(), 1) << c.what;
        if (!c.merges)
            continue;
        const CAudioParamValueChange& merged = batch.first()->change;
        EXPECT_EQ(merged.first, c.first) << c.what;
        EXPECT_EQ(merged.count, c.count) << c.what;
        EXPECT_EQ(merged.replace, c.replace) << c.what;
        // One storage takes the two writes in turn, the other the merged event alone. For "inside,
        // replacing" the start 10 to 17 becomes 10, 11, 1, 2, 3, 15, 16, 17 after the first write
        // and 10, 11, 1, 9 after the second. The merged event writes 1, 9 from element 2 and
        // replaces, which gives the same four values.
        CAudioParamStorage both, once;
        for (CAudioParamStorage* s : {&both, &once}) {
            s->reset({1, 0, 1});
            // Eight distinct values reach beyond every range in the table, so a tail that is
            // wrongly cut off or wrongly kept shows in the comparison.
            const Doubles start{10, 11, 12, 13, 14, 15, 16, 17};
            s->applyChange(floatChange(0, 0, true, start));
        }
        both.applyChange(floatChange(0, c.event.first, c.event.replace, c.event.values));
        both.applyChange(change);
        once.applyChange(merged);
        EXPECT_EQ(groupOf(once, 0), groupOf(both, 0)) << c.what;
    }
}

TEST(EventMerge, OnlyTheSameGroupTimeAndFormatMergeAndNeverAcrossARedefinition)
{
    // Made-up addresses that must never be followed. They serve because a batch only compares the
    // parameter pointers.
    CAudioParam* a = reinterpret_cast<CAudioParam*>(uintptr_t(16));
    CAudioParam* b = reinterpret_cast<CAudioParam*>(uintptr_t(32));
    const Doubles v{1};
    CAudioParamEventBatch batch;
    batch.add(a, floatChange(0, 0, true, v), 0);
    EXPECT_FALSE(batch.mergeChange(b, floatChange(0, 0, true, v), 0));
    EXPECT_FALSE(batch.mergeChange(a, floatChange(1, 0, true, v), 0));
    // Times are compared with a tolerance: a difference of 1e-15 already keeps two changes apart,
    // while one of 1e-16 still counts as the same time.
    EXPECT_FALSE(batch.mergeChange(a, floatChange(0, 0, true, v), 1e-15));
    EXPECT_TRUE(batch.mergeChange(a, floatChange(0, 0, true, v), 1e-16));
    EXPECT_FALSE(batch.mergeChange(a, floatChange(0, 0, true, v, 1, 2), 0));
    batch.add(a, floatChange(0, 0, true, v), 1);
    // The event at time 0 would fit, but a later one of the same group, at time 1, stands behind
    // it. Merging into the earlier event would let the older value at time 1 overwrite the newer
    // change.
    EXPECT_FALSE(batch.mergeChange(a, floatChange(0, 0, true, v), 0)) << "only the last event of the group is tried";
    batch.add(a, floatChange(CAudioParamValueChange::kGroupDefinition, 0, true, v), 0);
    EXPECT_FALSE(batch.mergeChange(a, floatChange(0, 0, true, v), 0));
    // One event for each of the three add calls. Neither the merge that succeeded nor the refused
    // ones changed the number.
    EXPECT_EQ(batch.count(), 3);
}

// The values of a string change are indices into its item list, stored as doubles. A merge
// therefore has to carry the strings over along with the numbers, and drop those that no value
// refers to any more.
TEST(EventMerge, OverwrittenStringItemsLeaveTheEvent)
{
    CAudioParamData items;
    const Doubles first{double(items.addString(CString("a"))), double(items.addString(CString("b")))};
    const Doubles second{double(items.addString(CString("c")))};
    CAudioParamValueChange change = floatChange(0, 0, false, first);
    change.dataType = CAudioParamInfo::kDataString;
    change.items = &items;
    CAudioParamEventBatch batch;
    batch.add(nullptr, change, 0);
    change = floatChange(0, 1, false, second);
    change.dataType = CAudioParamInfo::kDataString;
    change.items = &items;
    ASSERT_TRUE(batch.mergeChange(nullptr, change, 0));
    const CAudioParamValueChange& merged = batch.first()->change;
    ASSERT_EQ(merged.count, 2);
    // The source list was given a, b and c, but the merged event keeps only a and c, as b was
    // overwritten at element 1. Its indices count in its own list, so the strings are looked up
    // there and not in the source.
    EXPECT_EQ(merged.items->count(), 2);
    EXPECT_EQ(textOf(merged.items->getString(int32_t(merged.values[0]))), "a");
    EXPECT_EQ(textOf(merged.items->getString(int32_t(merged.values[1]))), "c");
}

TEST_F(Collector, PendingChangesMergeOnlyWhileProcessingIsStopped)
{
    CAudioParam* p = param("plugin.p");
    p->define(floatInfo("defs.p", 1, {{0}}), nullptr, nullptr);
    // Sends off the events of the definition, so that the counts below start from nothing pending.
    m_collector->dispatchEvents(0);
    const Doubles one{1}, two{2};
    p->applyChange(floatChange(0, 0, true, one), nullptr, nullptr);
    p->applyChange(floatChange(0, 0, true, two), nullptr, nullptr);
    EXPECT_EQ(m_collector->pendingCount(), 1);
    // With processing on, the next change stays an event of its own although group and time equal
    // those of the pending one.
    m_env->active = true;
    p->applyChange(floatChange(0, 0, true, one), nullptr, nullptr);
    EXPECT_EQ(m_collector->pendingCount(), 2);

    // A collected batch joins the pending one, merging while stopped.
    m_env->active = false;
    CAudioParamEventBatch* batch = new CAudioParamEventBatch;
    CAudioParamChangeContext context;
    context.eventBatch = batch;
    p->applyChange(floatChange(0, 0, true, two), nullptr, &context);
    p->applyChange(floatChange(1, 0, true, two), nullptr, &context);
    // Changes applied with an event batch in their context are collected there and leave the
    // pending count alone until postEvents.
    EXPECT_EQ(m_collector->pendingCount(), 2);
    m_collector->postEvents(batch);
    ASSERT_NE(batch, nullptr);
    EXPECT_TRUE(batch->isEmpty());
    delete batch;
    // The collected change of group 0 merged into the newest pending event of that group. The one
    // for group 1 found nothing to join and became the third. The emptied batch stays with the
    // caller, who deletes it.
    EXPECT_EQ(m_collector->pendingCount(), 3);
}

// A filter of -1 lets everything through. A redefinition passes the group filter too, as it
// concerns every group.
TEST(Subscriber, FilterTable)
{
    // For element filter 3, a change of 2+3 covers elements 2 to 4 and matches, while 0+2 stops at
    // element 1 and does not. With replace set, 0+2 matches after all, because the group then ends
    // before element 3. A change that starts at 4 leaves element 3 as it was.
    struct Case {
        int32_t groupFilter, elementFilter;
        int32_t group, first, count;
        bool replace, matches;
    } cases[] = {
        {1, -1, 1, 0, 1, false, true},  {1, -1, CAudioParamValueChange::kGroupDefinition, 0, 1, true, true},
        {1, -1, 0, 0, 1, false, false}, {-1, 3, 0, 2, 3, false, true},
        {-1, 3, 0, 0, 2, false, false}, {-1, 3, 0, 0, 2, true, true},
        {2, 3, 1, 0, 1, true, false},   {-1, 3, 0, 4, 1, false, false},
    };
    for (const Case& c : cases) {
        CAudioParamSubscriber node{};
        node.groupFilter = c.groupFilter;
        node.elementFilter = c.elementFilter;
        CAudioParamValueChange change;
        change.group = c.group;
        change.first = c.first;
        change.count = c.count;
        change.replace = c.replace;
        EXPECT_EQ(node.matches(change), c.matches)
            << c.groupFilter << " " << c.elementFilter << " " << c.group << " " << c.first << "+" << c.count;
    }
}

// A process stand-in: its batch, storage and dirty flag.
struct CFakeProcess {
    CAudioParamEventBatch batch;
    CAudioParamStorage storage;
    bool dirty = false;

    // "group first+count@time" of the queued events, which are applied.
    std::vector<std::string> consume()
    {
        std::vector<std::string> seen;
        while (CAudioParamEvent* event = batch.takeFirst()) {
            // This refers into the event, so the reference to the event may be dropped only after
            // the change has been noted and applied.
            const CAudioParamValueChange& c = event->change;
            seen.push_back(std::to_string(c.group) + " " + std::to_string(c.first) + "+" + std::to_string(c.count) +
                           "@" + std::to_string(int(std::lround(event->time * 10))));
            storage.applyChange(c);
            event->dropReference();
        }
        dirty = false;
        return seen;
    }
};

// While processing is stopped pending changes merge; whatever the edits and
// preset loads were, a process must end with the values the editor sees.
TEST_F(Collector, WhileStoppedTheAudioSideEndsWhereTheEditorDid)
{
    CAudioParam* p = param("plugin.p");
    constexpr int32_t kGroups = 3;
    // Groups of three, one and two elements. The random changes can shorten and lengthen them, so
    // the ranges below are drawn from the current element count.
    p->define(floatInfo("defs.p", 1, {{0, 0, 0}, {0}, {0, 0}}), nullptr, nullptr);
    CFakeProcess process;
    m_collector->subscribe(p, &process.batch, &process.storage, &process.dirty, -1, -1);
    m_collector->dispatchEvents(0);
    process.consume();

    // The fixed seed repeats the same edits on each run, so the trial number in a failure message
    // can be found again.
    std::mt19937 random(14);
    auto pick = [&random](int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(random);
    };
    double next = 1;
    // Fills the caller's vector, which outlives the returned change. The running number gives
    // every element a value never used before, so a stale or misplaced one cannot pass for the
    // right one. Counts of 0 are drawn too.
    auto randomChange = [&](Doubles& values) {
        const int32_t group = pick(0, kGroups - 1);
        const int32_t count = p->current().elementCount(group);
        values.resize(size_t(pick(0, 3)));
        for (double& v : values)
            v = next++;
        // Now and then one that would leave a gap, which nobody applies.
        return floatChange(group, pick(0, count + (pick(0, 5) == 0 ? 2 : 0)), pick(0, 1) == 1, values);
    };
    for (int trial = 0; trial < 300; ++trial) {
        const int32_t steps = pick(1, 12);
        for (int32_t step = 0; step < steps; ++step) {
            Doubles values;
            // Three of four steps are single changes, the others a batch of one to four.
            if (pick(0, 3) > 0) {
                CAudioParamValueChange change = randomChange(values);
                p->applyChange(change, nullptr, nullptr);
                continue;
            }
            // A preset load or reset: several changes collected in one batch.
            CAudioParamEventBatch* batch = new CAudioParamEventBatch;
            CAudioParamChangeContext context;
            context.eventBatch = batch;
            for (int32_t k = pick(1, 4); k > 0; --k) {
                Doubles batchValues;
                CAudioParamValueChange change = randomChange(batchValues);
                p->applyChange(change, nullptr, &context);
            }
            m_collector->postEvents(batch);
            delete batch;
        }
        m_collector->dispatchEvents(0);
        process.consume();
        // The process keeps its storage over all trials, so a change lost in one of them can still
        // show in later ones.
        for (int32_t g = 0; g < kGroups; ++g)
            ASSERT_EQ(groupOf(process.storage, g), groupOf(p->current(), g)) << "trial " << trial << " group " << g;
    }
}

// Processing on but no block run, as with a host's transport stopped: the
// pending changes stay bounded, and the next block still hears the newest
// value of every element.
TEST_F(Collector, WhileNoBlockRunsThePendingChangesStayBounded)
{
    CAudioParam* p = param("plugin.p");
    CAudioParam* q = param("plugin.q");
    p->define(floatInfo("defs.p", 1, {{0, 0}}), nullptr, nullptr);
    q->define(floatInfo("defs.q", 1, {{0}}), nullptr, nullptr);
    CFakeProcess process;
    m_collector->subscribe(p, &process.batch, &process.storage, &process.dirty, -1, -1);
    m_collector->dispatchEvents(0);
    process.consume();
    m_env->active = true;
    // The two parameters take turns, so the newest pending event is often one of the other
    // parameter. Only p has a subscriber, but the changes of q count as pending as well.
    for (int i = 1; i <= 20000; ++i) {
        const Doubles value{double(i)};
        p->applyChange(floatChange(0, i % 2, false, value), nullptr, nullptr);
        q->applyChange(floatChange(0, 0, true, value), nullptr, nullptr);
    }
    EXPECT_LE(m_collector->pendingCount(), CAudioParamCollector::kMaxPendingBeforeMerging + 2);
    m_collector->dispatchEvents(0);
    process.consume();
    // Odd steps write element 1 and even ones element 0, so the last writes are 20000 to element 0
    // and 19999 to element 1.
    EXPECT_EQ(groupOf(process.storage, 0), (Doubles{20000, 19999}));
}

// Follows one parameter through its rounds. A dispatch with something pending starts a new round
// and hands its events to the subscribers, and the parameter's audio-side storage stays one round
// behind.
TEST_F(Collector, DispatchRoundsAndLateSubscribers)
{
    CAudioParam* p = param("plugin.p");
    CFakeProcess early;
    CAudioParamSubscriber* earlyNode = m_collector->subscribe(p, &early.batch, &early.storage, &early.dirty, -1, -1);
    EXPECT_FALSE(early.dirty);
    p->define(floatInfo("defs.p", 1, {{1, 2}, {3}}), nullptr, nullptr);

    m_collector->dispatchEvents(0.0);
    EXPECT_EQ(m_collector->round(), 1u);
    m_collector->dispatchEvents(0.5); // nothing pending: no new round
    EXPECT_EQ(m_collector->round(), 1u);
    EXPECT_TRUE(early.dirty);
    // The definition comes first, under the group number 9999 and with the number of groups as its
    // count, followed by the contents of both groups.
    EXPECT_EQ(early.consume(), (Names{"9999 0+2@0", "0 0+2@0", "1 0+1@0"}));

    m_env->active = true;
    const Doubles nine{9};
    CAudioParamChangeContext at;
    at.time = 0.2;
    p->applyChange(floatChange(1, 1, false, nine), nullptr, &at);
    m_collector->dispatchEvents(1.0);
    // The time in the context is relative to the dispatch: 0.2 sent at 1.0 arrives as 1.2.
    EXPECT_EQ(early.consume(), (Names{"1 1+1@12"}));
    EXPECT_EQ(groupOf(early.storage, 1), (Doubles{3, 9}));
    // The audio side holds the first round; the second is still its round.
    EXPECT_EQ(groupOf(p->audioStorage(), 1), (Doubles{3}));

    // A late subscriber of group 1: the audio-side state, then the round.
    CFakeProcess late;
    m_collector->subscribe(p, &late.batch, &late.storage, &late.dirty, 1, -1);
    EXPECT_TRUE(late.dirty);
    // The audio-side state is dated -1, which puts it before the event of the current round.
    // Together the two give the late subscriber 3 and 9, the same as the early one has.
    EXPECT_EQ(late.consume(), (Names{"1 0+1@-10", "1 1+1@12"}));
    EXPECT_EQ(groupOf(late.storage, 1), (Doubles{3, 9}));
    // Both defaults are there although no definition event was queued: subscribing put the
    // definition straight into the storage.
    EXPECT_EQ(late.storage.defaultCount(), 2);

    // An immediate change reaches the round and the subscribers at once.
    CAudioParamChangeContext now;
    now.immediate = true;
    now.time = 1.5;
    p->applyChange(floatChange(0, 0, true, nine), nullptr, &now);
    // An immediate change needs no dispatch and keeps its time, 1.5, with nothing added. It
    // concerns group 0, so the late subscriber of group 1 gets nothing.
    EXPECT_EQ(early.consume(), (Names{"0 0+1@15"}));
    EXPECT_TRUE(late.consume().empty());
    EXPECT_EQ(m_collector->pendingCount(), 0);

    p->removeSubscriber(earlyNode);
    p->applyChange(floatChange(0, 0, true, nine), nullptr, &now);
    EXPECT_TRUE(early.batch.isEmpty());
}

TEST_F(Collector, SetUpObjects)
{
    EXPECT_EQ(m_env->sampleRate, 44100.0);
    EXPECT_EQ(m_env->blockSize, 512);
    EXPECT_EQ(m_env->latency, 0);
    EXPECT_EQ(m_env->processTime, 0.0);
    EXPECT_FALSE(m_env->active);
    EXPECT_EQ(m_env->vizFps, 30.0);
    EXPECT_EQ(m_collector->env(), m_env);
    // Empties the log, so that the message looked for below can only come from building the bare
    // object.
    m_log.clear();
    auto* bare = build<CAudioEnv>({"audio:audio-env", "bare", {}, {}}, m_root);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->vizFps, 0.0);
    EXPECT_TRUE(logged("attr not found: viz-fps (double) // bare"));

    EXPECT_EQ(buildMessage({"audio:param-collector", "c1", {}, {}}, m_root),
              "Object name attribute 'env' cannot be empty.");
    // An empty message means that the object was built. A collector needs an env reference, but
    // one to an env without any attributes will do.
    EXPECT_EQ(buildMessage({"audio:param-collector", "c2", {{"env", "^bare"}}, {}}, m_root), "");

    // An index has to be a number of at least 0. A missing one is reported like an empty one, and
    // a missing parameter name is an error even when the index is good.
    struct Case {
        std::vector<std::pair<std::string, std::string>> attrs;
        const char* message;
    } allocs[] = {
        {{{"param-name", "index"}, {"index", "0"}}, ""},
        {{{"param-name", "index"}, {"index", "-1"}}, "Invalid index value '-1' specified."},
        {{{"param-name", "index"}}, "Invalid index value '' specified."},
        {{{"param-name", "index"}, {"index", "two"}}, "Invalid index value 'two' specified."},
        {{{"index", "1"}}, "Invalid parameter name specified."},
    };
    int n = 0;
    for (const Case& c : allocs) {
        CodeNode node{"audio:param-alloc", "alloc" + std::to_string(n++), c.attrs, {}};
        EXPECT_EQ(buildMessage(node), c.message) << node.name;
    }
    auto* alloc = build<CAudioParamAllocDef>({"audio:param-alloc", "ok", {{"param-name", "gain"}, {"index", "2"}}, {}});
    ASSERT_NE(alloc, nullptr);
    EXPECT_EQ(textOf(alloc->paramName()), "gain");
    EXPECT_EQ(alloc->index(), 2);
}

} // namespace
} // namespace zul
