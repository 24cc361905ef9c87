/*
 * Checks how a process takes in parameter values and acts on them: through a live subscription,
 * through the default lookup of a bound value, and through the conditions of a bypass state. Apart
 * from the subscription test, storages are filled directly from a definition, mostly followed by
 * one change, and the answer is read back. The bypass tables build a fresh state for each row,
 * except in the delay test, whose rows share one state and depend on their order.
 */
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamEvent.h"
#include "Audio/Processes/CAudioProcessBypassState.h"
#include "Audio/Processes/CAudioProcessParamRef.h"

#include "Audio/Params/Parameters/ParamTreeSupport.h"
#include "Audio/Processes/Base/ProcessTestGraph.h"

#include <memory>

namespace zul {
namespace {

using ProcessParams = ParamsTest;

// A subscription delivers into the process's queue and raises its timed
// work; the process's teardown gives back its subscriber and its renames.
TEST_F(ProcessParams, SubscriptionsAndRenamesEndWithTheProcess)
{
    CTRVEKContext ctx;
    CAudioProcessEnvironment environment{m_env, &ctx, m_collector};
    CAudioParam* target = param("plugin.main.gain");
    target->define(floatInfo("defs.gain", 1, {{0.25, 0.5}, {0.75}}), nullptr, nullptr);
    // Whatever the definition raised is dispatched before the process exists, so an event found in
    // its queue further down comes from the subscription.
    m_collector->dispatchEvents(0.0);
    {
        auto process = std::make_unique<test::GainProcess>(ctx);
        process->setEnvironment(&environment);
        process->setIndices(1, false, 0);
        m_collector->addRename(CString("plugin.old.gain"), CString("plugin.main.gain"));
        process->keepRename(CString("plugin.old.gain"));
        CAudioProcessParamRef ref;
        // The subscription asks for the old name and must reach the new one through the rename, so
        // ref.param ends up as the parameter made above.
        ASSERT_TRUE(process->subscribeParam(CString("plugin.old.gain"), ref, false, false));
        EXPECT_EQ(ref.param, target);
        EXPECT_EQ(target->subscribers()->groupFilter, 1);
        EXPECT_FALSE(process->eventQueue().isEmpty());
        EXPECT_TRUE(*process->timedWorkFlag());
        process.reset();
        EXPECT_EQ(target->subscribers(), nullptr);
        EXPECT_FALSE(m_collector->isRemapped(CString("plugin.old.gain")));
    }
}

struct BoundValueCase {
    int32_t group, element;
    bool group0, element0;
    double expected;
};

TEST_F(ProcessParams, BoundValueFallsBackToDefaults)
{
    CTRVEKContext ctx;
    test::GainProcess process(ctx);
    CAudioProcessParamRef ref;
    // The storage has no definition yet, so the caller's own fallback comes back.
    EXPECT_EQ(process.getBoundParamValue(ref, 9.0), 9.0);
    // Group 0 holds 1, 2, 3 and group 1 only 4, so a process in group 1 finds no element 1 or 2
    // there.
    CAudioParamInfo info = floatInfo("defs.x", 1, {{1, 2, 3}, {4}});
    ref.storage.initFromInfo(info);
    // The lookup tries the process's own group and element, then the same element in group 0, then
    // element 0 of group 0. With group 1 and element 1, group 0 gives 2; with element 5 neither
    // group reaches that far and the result is 1, not the 4 of group 1. isGroup0 and isElement0
    // put 0 in place of the matching index: group 1, element 2 then gives 3, 4 or, with both, 1.
    const BoundValueCase cases[] = {
        {0, 2, false, false, 3}, {1, 0, false, false, 4}, {1, 1, false, false, 2}, {1, 5, false, false, 1},
        {5, 1, false, false, 2}, {1, 2, true, false, 3},  {1, 2, false, true, 4},  {1, 2, true, true, 1},
    };
    for (const BoundValueCase& c : cases) {
        process.setIndices(c.group, false, c.element);
        ref.isGroup0 = c.group0;
        ref.isElement0 = c.element0;
        EXPECT_EQ(process.getBoundParamValue(ref, 9.0), c.expected) << c.group << "/" << c.element;
    }
}

struct BypassCase {
    const char* name;
    CAudioProcessBypassState::Condition condition;
    bool withAnd;
    double value, andValue;
    bool active;
};

CAudioProcessBypassRange range(double lower, double upper, bool lowerClosed, bool upperClosed, double step,
                               bool lowerUnbounded = false, bool upperUnbounded = false)
{
    CAudioProcessBypassRange r;
    r.defined = true;
    r.lower = lower;
    r.upper = upper;
    r.lowerClosed = lowerClosed;
    r.upperClosed = upperClosed;
    r.step = step;
    r.lowerUnbounded = lowerUnbounded;
    r.upperUnbounded = upperUnbounded;
    return r;
}

CAudioProcessBypassState::Condition condition(double value, bool inverted = false, CAudioProcessBypassRange r = {},
                                              CAudioProcessBypassRange andR = {})
{
    CAudioProcessBypassState::Condition c;
    c.value = value;
    c.isInverted = inverted;
    c.range = r;
    c.andRange = andR;
    return c;
}

TEST_F(ProcessParams, BypassStateValuesAndRanges)
{
    const auto steps1 = range(1, 3, true, false, 1.0);           // [1;3) in steps of 1
    const auto open = range(0, 0, true, true, 1.0, false, true); // [0;*]
    // A value matches within a tolerance: 0.95 and 1.05 count as 1, 1.2 does not. A range rounds
    // to its step first, so in [1;3) 2.6 becomes 3 and falls out, while 0.4 becomes 0 and lies
    // below. Inversion applies to the combined answer: 1.0 and 0.0 against 1 fail the AND, so the
    // inverted state is active. Ranges count in an AND only when both are given; with steps1
    // alone, 2.0 is compared with 1 and fails although the range would hold it.
    const BypassCase cases[] = {
        {"value 1 at 0.95", condition(1.0), false, 0.95, 0, true},
        {"value 1 at 1.05", condition(1.0), false, 1.05, 0, true},
        {"value 1 at 1.2", condition(1.0), false, 1.2, 0, false},
        {"inverted at 0.95", condition(1.0, true), false, 0.95, 0, false},
        {"inverted at 1.2", condition(1.0, true), false, 1.2, 0, true},
        {"range holds its closed lower end", condition(0, false, steps1), false, 1.0, 0, true},
        {"range rounds to steps", condition(0, false, steps1), false, 2.6, 0, false},
        {"range leaves out its open upper end", condition(0, false, steps1), false, 3.0, 0, false},
        {"range below", condition(0, false, steps1), false, 0.4, 0, false},
        {"unbounded upper", condition(0, false, open), false, 1e6, 0, true},
        {"inverted range", condition(0, true, steps1), false, 2.0, 0, false},
        {"and: both values", condition(1.0), true, 1.0, 1.05, true},
        {"and: second value off", condition(1.0), true, 1.0, 0.0, false},
        {"and inverted: one off", condition(1.0, true), true, 1.0, 0.0, true},
        {"and: both ranges", condition(0, false, steps1, open), true, 2.0, 5.0, true},
        {"and: second range fails", condition(0, false, steps1, steps1), true, 2.0, 5.0, false},
        {"and: one range only compares values", condition(1.0, false, steps1), true, 2.0, 1.0, false},
    };
    CAudioParam p, q;
    const CAudioParamInfo info = floatInfo("defs.b", 1, {{0}});
    for (const BypassCase& c : cases) {
        CAudioProcessBypassState state(0, nullptr, c.condition);
        state.paramRef.param = &p;
        state.paramRef.storage.initFromInfo(info);
        const Doubles v{c.value}, a{c.andValue};
        state.paramRef.storage.applyChange(floatChange(0, 0, true, v, 1, info.revision));
        // The second reference gets its parameter only in AND rows; a state without one judges the
        // first value alone.
        if (c.withAnd) {
            state.andParamRef.param = &q;
            state.andParamRef.storage.initFromInfo(info);
            state.andParamRef.storage.applyChange(floatChange(0, 0, true, a, 1, info.revision));
        }
        EXPECT_EQ(state.isActive(0), c.active) << c.name;
    }
}

// Bounds whose step counts pass 32 bits: the run-time test answers as the
// parsed range does, and both as the text says.
TEST_F(ProcessParams, BypassStateTestsWideRangesAsTheDefinitionDoes)
{
    // With a step of 0.0000000001 the value 2.0 lies 2e10 steps from 0, past the 4.29e9 that 32
    // bits can count, so a narrowed count could wrap back into the range and turn the state on.
    struct Case {
        const char* text;
        double value;
        bool active;
    } cases[] = {
        {"[30000000;*]", 2.5e7, false},     {"[30000000;*]", 3e7, true},           {"[30000000;*]", 1e300, true},
        {"[0;1;0.0000000001]", 2.0, false}, {"[0;1;0.0000000001]", 1000.0, false}, {"[0;1;0.0000000001]", 0.5, true},
        {"[-99999999999;0]", -5e10, true},  {"[-99999999999;0]", -2e11, false},
    };
    CAudioParam p;
    const CAudioParamInfo info = floatInfo("defs.b", 1, {{0}});
    for (const Case& c : cases) {
        CAudioProcessBypassState::Condition cond;
        ASSERT_TRUE(cond.range.parse(CString(c.text))) << c.text;
        EXPECT_EQ(cond.range.contains(c.value), c.active) << c.text << " at " << c.value;
        CAudioProcessBypassState state(0, nullptr, cond);
        state.paramRef.param = &p;
        state.paramRef.storage.initFromInfo(info);
        const Doubles v{c.value};
        state.paramRef.storage.applyChange(floatChange(0, 0, true, v, 1, info.revision));
        EXPECT_EQ(state.isActive(0), c.active) << c.text << " at " << c.value;
    }
}

// A delayed state follows its condition only once the condition has stood
// for the delay: turning on after on-delay, off after off-delay, a change
// back within the delay forgotten; the first settle takes the condition at once.
TEST_F(ProcessParams, DelayedBypassStatesFollowTheirConditionAfterTheDelay)
{
    CAudioParam p;
    const CAudioParamInfo info = floatInfo("defs.b", 1, {{0}});
    CAudioProcessBypassState::Condition cond = condition(1.0);
    cond.onDelay = 2.0;
    cond.offDelay = 0.5;
    CAudioProcessBypassState state(0, nullptr, cond);
    state.paramRef.param = &p;
    state.paramRef.storage.initFromInfo(info);
    auto setValue = [&](double value) {
        const Doubles v{value};
        state.paramRef.storage.applyChange(floatChange(0, 0, true, v, 1, info.revision));
    };
    // The end of a delay counts as waited: off since 1.0 with a delay of 0.5 switches at exactly
    // 1.5. On is seen at 2.0, dropped at 3.0 and seen again at 3.5, so it is due at 5.5; a state
    // that kept the first wait would already be on at 5.4.
    struct Step {
        double value, time;
        bool first, changed, active;
    } steps[] = {
        {1.0, 0.0, true, true, true},    // the first settle: at once
        {0.0, 1.0, false, false, true},  // off waits 0.5 s
        {0.0, 1.4, false, false, true},  //
        {0.0, 1.5, false, true, false},  // ... and has waited
        {1.0, 2.0, false, false, false}, // on waits 2 s
        {0.0, 3.0, false, false, false}, // back within the delay: forgotten
        {1.0, 3.5, false, false, false}, // the wait starts again
        {1.0, 5.4, false, false, false}, //
        {1.0, 5.5, false, true, true},   // 2 s since 3.5
        {0.0, 6.0, true, true, false},   // a first settle again (reset): at once
    };
    for (const Step& s : steps) {
        setValue(s.value);
        // settle comes before isActive because a delayed state reports what was last settled, not
        // the value just stored: at 1.0 the value is 0 and the state still active.
        EXPECT_EQ(state.settle(0, s.time, s.first), s.changed) << "at " << s.time;
        EXPECT_EQ(state.isActive(0), s.active) << "at " << s.time;
    }
}

TEST_F(ProcessParams, BypassStateAcceptsItsGroupRedefinitionsAndGroup0)
{
    CAudioParam p;
    const CAudioParamInfo info = floatInfo("defs.b", 1, {{0}, {0}, {0}});
    const Doubles one{1.0};
    struct Case {
        int32_t group;
        bool group0;
        bool accepted;
    } cases[] = {{2, false, true}, {1, false, false}, {0, false, false}, {0, true, true}, {9999, false, true}};
    for (const Case& c : cases) {
        CAudioProcessBypassState::Condition cond;
        cond.isAndGroup0 = c.group0;
        // The state belongs to group 2 and takes changes of that group, while those of groups 1
        // and 0 are turned away. Group 0 gets through once isAndGroup0 is set, although the
        // state's own group is still 2.
        CAudioProcessBypassState state(2, nullptr, cond);
        state.paramRef.storage.initFromInfo(info);
        CAudioParamValueChange change = floatChange(c.group, 0, true, one, 1, info.revision);
        CAudioParamEvent* event = CAudioParamEvent::create(&p, change, 0.0);
        EXPECT_EQ(state.acceptEvent(*event, false), c.accepted) << c.group;
        event->dropReference();
    }
}

} // namespace
} // namespace zul
