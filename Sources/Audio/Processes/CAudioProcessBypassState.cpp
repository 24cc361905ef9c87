#include "Audio/Processes/CAudioProcessBypassState.h"

#include "Audio/Params/CAudioParamEvent.h"
#include "Audio/Params/ParamRounding.h"

#include <cmath>

namespace zul {

namespace {

// A parameter matches a value when they differ by at most this.
constexpr double kValueTolerance = 0.1;

int32_t stepsOf(double value, double step)
{
    return roundToInt32(value / step);
}

} // namespace

bool CAudioProcessBypassState::Range::contains(int32_t steps) const
{
    const bool aboveLower = lowerUnbounded || steps > lower || (steps == lower && lowerClosed);
    const bool belowUpper = upperUnbounded || steps < upper || (steps == upper && upperClosed);
    return aboveLower && belowUpper;
}

bool CAudioProcessBypassState::acceptEvent(const CAudioParamEvent& event, bool andSide)
{
    const int32_t group = event.change.group;
    const bool accepted = group == groupIndex || event.change.isDefinition() ||
                          (group == 0 && (condition.isGroup0 || condition.isAndGroup0));
    if (accepted)
        (andSide ? andParamRef : paramRef).storage.applyChange(event.change);
    return accepted;
}

double CAudioProcessBypassState::valueOf(const CAudioProcessParamRef& ref, bool group0, int32_t elementIndex) const
{
    return ref.valueAt(group0 ? 0 : groupIndex, condition.isMultiband ? elementIndex : 0, 0.0);
}

bool CAudioProcessBypassState::isActive(int32_t elementIndex) const
{
    const Condition& c = condition;
    const double v = valueOf(paramRef, c.isGroup0, elementIndex);
    if (!andParamRef.param) {
        const bool matches =
            c.range.defined ? c.range.contains(stepsOf(v, c.range.step)) : std::fabs(v - c.value) <= kValueTolerance;
        return matches != c.isInverted;
    }
    const double a = valueOf(andParamRef, c.isAndGroup0, elementIndex);
    if (c.range.defined && c.andRange.defined) {
        const bool matches =
            c.range.contains(stepsOf(v, c.range.step)) && c.andRange.contains(stepsOf(a, c.andRange.step));
        return matches != c.isInverted;
    }
    const bool near = std::fabs(v - c.value) <= kValueTolerance;
    const bool andNear = std::fabs(a - c.andValue) <= kValueTolerance;
    return c.isInverted ? !near || !andNear : near && andNear;
}

} // namespace zul
