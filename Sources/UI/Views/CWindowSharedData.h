#pragma once

#include "Core/CArray.h"
#include "Core/CAttrMap.h"
#include "Core/CObject.h"
#include "Core/CStringList.h"
#include "Core/CTarget.h"
#include "Graphics/CLinearBitmap.h"
#include "Platform/CWindowSystem.h"
#include "UI/Views/CHIDInfo.h"

#include <cstdint>

namespace zul {

class CView;
class CWindowCloserBase;
class CWindowOpener;
class CWindowRendererBase;

// Tag ui:window-shared-data, found by views and renderers at
// "ui.window-shared-data": what every window of one editor shares. It knows
// the registered windows (renderers by full name, in registration order),
// the main window, the current pop-up and the window of the last click,
// decides which windows a modal window blocks, finds the view under a screen
// point across the windows, and holds the editor-wide pointer state, the
// hover chain, the hint and the key focus. Every view and window is
// remembered by full name and looked up at each use, so one that has gone
// is simply not found. UI thread only.
class CWindowSharedData : public CObject {
public:
    enum Scratch { kOpacityLayer, kShownLook, kTargetLook, kScratchCount };
    static constexpr int32_t kNoButton = '?';

    using PointerRecord = CHIDInfo;

    static void declareMembers(CClassInfo* info);
    CError* initChilds() override;
    virtual CError* attrIsShowHints(CAttrValue& value);

    CLinearBitmap* scratchBitmap(int which) { return &m_scratch[which]; }
    CHIDInfo& pointer() { return m_hid; }
    int32_t popupCounter = 0;

    // ---- windows
    // A renderer may register twice; each registration changes the blocking.
    CError* registerWindow(CWindowRendererBase* renderer);
    // The first registration of the renderer goes; the keyboard hook goes
    // with its window.
    CError* unregisterWindow(CWindowRendererBase* renderer);
    CError* updateModalBlocking();
    void registerRenderer(const CString& fullName);
    void unregisterRenderer(const CString& fullName);
    const CStringList& renderers() const { return m_windows; }
    void setMainWindow(CWindowRendererBase* renderer);
    CWindowRendererBase* getMainWindow() const;
    void setPopup(CView* opener, CWindowRendererBase* popup);
    CWindowRendererBase* getPopupWindow() const;
    CView* getPopupRootView() const;
    const CString& popupOpenerView() const { return m_popupOpenerView; }
    void setClickWindow(CWindowRendererBase* renderer);
    CWindowRendererBase* getClickWindow() const;

    // The view under a screen point: the registered window the system finds
    // there, then that window's sector map. Null over no registered window.
    CView* getViewAtScreenPoint(double x, double y, bool hintSearch);
    // Asks every window inside the renderer's window, the renderer's own
    // included, whether it may close: modal ones first, each kind from the
    // newest window to the oldest.
    CError* closeWindowsOf(CWindowRendererBase* renderer);

    // ---- hover, hints and key focus (CWindowSharedDataFocus.cpp)
    // The view under the pointer: "mouse-exit" to the views that left the
    // chain of it and its ancestors, "mouse-enter" to the enabled ones that
    // joined it, "mouse-top-exit" to the new chain's ancestors. A change
    // asked for while one is delivered follows it, with the last view asked.
    CError* setMouseOverView(CView* view);
    CView* mouseOverView() const;
    const CStringList& hoverChain() const { return m_hoverChain; }
    // The hint of the view (or its nearest ancestor with one) as "title" of
    // the window status object of the renderer's window.
    CError* setHintView(CView* view, CWindowRendererBase* renderer);
    // Moves the key focus and the keyboard hook with it; a view that cannot
    // take the focus leaves none. Asked again from its own events, it does
    // nothing.
    CError* setKeyFocusView(CWindowRendererBase* renderer, CView* view, bool isTab);
    CView* keyFocusView() const;
    const CString& keyFocusWindow() const { return m_keyFocusWindow; }

    // Hands a view's pop-up request (who opens it, from which template,
    // under which name, with which attributes for its root, after which
    // closing pop-up (waitFor, empty when none) and whether errors show) to
    // the window opener; without an opener nothing opens.
    CError* openPopupWindow(const CString& opener, const CString& tag, const CString& name, const CAttrMap& attrs,
                            const CString& waitFor, bool showErrors);

    void setPressedView(const CString& fullName) { m_pressedView = fullName; }
    const CString& pressedView() const { return m_pressedView; }
    void setInterceptingView(const CString& fullName) { m_interceptingView = fullName; }
    const CString& interceptingView() const { return m_interceptingView; }
    int32_t capturedButton = kNoButton;
    // The opener whose pop-up the press of the click under way closed, or
    // empty: from that press to the end of its release.
    CString popupClosedByPress;

private:
    CWindowRendererBase* rendererNamed(const CString& fullName) const;
    CView* viewNamed(const CString& fullName) const;
    CError* resolveWindows(CArray<CWindowRendererBase*>& renderers) const;
    CError* setBlocked(CArray<CWindowRendererBase*>& renderers, CView* modalRoot);
    void queueWindowsInside(CWindowCloserBase* closer, int32_t queue, CArray<CWindowRendererBase*>& renderers,
                            CView* windowRoot, bool modal);
    bool windowHolds(CWindowRendererBase* renderer, WindowHandle found, double x, double y) const;
    bool isRegistered(const CString& fullName) const;
    CError* deliverHover(CView* view);
    CError* sendHoverEvents(const CStringList& exits, const CStringList& enters);
    CError* findWindowStatus(CWindowRendererBase* renderer, CObject*& status);
    CError* moveKeyFocus(CWindowRendererBase* renderer, CView* view, bool isTab);
    CError* passed(CError* error);

    CString m_pressedView;
    CString m_keyFocusView;
    CString m_keyFocusWindow;
    CHIDInfo m_hid;
    CString m_hintView;
    CStringList m_hoverChain;
    CString m_interceptingView;
    bool m_isHoverBusy = false;
    bool m_isHoverPending = false;
    bool m_isKeyFocusBusy = false;
    bool m_isShowHints = true;
    CString m_hintWindow;
    CString m_mainWindow;
    CString m_popupOpenerView;
    CString m_popupWindow;
    CString m_pendingHoverView;
    CString m_clickWindow;
    CLinearBitmap m_scratch[kScratchCount];
    CTarget<CWindowCloserBase*> m_windowCloser;
    CStringList m_windows;
    CTarget<CWindowOpener*> m_windowOpener;
};

} // namespace zul
