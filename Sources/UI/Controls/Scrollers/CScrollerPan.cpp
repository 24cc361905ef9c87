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

CError* CScrollerPan::passToBars(CAttrMap& attrs, BarHandler handler)
{
    if (CAttrValue* pan = attrs.findOrInsert("is-pan"))
        pan->setBool(true);
    for (CTarget<CScrollerBar*>* target : {&horizontalScroller, &verticalScroller}) {
        if (CScrollerBar* bar = target->resolve()) {
            if (CError* error = (bar->*handler)(attrs))
                return ZUL_ERROR_PASS(error, fullName());
        }
    }
    return nullptr;
}

void CScrollerPan::notePressPoint()
{
    if (CWindowSharedData::PointerRecord* record = getWindowPointerRecord()) {
        pressX = record->x;
        pressY = record->y;
    }
}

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
    notePressPoint();
    if (attrs.boolAt("is-double-click")) {
        for (CTarget<CScrollerBar*>* target : {&horizontalScroller, &verticalScroller}) {
            if (CScrollerBar* bar = target->resolve()) {
                if (CError* error = bar->runEvent(CString("switch-snapshot")))
                    return ZUL_ERROR_PASS(error, fullName());
            }
        }
        return nullptr;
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

CError* CScrollerPan::onMouseRelease(CAttrMap& attrs)
{
    if (CError* error = CButton::onMouseRelease(attrs))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = passToBars(attrs, &CScrollerBar::onMouseRelease))
        return ZUL_ERROR_PASS(error, fullName());
    returnPointer();
    return nullptr;
}

CError* CScrollerPan::onMouseReleaseR(CAttrMap& attrs)
{
    if (CError* error = CButton::onMouseReleaseR(attrs))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = passToBars(attrs, &CScrollerBar::onMouseReleaseR))
        return ZUL_ERROR_PASS(error, fullName());
    returnPointer();
    return nullptr;
}

} // namespace zul
