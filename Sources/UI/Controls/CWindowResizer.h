#pragma once

#include "Core/CObject.h"
#include "UI/Params/CUIParamUpdateHandler.h"

#include <cstdint>

namespace zul {

class CTimer;
class CUIParam;
class CView;

// Tag ui:window-resizer: keeps one window's size equal to its child UI
// parameter "ui-param-winsize" (element 0 the width, element 1 the height,
// unscaled units). Requests from the parameter and from the resize handle
// (window pixels) only replace the pending size; the resizer's own update
// timer applies the latest one, so a drag costs at most one layout pass and
// one window resize per tick. An applied size is written back into the
// parameter, whose echo then finds the window's size and stops.
//
// The window's limits are the root view's "min-window-*" and "max-window-*"
// and, while the parameter is bound and active, the parameter's own range,
// so the window never takes a size the parameter cannot hold. Everything
// runs on the editor's thread; busy only keeps an apply from starting
// inside another one (layout, window and parameter write-back can all lead
// back here), and is cleared on every way out.
class CWindowResizer : public CObject, public CUIParamUpdateHandler {
public:
    CWindowResizer() = default;
    ~CWindowResizer() override = default;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    CError* updateRegisteredParam(const CUIParamUpdateInfo& info) override;
    // Handler of "update-timer", the tick of the update timer.
    virtual CError* onUpdateTimer();

    // A size in window pixels, snapped to whole unscaled units; applied at
    // the next tick unless applyNow.
    CError* setWindowSize(double width, double height, bool applyNow);
    // Clamps to the limits and applies: layout, window, write-back.
    CError* applyWindowSize(double width, double height);

    // round(round(pixels / scale) * scale): the nearest whole number of
    // unscaled units, back in whole window pixels.
    static double snap(double pixels, double scale);

    double pendingWidth = 0, pendingHeight = 0;
    bool busy = false;
    double minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    bool pending = false;
    int32_t sizeParamId = -1;
    CView* rootView = nullptr;
    CTimer* updateTimer = nullptr;

private:
    double uiScale() const;
    // The registered parameter while the handler is active, else null.
    CUIParam* activeSizeParam();
    // The parameter's size in window pixels, as pending; false when there
    // is no active parameter.
    bool readParamSize();
    void setPending(bool waiting);
    // Applies the pending size now; nothing is pending after it.
    CError* applyPending();
    // The limits of both the root view and the parameter.
    void clampToLimits(double& width, double& height);
    CError* resizeLayout(double width, double height);
    CError* updateWindow();
    void writeBack(double width, double height);
    CError* createUpdateTimer();
};

} // namespace zul
