/*
 * Forwards one button's pointer events to two scroller bars, so that a single drag moves both
 * axes. A press first records the pointer position, which the matching release uses to put the
 * pointer back. Presses, moves and releases share one path that marks the event as a pan and calls
 * the same handler on each bar found. Errors from several steps are reduced to the first, so one
 * failing bar does not keep the other from its event.
 */
#include "UI/Controls/Scrollers/CScrollerPan.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/Controls/Scrollers/CScrollerBar.h"
#include "UI/Views/CGlobalSettings.h"

namespace zul {

CError* CScrollerPan::init()
{
    if (CError* error = CButton::init())
        return ZUL_ERROR_PASS(error, fullName());
    globalSettings.bindPath(this, CString("ui.global-settings"), CString(), nullptr);
    horizontalScroller.bind(this, CString("scroller-h"), CString(), nullptr);
    verticalScroller.bind(this, CString("scroller-v"), CString(), nullptr);
    globalSettings.setReportMissing(true);
    horizontalScroller.setReportMissing(true);
    verticalScroller.setReportMissing(true);
    return nullptr;
}

// The mark is written into the caller's own map and stays there. The handlers call the base class
// first, so it sees the event before this mark is added.
CError* CScrollerPan::passToBars(CAttrMap& attrs, BarHandler handler)
{
    if (CAttrValue* pan = attrs.findOrInsert("is-pan"))
        pan->setBool(true);
    // Both bars get the event even when the first one fails: a bar left out
    // of a release would keep its drag, with the pointer hidden.
    CError* first = nullptr;
    for (CTarget<CScrollerBar*>* target : {&horizontalScroller, &verticalScroller}) {
        if (CScrollerBar* bar = target->resolve())
            keepFirstError(first, (bar->*handler)(attrs));
    }
    return ZUL_ERROR_PASS(first, fullName());
}

// Takes over the error passed in: it is either kept in first or logged and deleted, so the caller
// must not use it afterwards.
void CScrollerPan::keepFirstError(CError*& first, CError* error)
{
    if (!first)
        first = error;
    else
        CError::logAndDelete(error);
}

void CScrollerPan::notePressPoint()
{
    if (CWindowSharedData::PointerRecord* record = getWindowPointerRecord()) {
        pressX = record->x;
        pressY = record->y;
    }
}

// Without resolvable settings the pointer is still moved back; only a tablet mode that is found to
// be on prevents it.
void CScrollerPan::returnPointer()
{
    CGlobalSettings* settings = globalSettings.resolve();
    if (settings && settings->getAttrBool(CString("tablet-mode"), false))
        return;
    setCursorPos(pressX, pressY, true);
}

CError* CScrollerPan::onMousePress(CAttrMap& attrs)
{
    if (CError* error = CButton::onMousePress(attrs))
        return ZUL_ERROR_PASS(error, fullName());
    // Noted before the double-click branch, because the release after a double click also returns
    // the pointer.
    notePressPoint();
    if (attrs.boolAt("is-double-click")) {
        CError* first = nullptr;
        for (CTarget<CScrollerBar*>* target : {&horizontalScroller, &verticalScroller}) {
            if (CScrollerBar* bar = target->resolve())
                keepFirstError(first, bar->runEvent(CString("switch-snapshot")));
        }
        return ZUL_ERROR_PASS(first, fullName());
    }
    return ZUL_ERROR_PASS(passToBars(attrs, &CScrollerBar::onMousePress), fullName());
}

CError* CScrollerPan::onMousePressR(CAttrMap& attrs)
{
    if (CError* error = CButton::onMousePressR(attrs))
        return ZUL_ERROR_PASS(error, fullName());
    notePressPoint();
    return ZUL_ERROR_PASS(passToBars(attrs, &CScrollerBar::onMousePressR), fullName());
}

CError* CScrollerPan::onMouseMove(CAttrMap& attrs)
{
    if (CError* error = CViewBaseCtlEvents::onMouseMove(attrs))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(passToBars(attrs, &CScrollerBar::onMouseMove), fullName());
}

// A release ends the bars' drags and returns the pointer whatever fails on
// the way, so that no drag stays open and the pointer is never left hidden
// or far away; the first error is returned.
CError* CScrollerPan::onMouseRelease(CAttrMap& attrs)
{
    CError* first = CButton::onMouseRelease(attrs);
    keepFirstError(first, passToBars(attrs, &CScrollerBar::onMouseRelease));
    // Must follow the bars' release, which may centre the cursor on a bar's thumb; the press point
    // has to win.
    returnPointer();
    return ZUL_ERROR_PASS(first, fullName());
}

CError* CScrollerPan::onMouseReleaseR(CAttrMap& attrs)
{
    CError* first = CButton::onMouseReleaseR(attrs);
    keepFirstError(first, passToBars(attrs, &CScrollerBar::onMouseReleaseR));
    returnPointer();
    return ZUL_ERROR_PASS(first, fullName());
}

} // namespace zul
