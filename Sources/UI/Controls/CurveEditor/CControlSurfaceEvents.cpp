#include "UI/Controls/CurveEditor/CControlSurfaceEvents.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"

namespace zul {

void CControlSurfaceEvents::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_ATTR_HANDLER(info, CControlSurfaceEvents, "is-crosshair-shown", attrIsCrosshairShown);
    ZUL_ATTR_HANDLER(info, CControlSurfaceEvents, "is-slider-mode", attrIsSliderMode);
    ZUL_ATTR_HANDLER(info, CControlSurfaceEvents, "ui-style-shadow-hidden", attrUiStyleShadowHidden);
    ZUL_ATTR_HANDLER(info, CControlSurfaceEvents, "update-fps", attrUpdateFps);
    ZUL_MESSAGE_HANDLER(info, CControlSurfaceEvents, "auto-scroll-timer", onAutoScrollTimer);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CControlSurfaceEvents, "copy-group", onCopyGroup);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CControlSurfaceEvents, "min-max-update", onMinMaxUpdate);
    ZUL_MESSAGE_HANDLER(info, CControlSurfaceEvents, "reset", onReset);
    ZUL_MESSAGE_HANDLER(info, CControlSurfaceEvents, "sel-next", onSelNext);
    ZUL_MESSAGE_HANDLER(info, CControlSurfaceEvents, "sel-prev", onSelPrev);
    ZUL_MESSAGE_HANDLER(info, CControlSurfaceEvents, "unhold-timer", onUnholdTimer);
    ZUL_MESSAGE_HANDLER(info, CControlSurfaceEvents, "update-timer", onUpdateTimer);
}

CError* CControlSurfaceEvents::attrIsCrosshairShown(CAttrValue& value)
{
    const bool shown = attrFlag(value);
    if (shown != isCrosshairShown) {
        isCrosshairShown = shown;
        invalidate();
    }
    return nullptr;
}

CError* CControlSurfaceEvents::attrIsSliderMode(CAttrValue& value)
{
    const bool sliders = attrFlag(value);
    if (sliders != isSliderMode) {
        isSliderMode = sliders;
        requestLayoutUpdate();
    }
    return nullptr;
}

CError* CControlSurfaceEvents::attrUiStyleShadowHidden(CAttrValue& value)
{
    isShadowHidden = attrFlag(value);
    invalidate();
    return nullptr;
}

// The update timer exists while the rate is at least 1; it is retuned in
// place and released when the rate drops below 1.
CError* CControlSurfaceEvents::attrUpdateFps(CAttrValue& value)
{
    int32_t fps = 0;
    if (!value.readInt(fps) || fps < 1) {
        if (updateTimer)
            updateTimer->releaseBridged();
        updateTimer = nullptr;
        return nullptr;
    }
    if (updateTimer)
        return ZUL_ERROR_PASS(updateTimer->setAttrInt(CString("fps"), fps, true), fullName());
    CAttrMap attrs;
    attrs.findOrInsert("fps")->setInt(fps);
    CObject* timer = nullptr;
    if (CError* error = createTimer("update-timer", attrs, timer))
        return ZUL_ERROR_PASS(error, fullName());
    updateTimer = timer;
    return nullptr;
}

CError* CControlSurfaceEvents::onAutoScrollTimer()
{
    return nullptr;
}

CError* CControlSurfaceEvents::onCopyGroup(CAttrMap&)
{
    return nullptr;
}

CError* CControlSurfaceEvents::onMinMaxUpdate(CAttrMap&)
{
    return nullptr;
}

CError* CControlSurfaceEvents::onReset()
{
    return nullptr;
}

CError* CControlSurfaceEvents::onSelNext()
{
    return isSimpleXYMode ? nullptr : ZUL_ERROR_PASS(selectNeighbourPoint(1), fullName());
}

CError* CControlSurfaceEvents::onSelPrev()
{
    return isSimpleXYMode ? nullptr : ZUL_ERROR_PASS(selectNeighbourPoint(-1), fullName());
}

CError* CControlSurfaceEvents::onUnholdTimer()
{
    return ZUL_ERROR_PASS(unholdLayerParams(), fullName());
}

CError* CControlSurfaceEvents::onUpdateTimer()
{
    return ZUL_ERROR_PASS(flushPointWrites(), fullName());
}

CError* CControlSurfaceEvents::onMouseEnter()
{
    return CControlSurfaceBase::onMouseEnter();
}

CError* CControlSurfaceEvents::onMouseExit()
{
    return CControlSurfaceBase::onMouseExit();
}

CError* CControlSurfaceEvents::onMouseMove(CAttrMap& attrs)
{
    return CControlSurfaceBase::onMouseMove(attrs);
}

CError* CControlSurfaceEvents::onMousePress(CAttrMap& attrs)
{
    return CControlSurfaceBase::onMousePress(attrs);
}

CError* CControlSurfaceEvents::onMousePressR(CAttrMap& attrs)
{
    return CControlSurfaceBase::onMousePressR(attrs);
}

CError* CControlSurfaceEvents::onMouseRelease(CAttrMap& attrs)
{
    return CControlSurfaceBase::onMouseRelease(attrs);
}

CError* CControlSurfaceEvents::onMouseReleaseR(CAttrMap& attrs)
{
    return CControlSurfaceBase::onMouseReleaseR(attrs);
}

CError* CControlSurfaceEvents::onMouseWheel(CAttrMap& attrs)
{
    return CControlSurfaceBase::onMouseWheel(attrs);
}

CError* CControlSurfaceEvents::onMouseXbuttonRelease(CAttrMap& attrs)
{
    return CControlSurfaceBase::onMouseXbuttonRelease(attrs);
}

CError* CControlSurfaceEvents::onPopupResult(CAttrMap& attrs)
{
    return CControlSurfaceBase::onPopupResult(attrs);
}

void CControlSurfaceEvents::syncScrollOffsets() {}

void CControlSurfaceEvents::dragPoints(double, double, bool, bool, bool) {}

CError* CControlSurfaceEvents::beginBandwidthDrag()
{
    return nullptr;
}

CError* CControlSurfaceEvents::dragBandwidth(double, double, bool)
{
    return nullptr;
}

void CControlSurfaceEvents::drawFreehand(double, double, bool) {}

CError* CControlSurfaceEvents::applyAutoScroll()
{
    return nullptr;
}

} // namespace zul
