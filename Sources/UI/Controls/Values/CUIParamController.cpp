/*
 * Turns drags, wheel steps, absolute settings and scale messages into normalized values of a UI
 * parameter's elements, and moves linked groups along. A gesture runs beginGesture, then dragMove
 * or setGestureValue, then endGesture; drags are computed from the start values and the total
 * offset, not from the last written value. With an update timer the values wait in pendingValues
 * until a tick or the end of the gesture, otherwise they are written at once. The parameter change
 * opens with the first write and closes in endGesture. A follower whose parameter shares its
 * master's bridge leaves opening and closing to the master. Wheel steps and scaleValues bracket
 * their own change.
 */
#include "UI/Controls/Values/CUIParamController.h"

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CStringList.h"
#include "Core/CTimer.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CValueList.h"

#include <cmath>

namespace zul {

namespace {

// NaN fails both comparisons and comes back unchanged, which is why the entry points that take a
// number test for it first.
double clampUnit(double value)
{
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

// A message attribute read as an integer; absent or not an integer gives
// the default (an absent one is inserted empty, as handlers may write back).
int32_t intOr(CAttrMap& attrs, const char* name, int32_t fallback)
{
    int32_t value = fallback;
    CAttrValue* slot = attrs.findOrInsert(name);
    return slot && slot->readInt(value) ? value : fallback;
}

double doubleOr(CAttrMap& attrs, const char* name, double fallback)
{
    double value = fallback;
    CAttrValue* slot = attrs.findOrInsert(name);
    return slot && slot->readDouble(value) ? value : fallback;
}

bool boolOr(CAttrMap& attrs, const char* name, bool fallback)
{
    bool value = fallback;
    CAttrValue* slot = attrs.findOrInsert(name);
    return slot && slot->readBool(value) ? value : fallback;
}

} // namespace

CUIParamController::~CUIParamController() = default;

void CUIParamController::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_ATTR_HANDLER(info, CUIParamController, "update-fps", attrUpdateFps);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CUIParamController, "advance-scale", onAdvanceScale);
    ZUL_MESSAGE_HANDLER(info, CUIParamController, "finish-scale", onFinishScale);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CUIParamController, "scale", onScale);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CUIParamController, "start-scale", onStartScale);
    // Not only a message from outside: attrUpdateFps maps the timer's "tick" to this name.
    ZUL_MESSAGE_HANDLER(info, CUIParamController, "update-timer", onUpdateTimer);
}

CError* CUIParamController::init()
{
    if (CError* error = CView::init())
        return ZUL_ERROR_PASS(error, fullName());
    isAxisZero = getAttrBool(CString("is-axis-zero"), false);
    useFirstElementReset = getAttrBool(CString("use-first-element-reset"), false);
    globalSettings.bindPath(this, CString("ui.global-settings"), CString(), nullptr);
    return nullptr;
}

// ---- messages

CError* CUIParamController::onAdvanceScale(CAttrMap& attrs)
{
    // Works from the pointer offset of the gesture that "start-scale" began, and without limiting
    // at the ends: values stop at 0 or 1 while the drag goes on.
    dragMove(boolOr(attrs, "is-shift", false), false, false);
    return nullptr;
}

CError* CUIParamController::onFinishScale()
{
    endGesture();
    return nullptr;
}

CError* CUIParamController::onScale(CAttrMap& attrs)
{
    // -1 for the element or the count means all elements.
    scaleValues(doubleOr(attrs, "scale", 0.0), intOr(attrs, "element", -1), intOr(attrs, "element-count", -1));
    return nullptr;
}

CError* CUIParamController::onStartScale(CAttrMap& attrs)
{
    beginGesture(kModeScale, intOr(attrs, "element", -1), intOr(attrs, "element-count", -1), nullptr);
    return nullptr;
}

CError* CUIParamController::onUpdateTimer()
{
    if (pendingValues.isEmpty() || !uiParam)
        return nullptr;
    // A write may reach code that queues again; what it queues waits for
    // the next tick.
    CMap<int32_t, double> due(pendingValues);
    // Emptied before the writes, so that values queued during the loop are kept and not cleared
    // with the old ones.
    pendingValues.clear();
    for (const auto& entry : due) {
        openChange();
        writeElement(entry.key, entry.value);
    }
    return nullptr;
}

CError* CUIParamController::attrUpdateFps(CAttrValue& value)
{
    int32_t fps = 0;
    // No positive rate means no timer; dragMove and setGestureValue then write at once.
    if (!value.readInt(fps) || fps <= 0) {
        releaseUpdateTimer();
        return nullptr;
    }
    // An existing timer only gets the new rate. Making another would add a second listener and a
    // second tick.
    if (updateTimer)
        return ZUL_ERROR_PASS(updateTimer->setAttrInt(CString("fps"), fps, true), fullName());
    CAttrMap timerAttrs;
    if (CAttrValue* rate = timerAttrs.findOrInsert("fps"))
        rate->setInt(fps);
    CTimer* made = nullptr;
    if (CError* error = createChild(made, getAttrStringCopy(CString("timer-tag")), CString("update-timer"), true,
                                    &timerAttrs, nullptr))
        return ZUL_ERROR_PASS(error, fullName());
    updateTimer = made;
    listenObject(updateTimer->fullName(), CString("tick"), CString("update-timer"));
    return nullptr;
}

void CUIParamController::releaseUpdateTimer()
{
    if (!updateTimer)
        return;
    // Stop listening while the timer can still give its name; after the release the pointer must
    // not be used.
    unlistenObject(updateTimer->fullName(), CString("tick"));
    updateTimer->releaseBridged();
    updateTimer = nullptr;
}

// ---- resolving

CUIParam* CUIParamController::resolveParam(const char* attrName, CString& reportedPath)
{
    const CString name(attrName);
    CUIParam* found = nullptr;
    if (CError* error = findObjectByAttr(found, name, false)) {
        const CString path = getAttrStringCopy(name);
        // The lookup is retried on every call, so a missing object would fill the log during a
        // drag. Each path is logged when it first fails, and again only after a different one has
        // failed in between.
        if (path != reportedPath) {
            reportedPath = path;
            CError::logAndDelete(error);
        } else {
            // The error is owned here and must be deleted even when it is not logged.
            delete error;
        }
        return nullptr;
    }
    return found;
}

// Looks up whatever is still unbound, so an object that appears later is found on the next call.
// Only "ui-param" decides the result; the count parameter is optional. Methods that use uiParam
// unchecked rely on a true result from here.
bool CUIParamController::resolveParams()
{
    if (!uiParam) {
        uiParam = resolveParam("ui-param", m_reportedParamPath);
        if (uiParam)
            editSecondComponent = uiParam->getComponentCount() == 2;
    }
    if (!countParam)
        countParam = resolveParam("ui-param-count", m_reportedCountPath);
    return uiParam != nullptr;
}

int32_t CUIParamController::elementCount()
{
    // The count parameter wins over the parameter's own count. Its plain value is rounded, so 7.6
    // gives 8 elements.
    if (countParam)
        return static_cast<int32_t>(std::round(countParam->getValue(0, -1)[0]));
    return uiParam ? uiParam->getElementCount(-1) : 0;
}

void CUIParamController::allElements(int32_t& first, int32_t& count)
{
    // One -1 is enough to select everything: first 3 with count -1 becomes 0 and the full count.
    if (first == -1 || count == -1) {
        first = 0;
        count = elementCount();
    }
}

double CUIParamController::editedComponent(int32_t element, int32_t group)
{
    return uiParam->getNormalizedValue(element, group)[editedIndex()];
}

// The fixed point for scaling: the middle between the lowest and highest value of all elements,
// not only of those being scaled. Values 0.2, 0.3 and 0.9 give (0.2 + 0.9) / 2 = 0.55.
void CUIParamController::computePivot()
{
    if (isAxisZero) {
        pivot = 0.5;
        return;
    }
    const int32_t count = elementCount();
    if (count < 1) {
        pivot = 0.5;
        return;
    }
    // Starting at the opposite ends lets the first value in 0..1 set both bounds.
    double low = 1.0, high = 0.0;
    for (int32_t element = 0; element < count; ++element) {
        const double v = editedComponent(element, -1);
        low = std::fmin(low, v);
        high = std::fmax(high, v);
    }
    pivot = (low + high) * 0.5;
}

// Items whose group number is not a number are skipped: taken as -1 they
// would stand for the current group, which would then move twice.
void CUIParamController::collectActiveGroups()
{
    // Cleared first, so that every early return leaves no linked groups from an earlier change.
    activeGroups.clear();
    if (!multichange)
        return;
    CObject* found = findObject(getAttrStringCopy(CString("active-audio-groups")));
    auto* list = dynamic_cast<CValueList*>(found);
    if (!list)
        return;
    const CStringList& values = list->values();
    for (int i = 0; i < values.count(); ++i) {
        CStringList pieces;
        values[i]->split(pieces, ';', true);
        if (pieces.count() != 2)
            continue;
        bool ok = false;
        const int32_t number = pieces[1]->toInt(0, &ok);
        // The list counts groups from 1, the parameter from 0: an item "Drums;3" adds group 2.
        if (ok)
            activeGroups.add(number - 1);
    }
}

bool CUIParamController::sharesMasterBridge() const
{
    return master && master->uiParam && uiParam && master->uiParam->bridge() == uiParam->bridge();
}

// Called before each write of a gesture but acts once. A press without a move therefore opens no
// change, and the groups stay the same until the gesture ends.
void CUIParamController::openChange()
{
    if (changeOpen)
        return;
    if (!sharesMasterBridge()) {
        collectActiveGroups();
        uiParam->beginChange(false, -1, &activeGroups);
    }
    // Set for a follower too, although it opened nothing; endGesture makes the same bridge test
    // before closing.
    changeOpen = true;
}

void CUIParamController::writeElement(int32_t element, double value)
{
    const int32_t component = editedIndex();
    CUIParamValue current = uiParam->getNormalizedValue(element, -1);
    // Must be taken before the next line overwrites the old component.
    const double delta = value - current[component];
    current[component] = value;
    uiParam->setNormalizedValue(element, current, -1);
    const int32_t own = uiParam->currentGroup();
    for (int32_t group : activeGroups) {
        // The list may name the current group, which has already been written; adding delta again
        // would move it twice.
        if (group == own)
            continue;
        CUIParamValue linked = uiParam->getNormalizedValue(element, group);
        linked[component] = clampUnit(linked[component] + delta);
        uiParam->setNormalizedValue(element, linked, group);
    }
}

bool CUIParamController::isDiscrete()
{
    return uiParam->isActive() && uiParam->bridge() && uiParam->bridge()->isDiscrete();
}

double CUIParamController::snapToPlain(double value)
{
    if (!isDiscrete())
        return value;
    CParamBridge* bridge = uiParam->bridge();
    const int32_t component = editedIndex();
    // Goes through the plain value and back: on a linear plain range of 0 to 4, 0.3 is 1.2, rounds
    // to 1 and returns as 0.25.
    return bridge->valueToNorm(std::round(bridge->normToValue(value, component)), component);
}

// ---- gestures

void CUIParamController::beginGesture(int32_t gestureMode, int32_t first, int32_t count,
                                      CUIParamController* masterController)
{
    // A second press before the release (a right drag, then a left press)
    // would leave the first gesture's change and host edit open.
    if (gestureActive)
        endGesture();
    // gestureActive stays false here, so the moves that follow do nothing.
    if (!resolveParams())
        return;
    CGlobalSettings* settings = globalSettings.getTarget();
    dragFactor = settings ? settings->dragPrecision() : CGlobalSettings::dragFactorOf(0);
    mode = gestureMode;
    if (first == -1 || count == -1) {
        firstElement = 0;
        count = elementCount();
    } else {
        firstElement = first;
    }
    // These values stay the base for the whole drag, so rounding and clamping in one move do not
    // add up in the next.
    startValues.clear();
    for (int32_t slot = 0; slot < count; ++slot)
        startValues.add(editedComponent(firstElement + slot, -1));
    // Fixed for the gesture; taken from the moving values it would drift while they are scaled.
    computePivot();
    master = masterController;
    // The pointer belongs to the leading gesture: a follower that hid it or
    // put it back when it leaves (a linked knob let go mid-drag) would move
    // it under the leader, whose next step would then be lost.
    recentrePointer = mode != kModeAbsolute && !master;
    CError::logAndDelete(drag.begin(this, master ? &master->drag : nullptr, true, recentrePointer, recentrePointer));
    changeOpen = false;
    gestureActive = true;
}

void CUIParamController::dragMove(bool shiftPrecision, bool invert, bool limitAtEnds)
{
    if (!gestureActive || mode == kModeAbsolute)
        return;
    if (!resolveParams())
        return;
    drag.update(shiftPrecision);
    // Only the gesture that hid the pointer may put it back.
    if (recentrePointer && drag.getDistance() > kRecentreDistance)
        drag.restoreCursorPos();
    const double offset = invert ? -drag.offsetY : drag.offsetY;
    for (int32_t slot = 0; slot < startValues.count(); ++slot) {
        const double start = startValues[slot];
        double value = 0.0;
        if (mode == kModeRelative && isDiscrete()) {
            value = discreteDragValue(start, offset, limitAtEnds);
        } else {
            // With an offset of -50 and a dragFactor of 0.005, relative mode takes 0.4 to 0.65.
            // Scale mode multiplies the distance from the pivot by 1.25: with the pivot at 0.5,
            // 0.7 becomes 0.75.
            value = mode == kModeRelative ? start - offset * dragFactor
                                          : pivot + (1.0 - offset * dragFactor) * (start - pivot);
            // Tested before the clamp, which would hide the overshoot. The small margin keeps
            // rounding errors at 0 or 1 from limiting the drag.
            if (limitAtEnds && (value < -0.0001 || value > 1.0001))
                drag.limitAtCurrentOffset();
            value = clampUnit(value);
        }
        const int32_t element = firstElement + slot;
        if (updateTimer) {
            // A later move replaces the waiting value, so each element is written at most once per
            // tick.
            pendingValues.set(element, value);
            continue;
        }
        openChange();
        writeElement(element, snapToPlain(value));
    }
}

// Dragging up raises the value, as for a continuous one; a choice past
// either end pins the drag where it got there, so that turning back takes
// no more than a choice's distance.
double CUIParamController::discreteDragValue(double start, double offset, bool limitAtEnds)
{
    CParamBridge* bridge = uiParam->bridge();
    const int32_t component = editedIndex();
    const double low = bridge->normToValue(0.0, component), high = bridge->normToValue(1.0, component);
    // An offset of -2.4 times kPixelsPerChoice rounds to two choices up. The sign flips where the
    // plain range falls as the normalized one rises, so dragging up still raises the normalized
    // value.
    const double choices = std::round(-offset / kPixelsPerChoice) * (high < low ? -1.0 : 1.0);
    const double plain = std::round(bridge->normToValue(start, component)) + choices;
    const double value = clampUnit(bridge->valueToNorm(plain, component));
    // A clamped value no longer maps back to the choice asked for: 5 on a range of 0 to 4 comes
    // back as 4, and the drag is pinned.
    if (limitAtEnds && std::round(bridge->normToValue(value, component)) != plain)
        drag.limitAtCurrentOffset();
    return value;
}

// A value that is not a number has no place in 0..1: it changes nothing.
void CUIParamController::setGestureValue(double value)
{
    if (std::isnan(value) || !resolveParams() || !gestureActive || mode != kModeAbsolute)
        return;
    value = clampUnit(value);
    // All elements of the gesture get the same value, whatever they started from.
    for (int32_t slot = 0; slot < startValues.count(); ++slot) {
        const int32_t element = firstElement + slot;
        if (updateTimer) {
            pendingValues.set(element, value);
            continue;
        }
        openChange();
        writeElement(element, value);
    }
}

void CUIParamController::endGesture()
{
    // Flushed first: the last queued values may open the change, which has to happen before it is
    // closed below.
    if (updateTimer)
        CError::logAndDelete(onUpdateTimer());
    if (changeOpen) {
        // Needs master, so master is cleared only at the end.
        if (!sharesMasterBridge() && uiParam)
            uiParam->endChange();
        changeOpen = false;
    }
    if (gestureActive)
        drag.end();
    startValues.clear();
    gestureActive = false;
    master = nullptr;
}

void CUIParamController::resetValues(int32_t first, int32_t count)
{
    if (!resolveParams())
        return;
    allElements(first, count);
    for (int32_t element = first; element < first + count; ++element)
        uiParam->resetToDefault(element, true, useFirstElementReset);
}

// The signed normalized step. The shift factor counts only with shift held and settings bound:
// 0.02 * -1 * 0.1 gives -0.002.
double CUIParamController::wheelStepOf(double delta, bool shiftPrecision)
{
    CGlobalSettings* settings = globalSettings.getTarget();
    const double wheel = settings ? settings->mouseWheelPrecision() : CGlobalSettings::wheelFactorOf(0);
    const double shift = !shiftPrecision ? 1.0 : (settings ? settings->shiftKeyPrecision() : 1.0);
    return wheel * delta * shift;
}

// One whole plain unit up (delta above 0.01) or down from the element's
// own plain value: a notch moves a discrete parameter by one step wherever
// its plain range starts.
double CUIParamController::discreteWheelTarget(int32_t element, double delta)
{
    CParamBridge* bridge = uiParam->bridge();
    const int32_t component = editedIndex();
    const double plain = std::round(bridge->normToValue(editedComponent(element, -1), component));
    // May lie outside 0..1 when the element is already at an end; wheelStep clamps it.
    return bridge->valueToNorm(plain + (delta > 0.01 ? 1.0 : -1.0), component);
}

void CUIParamController::wheelStep(double delta, int32_t first, int32_t count, bool shiftPrecision)
{
    // A delta that is not a number would carry into every value it steps
    // and into the drag's start values.
    if (changeOpen || std::isnan(delta))
        return;
    if (!resolveParams())
        return;
    const bool discrete = isDiscrete();
    const double step = wheelStepOf(delta, shiftPrecision);
    // Before beginChange, which takes the groups, and before writeElement, which moves them.
    collectActiveGroups();
    uiParam->beginChange(true, count == 1 ? first : -1, &activeGroups);
    for (int32_t element = first; element < first + count; ++element) {
        const double old = editedComponent(element, -1);
        const double value = clampUnit(discrete ? discreteWheelTarget(element, delta) : old + step);
        writeElement(element, value);
        // A notch between the press and the first move shifts the point
        // from which the drag goes on.
        const int32_t slot = element - firstElement;
        // Only elements that belong to the gesture have a start value: with firstElement 3,
        // element 5 is slot 2.
        if (gestureActive && slot >= 0 && slot < startValues.count())
            startValues[slot] += discrete ? value - old : step;
    }
    uiParam->endChange();
}

void CUIParamController::scaleValues(double factor, int32_t first, int32_t count)
{
    // A NaN factor would pass through clampUnit into the parameter.
    if (std::isnan(factor) || !resolveParams())
        return;
    // Computed once, before any write, so all elements scale around the same point. With the pivot
    // at 0.5 and factor 2, 0.6 becomes 0.7, and 0.9 would reach 1.3 and stops at 1.
    computePivot();
    allElements(first, count);
    collectActiveGroups();
    uiParam->beginChange(false, -1, &activeGroups);
    for (int32_t element = first; element < first + count; ++element)
        writeElement(element, clampUnit(pivot + (editedComponent(element, -1) - pivot) * factor));
    uiParam->endChange();
}

} // namespace zul
