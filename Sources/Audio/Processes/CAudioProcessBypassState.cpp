#include "Audio/Processes/CAudioProcessBypassState.h"

#include "Audio/Params/CAudioParamEvent.h"

#include <cmath>

namespace zul {

namespace {

// A parameter matches a value when they differ by at most this.
constexpr double kValueTolerance = 0.1;

} // namespace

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
    return isDelayed() ? m_settled : holds(elementIndex);
}

bool CAudioProcessBypassState::holdsNow(int32_t elementIndex)
{
    const uint32_t writes = paramRef.storage.writes();
    const uint32_t andWrites = andParamRef.storage.writes();
    if (m_heldKnown && m_heldElement == elementIndex && m_heldWrites == writes && m_heldAndWrites == andWrites &&
        m_heldAndParam == andParamRef.param)
        return m_held;
    m_held = holds(elementIndex);
    m_heldKnown = true;
    m_heldElement = elementIndex;
    m_heldWrites = writes;
    m_heldAndWrites = andWrites;
    m_heldAndParam = andParamRef.param;
    return m_held;
}

bool CAudioProcessBypassState::settle(int32_t elementIndex, double now, bool first)
{
    const bool target = holdsNow(elementIndex);
    if (first || target == m_settled) {
        const bool changed = target != m_settled;
        m_settled = target;
        m_differsSince = -1.0;
        return changed;
    }
    if (m_differsSince < 0.0)
        m_differsSince = now;
    if (now - m_differsSince < (target ? condition.onDelay : condition.offDelay))
        return false;
    m_settled = target;
    m_differsSince = -1.0;
    return true;
}

bool CAudioProcessBypassState::holds(int32_t elementIndex) const
{
    const Condition& c = condition;
    const double v = valueOf(paramRef, c.isGroup0, elementIndex);
    if (!andParamRef.param) {
        const bool matches = c.range.defined ? c.range.contains(v) : std::fabs(v - c.value) <= kValueTolerance;
        return matches != c.isInverted;
    }
    const double a = valueOf(andParamRef, c.isAndGroup0, elementIndex);
    if (c.range.defined && c.andRange.defined) {
        const bool matches = c.range.contains(v) && c.andRange.contains(a);
        return matches != c.isInverted;
    }
    const bool near = std::fabs(v - c.value) <= kValueTolerance;
    const bool andNear = std::fabs(a - c.andValue) <= kValueTolerance;
    return c.isInverted ? !near || !andNear : near && andNear;
}

} // namespace zul
