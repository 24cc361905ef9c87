#pragma once

#include "Core/CArray.h"
#include "Core/CEventRoute.h"
#include "Core/CTarget.h"
#include "Core/CTargetListened.h"
#include "Core/CTimer.h"
#include "Platform/CGdiSurface.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "UI/CEditorWindowTarget.h"
#include "UI/CWindowEventTarget.h"
#include "UI/Views/CWindowRendererBase.h"

#include <cstdint>

namespace zul {

class CApplicationData;
class CLinearBitmap;
class CObjectEventBridge;
class CSectorMap;
struct CRectD;
class CView;
class CWindowSharedData;

// Tag ui:window-renderer: the object of one editor window, a child of the
// window's root view. It creates and places the Win32 window when the root
// view's content is ready, keeps the window's position and size in step with
// its attributes and the layout, runs the render passes that draw the dirty
// sectors into their tiles, and copies the tiles to the window on paint. The
// window procedure reaches it through the window's user data.
class CWindowRenderer : public CWindowRendererBase, public CWindowEventTarget, public CEditorWindowTarget {
public:
    // SWP_NOSENDCHANGING | SWP_NOOWNERZORDER | SWP_NOCOPYBITS |
    // SWP_NOACTIVATE | SWP_NOZORDER, and SWP_NOMOVE for a size-only change.
    static constexpr uint32_t kMoveFlags = 0x714;
    static constexpr uint32_t kSizeOnlyFlags = 0x716;

    CWindowRenderer();
    ~CWindowRenderer() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* createChilds() override;
    CError* initChilds() override;
    void removeFromParent() override;

    // The attribute and message handlers, in table order; those of the
    // routing, opening and closing of windows succeed and do nothing here.
    virtual CError* attrXY(CAttrValue& value);
    virtual CError* onActivateWindow();
    virtual CError* onAutoClickTimer();
    virtual CError* onChangeKeyFocus(CAttrMap& attrs);
    virtual CError* onCloseApp();
    virtual CError* onCloseWindow();
    virtual CError* onConstrainWindow();
    virtual CError* onContentReady();
    virtual CError* onDeactivateTimer();
    virtual CError* onDeactivateWindow();
    virtual CError* onFocusLost();
    virtual CError* onKeyPress(CAttrMap& attrs);
    virtual CError* onKeyRelease(CAttrMap& attrs);
    virtual CError* onMouseButton(CAttrMap& attrs);
    virtual CError* onMouseButtonReset();
    virtual CError* onMouseExit();
    virtual CError* onMouseMove(CAttrMap& attrs);
    virtual CError* onMouseWheel(CAttrMap& attrs);
    virtual CError* onMouseXbutton(CAttrMap& attrs);
    virtual CError* onPaint(CAttrMap& attrs);
    virtual CError* onPerformCloseWindow();
    virtual CError* onPopupChanged(CAttrMap& attrs);
    virtual CError* onPopupClose();
    virtual CError* onPopupPositionTimer();
    virtual CError* onRenderTimer();
    virtual CError* onResetAutoClick();
    virtual CError* onUpdateWindowBounds(CAttrMap& attrs);
    virtual CError* onUpdateWindowOrigin();
    virtual CError* onWinposStoreTimer();

    // Creates, places and shows the window once the root view has a size;
    // on a window that exists, re-applies its bounds.
    CError* createWindow();
    // Destroys the window (the keyboard hook and the timers' connections
    // with it when asked).
    void destroyWindow(bool unhookTimers);
    // One render pass.
    CError* render();
    CError* updateLayout();
    void collectSectorViews(int index);
    void renderSector(int index);
    // The sector drawn from scratch into a tile-sized bitmap, every view of it
    // as it was last prepared and none of the caches used or touched: what
    // the tile holds after a pass when the caches work.
    void paintSectorUncached(int index, CLinearBitmap& into);
    CError* applyWindowBounds(bool moveNow);
    CError* publishWindowPosition() override;
    CError* alignWindow();
    CError* constrainToMonitor();
    // Stored window positions: a stored position replaces the aligned one
    // while the window is made (only while the user's setting allows it); a
    // move is stored at the position store timer's next tick, whatever that
    // setting says.
    CError* restoreWindowPosition();
    // Failures are logged.
    void storeWindowPosition();
    // The host's idle call, for the plug-in's main window.
    void onEditorIdle() override;
    // The host's wheel call: a "mouse-wheel" of -1 or +1 on this renderer;
    // always 1.
    int32_t onEditorWheel(bool negative) override;
    bool viewRectOf(CObject* object, int32_t rect[4], void*& window) override;
    void getContentSize(double& width, double& height) const;

    CView* rootView() const override { return m_rootView; }
    WindowHandle windowHandle() const override { return m_window; }

    // CWindowEventTarget, for the window procedure.
    CError* runWindowEvent(const CString& name, CAttrMap* attrs) override;
    bool isTrackingLeave() const override { return m_leaveTracking; }
    void setTrackingLeave(bool tracking) override { m_leaveTracking = tracking; }
    void contentSize(double& width, double& height) const override { getContentSize(width, height); }
    void setPaintContext(DeviceContext context) override { m_paintContext = context; }
    CWindowEventTarget* popupWindow() override;
    bool keepsFocusWith(WindowHandle gainingFocus) override;
    bool isHelperWindow() const { return m_isHelperWindow; }

    WindowHandle window() const { return m_window; }
    WindowHandle topLevelWindow() const { return m_topLevelWindow; }
    bool isWindowCreated() const { return m_windowCreated; }
    bool isChildWindow() const { return m_isChildWindow; }
    bool isMainWindow() const { return m_isMainWindow; }
    bool isPopupWindow() const { return m_isPopupWindow; }
    bool isBoundsPending() const { return m_boundsPending; }
    bool isPositionStorePending() const { return m_positionStorePending; }
    void setPositionStorePending(bool pending) { m_positionStorePending = pending; }
    int32_t renderPassCount() const { return m_renderPassCount; }
    CSectorMap* sectorMap() const { return m_sectorMap; }
    double x() const { return m_x; }
    double y() const { return m_y; }
    double anchorX() const { return m_anchorX; }
    double anchorY() const { return m_anchorY; }
    double constrainY() const { return m_constrainY; }
    CTimer* renderTimer() const { return m_renderTimer; }
    CTimer* autoClickTimer() const { return m_autoClickTimer; }
    CTimer* deactivateTimer() const { return m_deactivateTimer; }

    // ---- mouse routing (CWindowRendererMouse.cpp)
    // The window takes no pointer input while its "is-blocked" is set; the
    // UI description binds that to the root view's, which the modal blocking
    // writes, so without an own attribute the root view's counts. Neither
    // is logged only when asked.
    bool isInputBlocked(bool logMissing);

    // "focus-lost" drops the key focus only once the render clock is past
    // this (seconds): 0, so after the first pass; a view that hands the
    // keyboard away on purpose sets it a little ahead.
    double focusLostGuardTime = 0;

private:
    // The pop-up's opener hears of the close; the record goes when it is
    // this window's.
    CError* tellPopupOpener();
    CError* readRootViewFlags();
    CError* registerWithSharedData();
    CError* findEventBridgeOfThisThread();
    CError* copyWindowPosition();
    CError* findTimer(CTimer*& timer, const char* path);
    bool isBuiltinRefreshOn();
    CError* findEnclosingWindow(CWindowRenderer*& enclosing);
    // Stored window positions.
    CWindowRenderer* enclosingWindowOrNull();
    CError* positionItemName(CWindowRenderer* enclosing, CString& name);
    CApplicationData& positionStore() const;
    void positionBase(CWindowRenderer* enclosing, double& x, double& y);
    CError* dropKeyFocusForPopup();
    CError* chooseStyleAndParent(uint32_t& style, WindowHandle& parent);
    CError* openWindow(uint32_t style, WindowHandle parent, double width, double height);
    void connectTimers();
    CError* resizeSectorMap(double width, double height);
    // The sector tiles of a window: bitmaps that can be copied to it.
    static CLinearBitmap* makeTile();
    void moveWindow(double width, double height, uint32_t flags);
    // A pending move of the window to the layout's size, now (a child
    // window changes only its size).
    void flushPendingBounds();
    CError* applyOpenerRules(const CString& alignment);
    CError* setPosition(double x, double y, bool setX, bool setY, bool immediate);
    void presentPendingSectors();
    void invalidatePendingSectors();
    void paintRange(const CRectD& rect);

    WindowHandle m_topLevelWindow = nullptr;
    DeviceContext m_paintContext = nullptr;
    bool m_leaveTracking = false;
    WindowHandle m_window = nullptr;
    double m_autoClickTime = 0;
    CTimer* m_autoClickTimer = nullptr;
    CObjectEventBridge* m_eventBridge = nullptr;
    double m_constrainY = 0;
    CTimer* m_deactivateTimer = nullptr;
    CTarget<CObject*> m_globalSettings;
    // The settings' "builtin-refresh" slot, kept while the settings object
    // found is the same and no tree changed (objects keep their attributes).
    struct RefreshSlot {
        CObject* settings = nullptr;
        uint32_t pathRevision = 0;
        CAttrValue* slot = nullptr;
    };
    RefreshSlot m_refreshSlot;
    bool m_isHelperWindow = false;
    bool m_isChildWindow = false;
    bool m_isMainWindow = false;
    bool m_isPluginVst = false;
    bool m_isPopupWindow = false;
    bool m_windowCreated = false;
    bool m_boundsPending = false;
    bool m_isWindowPositionStored = false;
    bool m_isWindowPositionStoredGlobally = false;
    bool m_positionStorePending = false;
    int32_t m_renderPassCount = 0;
    CEventRoute m_renderRoute{CString("render")};
    // The rectangles a pass tells the window, kept for the next pass's.
    CArray<WindowRect> m_invalidRects;
    CTimer* m_renderTimer = nullptr;
    CView* m_rootView = nullptr;
    CSectorMap* m_sectorMap = nullptr;
    double m_actualX = 0;
    double m_actualY = 0;
    double m_anchorX = 0;
    double m_anchorY = 0;
    double m_x = 0;
    double m_y = 0;
    CTarget<CWindowSharedData*> m_windowSharedData;
    CTargetListened<CTimer*> m_positionStoreTimer;
    // The missing global settings are reported once per renderer.
    bool m_reportedNoSettings = false;
    // A position that cannot be named is reported once per renderer.
    bool m_reportedNoPositionName = false;

    // ---- keys and auto-click (CWindowRendererKeys.cpp, CWindowRendererAutoClick.cpp)
public:
    // The render-clock time of the next automatic click; below 1 not armed.
    double autoClickTime() const { return m_autoClickTime; }

private:
    CError* handleKey(CAttrMap& attrs, bool isPress);
    CError* routeKey(CWindowSharedData& shared, CAttrMap& attrs, bool isPress);
    double autoClickTimeout();
    void armAutoClick();
    CView* autoClickView(CWindowSharedData& shared);
    CError* autoClick(CView& view, CWindowSharedData& shared);
};

} // namespace zul
