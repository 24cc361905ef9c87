#pragma once

#include "Audio/Processes/CAudioProcessBypassRange.h"
#include "Audio/Processes/CAudioProcessParamRef.h"
#include "Core/Allocator.h"

#include <cstdint>

namespace zul {

class CAudioParamEvent;
class CAudioProcessBypassStateDef;

// A composite's run-time view of one bypass-state definition: the values of
// its parameter (and optional second parameter) as events deliver them, and
// whether the condition holds for an element.
class CAudioProcessBypassState : public CBlockAllocated {
public:
    // The definition's values the test reads, copied in when the state is made.
    struct Condition {
        double value = 1.0;
        CAudioProcessBypassRange range;
        double andValue = 1.0;
        CAudioProcessBypassRange andRange;
        bool isMultiband = false;
        bool isInverted = false;
        bool isGroup0 = false;
        bool isAndGroup0 = false;
        double onDelay = 0.0;
        double offDelay = 0.0;
    };

    CAudioProcessBypassState(int32_t groupIndex, const CAudioProcessBypassStateDef* definition,
                             const Condition& condition)
        : groupIndex(groupIndex), definition(definition), condition(condition)
    {
    }

    // Applies the event to the param (or, on the and-side, the and-param)
    // storage when its group is this state's, a redefinition, or group 0
    // under is-group0 / is-and-group0.
    bool acceptEvent(const CAudioParamEvent& event, bool andSide);
    // With a delay, the state as it stood at the last settle; else the condition.
    bool isActive(int32_t elementIndex) const;
    bool isDelayed() const { return condition.onDelay > 0.0 || condition.offDelay > 0.0; }
    // A delayed state follows its condition once it has stood for the
    // delay at process time now; the first settle takes the condition as it
    // stands. True when the state changed.
    bool settle(int32_t elementIndex, double now, bool first);
    // A delayed state whose condition differs from it, waiting out the delay.
    bool isPending() const { return m_differsSince >= 0.0; }

    int32_t groupIndex;
    const CAudioProcessBypassStateDef* definition;
    Condition condition;

private:
    // What settle reads at every step, beside the condition's delays: the
    // settled state and the condition as it last held, with the storages'
    // write counts and the second parameter it stood on (the condition is
    // the definition's, fixed when the state is made), so that a step with
    // no value written reads none of the values again.
    bool m_settled = false;
    bool m_heldKnown = false;
    bool m_held = false;
    int32_t m_heldElement = 0;
    uint32_t m_heldWrites = 0;
    uint32_t m_heldAndWrites = 0;
    const CAudioParam* m_heldAndParam = nullptr;
    // When the condition last came to differ from the settled state; < 0: it does not.
    double m_differsSince = -1.0;

public:
    CAudioProcessParamRef paramRef;
    CAudioProcessParamRef andParamRef;

private:
    double valueOf(const CAudioProcessParamRef& ref, bool group0, int32_t elementIndex) const;
    bool holds(int32_t elementIndex) const;
    // holds, read again only when a storage was written or the element is another.
    bool holdsNow(int32_t elementIndex);
};

} // namespace zul
