// The knob's pointer editing: presses in the inner disc and the outer ring,
// linear and radial drags through the value controller, the wheel, the
// linked knobs and the multichange pop-up.
#include "UI/Controls/Knobs/CKnob.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/Controls/Values/CUIParamController.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CValueList.h"

namespace zul {

namespace {

// Items of the pop-up already posted for release stay children until the
// posted release runs; they are marked so that they are never refilled.
const char* const kReleasedMark = "knob-item-released";

bool isReleasedItem(CObject& item)
{
    // The presence of the mark decides, not its value.
    return item.attrs().findValue(CString(kReleasedMark)) != nullptr;
}

} // namespace

// One press of either button inside the knob. A press while a gesture runs
// (a right drag, then a left press) keeps that gesture.
bool CKnob::pressAt(double x, double y, bool doubleClick)
{
    // Comparing squares saves the root. With radii 20 and 40, a point at distance exactly 20
    // belongs to the ring and one at exactly 40 is outside.
    const double distance2 = (x - centerX) * (x - centerX) + (y - centerY) * (y - centerY);
    const bool inDisc = innerRadius * innerRadius > distance2;
    if (!inDisc && !(distance2 < outerRadius * outerRadius))
        return false;
    if (isGestureRunning())
        return true;
    // Without an element or a controller the press still counts as inside, so the linked knobs can
    // be engaged although this knob edits nothing.
    if (element >= 0 && controller) {
        // A double-click resets the value and starts no gesture, so the moves that follow it are
        // ignored.
        if (doubleClick) {
            controller->resetValues(element, 1);
        } else if (!inDisc && isRadialMode()) {
            dragMode = kRadialDrag;
            controller->beginGesture(CUIParamController::kModeAbsolute, element, 1, nullptr);
            // A radial drag takes the value under the pointer at the press itself, while a linear
            // one is relative and sets no value here.
            controller->setGestureValue(radialValue(x, y));
        } else {
            dragMode = kLinearDrag;
            controller->beginGesture(CUIParamController::kModeRelative, element, 1, nullptr);
        }
    }
    // The links start disengaged so that the press handlers' call to setLinksEngaged is a real
    // change; the linked knobs must be known by then.
    linksEngaged = linksInverted = false;
    resolveLinkedKnobs();
    return true;
}

CError* CKnob::onMousePress(CAttrMap& attrs)
{
    const double x = attrs.doubleAt("x"), y = attrs.doubleAt("y");
    // This is read before pressAt, which may start a gesture itself; afterwards a new gesture
    // could not be told from one already running.
    const bool running = isGestureRunning();
    if (pressAt(x, y, attrs.boolAt("is-double-click")) && !running)
        setLinksEngaged(attrs.boolAt("is-ctrl"), x, y, attrs.boolAt("is-double-click"));
    // The pop-up follows alt whatever pressAt answered, so a press without alt closes one that is
    // open.
    if (popupView)
        return ZUL_ERROR_PASS(updateMultichange(true, attrs.boolAt("is-alt")), fullName());
    return nullptr;
}

CError* CKnob::onMousePressR(CAttrMap& attrs)
{
    const double x = attrs.doubleAt("x"), y = attrs.doubleAt("y");
    const bool running = isGestureRunning();
    if (pressAt(x, y, attrs.boolAt("is-double-click")) && !running)
        setLinksEngaged(true, x, y, attrs.boolAt("is-double-click"));
    return nullptr;
}

CError* CKnob::onMouseMove(CAttrMap& attrs)
{
    if (!isGestureRunning() || !controller)
        return nullptr;
    const int32_t button = attrs.intAt("button");
    const bool ctrl = attrs.boolAt("is-ctrl");
    const double x = attrs.doubleAt("x"), y = attrs.doubleAt("y");
    // Holding the other button as well during a drag has the same effect as shift: fine movement.
    const bool otherButton =
        button == 'L' ? attrs.boolAt("is-button-r") : (button == 'R' ? attrs.boolAt("is-button-l") : false);
    const bool fine = attrs.boolAt("is-shift") || otherButton;
    const bool engage = button == 'R' ? true : ctrl;
    // Only a right drag can invert the linked knobs. Normally ctrl inverts them; with
    // isLinkInversed they are inverted until ctrl is held.
    const bool invert = button != 'R' ? false : (isLinkInversed ? !ctrl : ctrl);
    if (invert != linksInverted) {
        linksInverted = invert;
        // The linked knobs start again from the pointer's present position.
        setLinksEngaged(false, x, y, false);
        setLinksEngaged(true, x, y, false);
    }
    // This comes before the movement, so pressing or letting go of ctrl in mid-drag counts for
    // this very move. When nothing has changed the call does nothing.
    setLinksEngaged(engage, x, y, false);
    if (dragMode == kLinearDrag) {
        // The dragged knob itself is not inverted; the inversion goes only to the linked ones.
        controller->dragMove(fine, false, !linksEngaged);
        if (linksEngaged)
            for (CKnob* knob : linkedKnobs)
                if (knob->controller)
                    knob->controller->dragMove(fine, invert, false);
    } else {
        controller->setGestureValue(radialValue(x, y));
        // The same point is measured against each linked knob's own centre and zone, so the knobs
        // may arrive at different values.
        if (linksEngaged)
            for (CKnob* knob : linkedKnobs)
                if (knob->controller)
                    knob->controller->setGestureValue(knob->radialValue(x, y));
    }
    if (popupView)
        return ZUL_ERROR_PASS(updateMultichange(false, true), fullName());
    return nullptr;
}

CError* CKnob::onMouseRelease(CAttrMap& attrs)
{
    // A left release does all that a right release does and then hides the pop-up as well.
    CError* error = onMouseReleaseR(attrs);
    if (error || !popupView)
        return error;
    return ZUL_ERROR_PASS(updateMultichange(true, false), fullName());
}

// A release ends the knob's drag and its linked knobs' also when no drag
// ran.
CError* CKnob::onMouseReleaseR(CAttrMap&)
{
    endDrag();
    return nullptr;
}

// Linked knobs step the element they show themselves: a knob linked to
// another band's knob must not change a band it does not show.
CError* CKnob::onMouseWheel(CAttrMap& attrs)
{
    if (element < 0 || !controller)
        return nullptr;
    const double delta = attrs.doubleAt("delta");
    const bool shift = attrs.boolAt("is-shift");
    controller->wheelStep(delta, element, 1, shift);
    // The wheel can turn without any press before it, so the names are resolved here too. It
    // engages no links: ctrl is asked again at each step and the linked knobs start no gesture.
    resolveLinkedKnobs();
    if (attrs.boolAt("is-ctrl"))
        for (CKnob* knob : linkedKnobs)
            if (knob->controller && knob->element >= 0)
                knob->controller->wheelStep(delta, knob->element, 1, shift);
    return nullptr;
}

// ---- linked knobs

void CKnob::setLinksEngaged(bool on, double x, double y, bool doubleClick)
{
    // linksEngaged lets each direction act once per change, which is why onMouseMove may call this
    // on every move. Switching off ends the drags of the linked knobs but not this knob's own.
    if (!on) {
        if (linksEngaged)
            for (CKnob* knob : linkedKnobs)
                knob->endDrag();
        linksEngaged = false;
        return;
    }
    if (linksEngaged)
        return;
    linksEngaged = true;
    for (CKnob* knob : linkedKnobs)
        // A knob already in a gesture (through a link cycle, or linked twice)
        // joins once.
        if (knob->element >= 0 && !knob->isGestureRunning() && knob != this)
            knob->joinAsLinkedKnob(*this, x, y, doubleClick);
}

void CKnob::joinAsLinkedKnob(CKnob& driver, double x, double y, bool doubleClick)
{
    // The linked knob copies the kind of edit: a double-click resets it, and a linear driver makes
    // it linear even in radial mode. Only a radial driver with radial mode on gives a radial drag,
    // whose value comes from the pointer and not from the driver's controller.
    if (controller) {
        if (doubleClick) {
            controller->resetValues(element, 1);
        } else if (!isRadialMode() || driver.dragMode == kLinearDrag) {
            dragMode = kLinearDrag;
            controller->beginGesture(CUIParamController::kModeRelative, element, 1, driver.controller);
        } else {
            dragMode = kRadialDrag;
            controller->beginGesture(CUIParamController::kModeAbsolute, element, 1, nullptr);
            controller->setGestureValue(radialValue(x, y));
        }
    }
    // Joining does not engage the knob's own links, so following stops after one step: if A links
    // B and B links C, dragging A moves B but not C.
    linksEngaged = linksInverted = false;
    resolveLinkedKnobs();
}

void CKnob::endDrag()
{
    // If A and B link each other and both have their links engaged, A's loop below calls B and B's
    // loop calls A again, which returns here.
    if (m_ending)
        return;
    m_ending = true;
    dragMode = kNoDrag;
    if (controller)
        controller->endGesture();
    // The value is read after the gesture has ended, so the knob shows what the parameter then
    // holds.
    refreshValue();
    if (linksEngaged)
        for (CKnob* knob : linkedKnobs)
            knob->endDrag();
    // The flag is cleared only after the loop, which depends on it to know whether linked drags
    // must be ended.
    linksEngaged = linksInverted = false;
    m_ending = false;
}

// ---- the multichange pop-up

CError* CKnob::updateMultichange(bool changeVisibility, bool show)
{
    if (!popupView)
        return nullptr;
    // Each branch needs a real change, so repeated presses with alt switch nothing twice. The
    // pop-up's state is set first: if that fails, the controller's multichange mode and
    // isPopupShown both keep their old setting and still agree.
    if (changeVisibility && show && !isPopupShown) {
        if (CError* error = popupView->setState(CString("show"), false))
            return ZUL_ERROR_PASS(error, fullName());
        if (controller)
            controller->setMultichange(true);
        isPopupShown = true;
    } else if (changeVisibility && !show && isPopupShown) {
        if (CError* error = popupView->unsetState(CString("show"), false))
            return ZUL_ERROR_PASS(error, fullName());
        if (controller)
            controller->setMultichange(false);
        isPopupShown = false;
    }
    if (!isPopupShown)
        return nullptr;
    return ZUL_ERROR_PASS(refreshPopupItems(), fullName());
}

CError* CKnob::refreshPopupItems()
{
    CStringList names, values;
    if (CError* error = collectGroupValues(names, values))
        return error;
    CView* items = nullptr;
    if (CError* error = popupView->findObjectChecked(items, CString(".items")))
        return error;
    // Indexes in live stand for groups, not for child positions, because released items can still
    // lie among the children.
    CArray<CObject*> live;
    for (int i = 0; i < items->childCount(); ++i)
        if (!isReleasedItem(*items->childAt(i)))
            live.add(items->childAt(i));
    const CString itemTag = popupView->getAttrStringCopy(CString("multichange-item-tag"));
    while (live.count() < names.count()) {
        CObject* made = nullptr;
        if (CError* error = items->createChild(made, itemTag, CString("item"), true, nullptr, nullptr))
            return error;
        live.add(made);
    }
    // Surplus items go from the back, so the front ones keep their place and are refilled. With
    // four items and two groups, items 3 and 2 are released while 0 and 1 stay.
    for (int i = live.count() - 1; i >= names.count(); --i) {
        live[i]->attrs().findOrInsert(kReleasedMark)->setBool(true);
        live[i]->releaseBridged();
    }
    for (int i = 0; i < names.count(); ++i) {
        if (CError* error = live[i]->setAttrStringLiteral(CString("group-name"), *names[i], true))
            return error;
        if (CError* error = live[i]->setAttrStringLiteral(CString("value"), *values[i], true))
            return error;
    }
    // The area is updated before the placing, because placePopup reads the pop-up's width and new
    // items or texts may have changed it.
    if (area)
        if (CError* error = area->update())
            return error;
    placePopup();
    return nullptr;
}

void CKnob::placePopup()
{
    // Without all of these areas there is nothing to measure against, and the pop-up keeps its
    // borders.
    if (!area || !popupView->area || !rootView || !rootView->area)
        return;
    const double x = area->total().x;
    popupView->area->setOuterBorderLeft(
        popupOffsetX(x, area->total().width, popupView->area->total().width, rootView->area->total().width));
    // The pop-up lies higher when knob labels are enabled: at scale 2 the top is -124 instead of
    // -100.
    popupView->area->setOuterBorderTop((isShowKnobLabels() ? -62.0 : -50.0) * uiScale());
}

// Each item value is "name;number" with the number counted from 1; an item
// whose number does not read shows the current group.
CError* CKnob::collectGroupValues(CStringList& names, CStringList& values)
{
    // Both lists are filled in pairs, so equal indexes belong together. Without a parameter they
    // stay empty, and refreshPopupItems then releases every item.
    names.clear();
    values.clear();
    if (!param)
        return nullptr;
    CValueList* groups = nullptr;
    if (CError* error = findObjectByAttr(groups, CString("active-audio-groups"), true))
        return error;
    for (int i = 0; i < groups->values().count(); ++i) {
        const CString& item = *groups->values()[i];
        CStringList parts;
        // Adjacent separators give an empty part, a trailing one none.
        item.split(parts, ';', false);
        // An item needs exactly two parts: "A;B;3" has three and "Main;" only one, so both are
        // left out and get no row.
        if (parts.count() != 2)
            continue;
        bool ok = false;
        const int32_t number = parts[1]->toInt(0, &ok);
        CString text;
        // The number becomes an index counted from 0: "Main;2" asks for group 1, while "Main;x"
        // passes -1.
        param->getValueText(element, text, -1, ok ? number - 1 : -1);
        names.add(*parts[0]);
        values.add(text);
    }
    return nullptr;
}

} // namespace zul
