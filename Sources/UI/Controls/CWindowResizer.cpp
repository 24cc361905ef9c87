#include "UI/Controls/CWindowResizer.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CString.h"
#include "Core/CTimer.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Params/CUIParam.h"
#include "UI/Views/CView.h"

#include <algorithm>

namespace zul {

namespace {

const CString kSizeParamName(".ui-param-winsize");

// Limits of the parameter's own range in window pixels; none while the
// parameter has no range yet (its definition may arrive later).
struct ParamLimits {
    bool known = false;
    double min = 0;
    double max = 0;
};

ParamLimits paramLimits(CUIParam* param, double scale)
{
    ParamLimits limits;
    if (!param)
        return limits;
    limits.min = param->getMinValue(0) * scale;
    limits.max = param->getMaxValue(0) * scale;
    limits.known = limits.max > 0 && limits.max >= limits.min;
    return limits;
}

// The maximum first, then the minimum: the minimum wins over a smaller
// maximum.
double clampLength(double length, double min, double max)
{
    const double limited = max < length ? max : length;
    return limited < min ? min : limited;
}

} // namespace

void CWindowResizer::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CWindowResizer, "update-timer", onUpdateTimer);
}

double CWindowResizer::snap(double pixels, double scale)
{
    return roundHalfAwayFromZero(roundHalfAwayFromZero(pixels / scale) * scale);
}

double CWindowResizer::uiScale() const
{
    return rootView ? rootView->uiScale() : 1.0;
}

CError* CWindowResizer::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    sizeParamId = registerUIParamName(kSizeParamName);
    if (CError* error = findObjectByAttr(rootView, CString("root-view"), true))
        return ZUL_ERROR_PASS(error, fullName());
    const double scale = uiScale();
    minWidth = rootView->getAttrDouble(CString("min-window-width"), 0.0) * scale;
    minHeight = rootView->getAttrDouble(CString("min-window-height"), 0.0) * scale;
    maxWidth = rootView->getAttrDouble(CString("max-window-width"), 0.0) * scale;
    maxHeight = rootView->getAttrDouble(CString("max-window-height"), 0.0) * scale;
    if (maxWidth <= 0 || maxHeight <= 0)
        writeLogLine(CString("Window cannot be resized: no maximum size // ").append(rootView->fullName()));
    return ZUL_ERROR_PASS(createUpdateTimer(), fullName());
}

CError* CWindowResizer::createUpdateTimer()
{
    CAttrMap timerAttrs;
    if (CAttrValue* rate = timerAttrs.findOrInsert("fps"))
        rate->setInt(getAttrInt(CString("update-fps"), 0));
    const CString timerTag = getAttrStringCopy(CString("timer-tag"));
    return ZUL_ERROR_PASS(createChild(updateTimer, timerTag, CString("update-timer"), true, &timerAttrs, nullptr),
                          fullName());
}

// The update timer ticks only while a size waits for it.
void CWindowResizer::setPending(bool waiting)
{
    if (waiting != pending && updateTimer) {
        if (waiting)
            listenObject(updateTimer->fullName(), CString("tick"), CString("update-timer"));
        else
            unlistenObject(updateTimer->fullName(), CString("tick"));
    }
    pending = waiting;
}

CError* CWindowResizer::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (!readParamSize())
        return nullptr;
    return applyPending();
}

CUIParam* CWindowResizer::activeSizeParam()
{
    if (!isUIParamsActive())
        return nullptr;
    return registeredParam(sizeParamId);
}

bool CWindowResizer::readParamSize()
{
    CUIParam* param = activeSizeParam();
    if (!param)
        return false;
    const double scale = uiScale();
    const double width = param->getValue(0, -1).components[0];
    const double height = param->getValue(1, -1).components[0];
    pendingWidth = roundHalfAwayFromZero(roundHalfAwayFromZero(width) * scale);
    pendingHeight = roundHalfAwayFromZero(roundHalfAwayFromZero(height) * scale);
    return true;
}

CError* CWindowResizer::updateRegisteredParam(const CUIParamUpdateInfo&)
{
    if (readParamSize())
        setPending(true);
    return nullptr;
}

CError* CWindowResizer::setWindowSize(double width, double height, bool applyNow)
{
    const double scale = uiScale();
    pendingWidth = snap(width, scale);
    pendingHeight = snap(height, scale);
    if (!applyNow) {
        setPending(true);
        return nullptr;
    }
    return applyPending();
}

CError* CWindowResizer::applyPending()
{
    setPending(false);
    return ZUL_ERROR_PASS(applyWindowSize(pendingWidth, pendingHeight), fullName());
}

CError* CWindowResizer::onUpdateTimer()
{
    if (!pending)
        return nullptr;
    return applyPending();
}

void CWindowResizer::clampToLimits(double& width, double& height)
{
    const ParamLimits param = paramLimits(activeSizeParam(), uiScale());
    const double maxW = param.known ? std::min(maxWidth, param.max) : maxWidth;
    const double maxH = param.known ? std::min(maxHeight, param.max) : maxHeight;
    const double minW = param.known ? std::max(minWidth, param.min) : minWidth;
    const double minH = param.known ? std::max(minHeight, param.min) : minHeight;
    width = clampLength(width, minW, maxW);
    height = clampLength(height, minH, maxH);
}

CError* CWindowResizer::applyWindowSize(double width, double height)
{
    if (busy)
        return nullptr;
    busy = true;
    double w = width, h = height;
    clampToLimits(w, h);
    const CRectD& current = rootView->area->total();
    if (roundHalfAwayFromZero(current.width) == roundHalfAwayFromZero(w) &&
        roundHalfAwayFromZero(current.height) == roundHalfAwayFromZero(h)) {
        busy = false;
        return nullptr;
    }
    CError* error = resizeLayout(w, h);
    if (!error)
        error = updateWindow();
    if (!error)
        writeBack(w, h);
    busy = false;
    return ZUL_ERROR_PASS(error, fullName());
}

CError* CWindowResizer::resizeLayout(double width, double height)
{
    rootView->area->setWidth(width);
    rootView->area->setHeight(height);
    return ZUL_ERROR_PASS(rootView->area->update(), rootView->fullName());
}

CError* CWindowResizer::updateWindow()
{
    const CString window = rootView->getAttrStringCopy(CString("window"));
    CObject* renderer = findObject(window);
    if (!renderer)
        return nullptr;
    CAttrMap attrs;
    if (CAttrValue* flag = attrs.findOrInsert("is-winsize"))
        flag->setInt(1);
    return renderer->runEvent(CString("update-window-bounds"), attrs);
}

// Not rounded: a limit that is not a whole number of unscaled units reaches
// the parameter as a fraction, and the echo snaps it once more. Width and
// height go in one write: written one by one, the instance (and the host it
// asks) would see a size that is half old, and a host that answers the first
// half with a size of its own would have it overwritten by the second.
void CWindowResizer::writeBack(double width, double height)
{
    CUIParam* param = activeSizeParam();
    if (!param)
        return;
    const double scale = uiScale();
    // The size the parameter gave (every editor open applies it to a root
    // view still 0 x 0) is not written again: a write reaches the instance
    // and waits there for a block that a stopped host may never run.
    if (param->getValue(0, -1).components[0] == width / scale && param->getValue(1, -1).components[0] == height / scale)
        return;
    CParamBridge* bridge = param->bridge();
    if (!bridge) {
        param->setValue(0, CUIParamValue{{width / scale, 0, 0, 0}}, -1);
        param->setValue(1, CUIParamValue{{height / scale, 0, 0, 0}}, -1);
        return;
    }
    const CUIParamValue size[2] = {CUIParamValue{{bridge->valueToNorm(width / scale, 0), 0, 0, 0}},
                                   CUIParamValue{{bridge->valueToNorm(height / scale, 0), 0, 0, 0}}};
    param->setNormalizedValues(0, 2, size, false, -1);
}

} // namespace zul
