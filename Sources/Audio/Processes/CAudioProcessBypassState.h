#pragma once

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
    // A range of the parameter's values, counted in steps.
    struct Range {
        bool defined = false;
        int32_t lower = 0;
        bool lowerUnbounded = false;
        bool lowerClosed = false;
        int32_t upper = 0;
        bool upperUnbounded = false;
        bool upperClosed = false;
        double step = 0.01;

        bool contains(int32_t steps) const;
    };
    // The definition's values the test reads, copied in when the state is made.
    struct Condition {
        double value = 1.0;
        Range range;
        double andValue = 1.0;
        Range andRange;
        bool isMultiband = false;
        bool isInverted = false;
        bool isGroup0 = false;
        bool isAndGroup0 = false;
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
    bool isActive(int32_t elementIndex) const;

    int32_t groupIndex;
    const CAudioProcessBypassStateDef* definition;
    Condition condition;
    CAudioProcessParamRef paramRef;
    CAudioProcessParamRef andParamRef;

private:
    double valueOf(const CAudioProcessParamRef& ref, bool group0, int32_t elementIndex) const;
};

} // namespace zul
